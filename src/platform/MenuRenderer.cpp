#include "platform/MenuRenderer.h"

#include "platform/CheckMode.h"
#include "platform/NestedEventLoop.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>

namespace mosaro::MenuRenderer {

namespace {

std::optional<Qt::Key> qtKey(const QString& key)
{
    if (key.size() != 1)
        return std::nullopt;
    const char16_t c = key.at(0).unicode();
    switch (c) {
    case 0x0008:
    case 0x007F:
        return Qt::Key_Backspace;
    case 0x000D:
        return Qt::Key_Return;
    case 0x0009:
        return Qt::Key_Tab;
    case 0x001B:
        return Qt::Key_Escape;
    case ' ':
        return Qt::Key_Space;
    case 0xF700:
        return Qt::Key_Up;
    case 0xF701:
        return Qt::Key_Down;
    case 0xF702:
        return Qt::Key_Left;
    case 0xF703:
        return Qt::Key_Right;
    case 0xF728:
        return Qt::Key_Delete;
    default:
        break;
    }
    if (c >= 0xF704 && c <= 0xF717)
        return Qt::Key(Qt::Key_F1 + (c - 0xF704));
    // Printable keys: Qt's key values are the upper-case characters.
    return Qt::Key(key.at(0).toUpper().unicode());
}

QString escapedTitle(QString title)
{
    return title.replace('&', "&&");
}

QString actionText(const MenuItem& item)
{
    QString text = escapedTitle(item.title());
    const QString keys = keyText(item.keyEquivalent());
    if (!keys.isEmpty())
        text += '\t' + keys;
    return text;
}

// A Qt action that shows one item of ours and runs it when chosen. The item it shows can be
// exchanged for another, so a rebuilt menu of ours is shown by the same Qt objects.
class ItemAction : public QAction
{
public:
    explicit ItemAction(QObject* parent)
        : QAction(parent)
    {
        connect(this, &QAction::triggered, this, [this] {
            // Held here: a nested loop inside the item's action may give this action another item.
            const MenuItemPtr item = m_item;
            if (item)
                item->trigger();
        });
    }

    void bind(const MenuItemPtr& item)
    {
        if (m_item && m_item != item)
            m_item->detachAction(this);
        m_item = item;
    }

private:
    MenuItemPtr m_item;
};

// A Qt menu that shows one menu of ours and validates it just before it shows.
class ItemMenu : public QMenu
{
public:
    explicit ItemMenu(QWidget* parent)
        : QMenu(parent)
    {
        setToolTipsVisible(true);
        connect(this, &QMenu::aboutToShow, this, [this] {
            const MenuPtr menu = m_menu;
            if (menu)
                menu->update();
        });
    }

    // The menu shown, and the item that holds it in its parent menu or bar, if any.
    void bind(const MenuPtr& menu, const MenuItemPtr& holder = nullptr)
    {
        if (m_holder && m_holder != holder)
            m_holder->detachAction(menuAction());
        m_menu = menu;
        m_holder = holder;
    }

private:
    MenuPtr m_menu;
    MenuItemPtr m_holder;
};

void showItems(QWidget* container, const std::vector<MenuItemPtr>& items, bool inBar);

void showState(QAction* action, const MenuItemPtr& item)
{
    if (item->commandID())
        action->setData(*item->commandID());
    else
        action->setData({});
    action->setToolTip(item->toolTip());
    action->setEnabled(item->isEnabled());
    action->setCheckable(item->isChecked());
    action->setChecked(item->isChecked());
    item->attachAction(action);
}

void showSubmenu(ItemMenu* qmenu, const MenuItemPtr& holder, bool inBar)
{
    QString title = holder->title();
    if (inBar && title.isEmpty())
        title = QGuiApplication::applicationDisplayName();
    qmenu->setTitle(escapedTitle(title));
    qmenu->bind(holder->submenu(), holder);
    showItems(qmenu, holder->submenu()->items(), false);
}

// Whether the Qt action can show the item in place: the same kind of entry.
bool fits(QAction* action, const MenuItem& item)
{
    if (item.isSeparator())
        return action->isSeparator();
    if (item.submenu())
        return dynamic_cast<ItemMenu*>(action->menu()) != nullptr;
    return dynamic_cast<ItemAction*>(action) != nullptr;
}

void showInPlace(QAction* action, const MenuItemPtr& item, bool inBar)
{
    if (item->isSeparator())
        return;
    if (item->submenu()) {
        showSubmenu(static_cast<ItemMenu*>(action->menu()), item, inBar);
    } else {
        action->setText(actionText(*item));
        static_cast<ItemAction*>(action)->bind(item);
    }
    showState(action, item);
}

void addNew(QWidget* container, const MenuItemPtr& item, bool inBar)
{
    if (item->isSeparator()) {
        auto* separator = new QAction(container);
        separator->setSeparator(true);
        container->addAction(separator);
        return;
    }
    QAction* action = nullptr;
    if (item->submenu()) {
        auto* qmenu = new ItemMenu(container);
        action = qmenu->menuAction();
    } else {
        action = new ItemAction(container);
    }
    container->addAction(action);
    showInPlace(action, item, inBar);
}

// What a menu no longer shows leaves it at once but is deleted only when no nested loop runs:
// Qt may be handling a choice of it further down the stack.
void retire(QWidget* container, QAction* action)
{
    container->removeAction(action);
    if (QMenu* qmenu = action->menu(); qmenu && qmenu->parent() == container)
        NestedEventLoop::deleteWhenNoneRuns(qmenu);
    else if (action->parent() == container)
        NestedEventLoop::deleteWhenNoneRuns(action);
}

// Shows the items in the menu or bar, keeping every Qt action that already shows an item of
// the same kind at the same place; the rest is added or retired.
void showItems(QWidget* container, const std::vector<MenuItemPtr>& items, bool inBar)
{
    const QList<QAction*> existing = container->actions();
    qsizetype kept = 0;
    while (
        kept < existing.size() && size_t(kept) < items.size() && fits(existing[kept], *items[size_t(kept)]))
        ++kept;
    for (qsizetype i = existing.size() - 1; i >= kept; --i)
        retire(container, existing[i]);
    for (size_t i = 0; i < items.size(); ++i) {
        if (qsizetype(i) < kept)
            showInPlace(existing[qsizetype(i)], items[i], inBar);
        else
            addNew(container, items[i], inBar);
    }
}

} // namespace

QMenu* makeMenu(const MenuPtr& menu, QWidget* parent)
{
    auto* qmenu = new ItemMenu(parent);
    qmenu->setTitle(escapedTitle(menu->title()));
    qmenu->bind(menu);
    showItems(qmenu, menu->items(), false);
    return qmenu;
}

namespace {

MenuPtr& lastContextMenu()
{
    static MenuPtr menu;
    return menu;
}

} // namespace

void popUpContextMenu(const MenuPtr& menu, QWidget* over, QPointF at)
{
    lastContextMenu() = menu;
    if (CheckMode::isActive() || !over)
        return;
    QMenu* qmenu = makeMenu(menu, over);
    qmenu->setAttribute(Qt::WA_DeleteOnClose);
    qmenu->popup(over->mapToGlobal(at.toPoint()));
}

MenuPtr lastContextMenuForTesting()
{
    return lastContextMenu();
}

void updateMenuBar(QMenuBar* bar, const MenuPtr& menu)
{
    // The bar shows the submenus only.
    std::vector<MenuItemPtr> shown;
    for (const auto& item : menu->items())
        if (!item->isSeparator() && item->submenu())
            shown.push_back(item);
    showItems(bar, shown, true);
}

QKeySequence keySequence(const KeyEquivalent& equivalent)
{
    const auto key = qtKey(equivalent.key);
    if (!key)
        return {};
    return QKeySequence(QKeyCombination(qtModifiers(equivalent.modifiers), *key));
}

QString keyText(const KeyEquivalent& equivalent)
{
    return keySequence(equivalent).toString(QKeySequence::NativeText);
}

} // namespace mosaro::MenuRenderer
