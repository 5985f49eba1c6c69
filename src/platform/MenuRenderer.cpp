#include "platform/MenuRenderer.h"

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

void addItems(QMenu* qmenu, const MenuPtr& menu);

QAction* makeAction(QMenu* qmenu, const MenuItemPtr& item)
{
    if (item->isSeparator())
        return qmenu->addSeparator();
    QAction* action = nullptr;
    if (item->submenu()) {
        QMenu* sub = makeMenu(item->submenu(), qmenu);
        sub->setTitle(escapedTitle(item->title()));
        action = qmenu->addMenu(sub);
    } else {
        action = qmenu->addAction(actionText(*item));
        // The model item owns the behaviour; the action only forwards the choice.
        QObject::connect(action, &QAction::triggered, action, [item] { item->trigger(); });
    }
    if (item->commandID())
        action->setData(*item->commandID());
    action->setToolTip(item->toolTip());
    action->setEnabled(item->isEnabled());
    action->setCheckable(item->isChecked());
    action->setChecked(item->isChecked());
    item->attachAction(action);
    return action;
}

void addItems(QMenu* qmenu, const MenuPtr& menu)
{
    for (const auto& item : menu->items())
        makeAction(qmenu, item);
}

} // namespace

QMenu* makeMenu(const MenuPtr& menu, QWidget* parent)
{
    auto* qmenu = new QMenu(escapedTitle(menu->title()), parent);
    qmenu->setToolTipsVisible(true);
    addItems(qmenu, menu);
    QObject::connect(qmenu, &QMenu::aboutToShow, qmenu, [menu] { menu->update(); });
    return qmenu;
}

void fillMenuBar(QMenuBar* bar, const MenuPtr& menu)
{
    bar->clear();
    for (const auto& item : menu->items()) {
        if (item->isSeparator() || !item->submenu())
            continue;
        QMenu* sub = makeMenu(item->submenu(), bar);
        QString title = item->title();
        if (title.isEmpty())
            title = QGuiApplication::applicationDisplayName();
        sub->setTitle(escapedTitle(title));
        QAction* action = bar->addMenu(sub);
        action->setEnabled(item->isEnabled());
        item->attachAction(action);
    }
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
