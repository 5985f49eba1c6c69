/*
 * Finds single menu items, board items, accessibility elements and widgets in lists the caller
 * passes in, and turns such lists into ids, texts or new image items. The single-result searches
 * share one template, which supplies a predicate's first match or an empty pointer. The menu
 * searches build on each other: one finds a top-level item, and another opens its submenu. Widget
 * texts are read in two stages, first collecting the text widgets of a tree and then reading each
 * one by its type.
 */
#include "selfcheck/UITestLookups.h"

#include "canvas/DrawnAccessibilityElement.h"
#include "platform/Image.h"
#include "platform/Label.h"
#include "platform/Menu.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

namespace mosaro::UITestLookups {

namespace {

// The miss value is a value-initialised element, which is null for the shared and raw pointers
// used here, so callers test the result like any pointer.
template <typename List, typename Match>
auto firstWhere(const List& list, Match match) -> typename List::value_type
{
    const auto found = std::find_if(list.begin(), list.end(), match);
    return found == list.end() ? typename List::value_type{} : *found;
}

bool carries(const MenuItemPtr& item, const QString& commandID)
{
    // The id is tested before it is dereferenced, so null items and items without an id fail here
    // instead of crashing.
    return item && item->commandID() && *item->commandID() == commandID;
}

} // namespace

MenuItemPtr itemWithCommand(const std::vector<MenuItemPtr>& items, const QString& commandID)
{
    return firstWhere(items, [&](const MenuItemPtr& item) { return carries(item, commandID); });
}

MenuItemPtr applicationMenuItem(const std::vector<MenuItemPtr>& topLevel)
{
    return firstWhere(topLevel, [](const MenuItemPtr& item) {
        // The submenu is searched one level deep; an "about" command in a nested menu would not
        // count.
        return item && item->submenu() && itemWithCommand(item->submenu()->items(), QStringLiteral("about"));
    });
}

MenuItemPtr topLevelItem(const std::vector<MenuItemPtr>& topLevel, const QString& menuTitle)
{
    return firstWhere(topLevel, [&](const MenuItemPtr& item) {
        return item && item->submenu() && item->submenu()->title() == menuTitle;
    });
}

std::vector<MenuItemPtr> menuItems(const std::vector<MenuItemPtr>& topLevel, const QString& menuTitle)
{
    const MenuItemPtr item = topLevelItem(topLevel, menuTitle);
    // A found item has a submenu, because topLevelItem rejects those without one, so only the item
    // itself needs testing.
    return item ? item->submenu()->items() : std::vector<MenuItemPtr>{};
}

MenuItemPtr itemTitled(const std::vector<MenuItemPtr>& items, const QString& title)
{
    return firstWhere(items, [&](const MenuItemPtr& item) { return item && item->title() == title; });
}

std::vector<MenuItemPtr> itemsOfAllMenus(const std::vector<MenuItemPtr>& items)
{
    std::vector<MenuItemPtr> all;
    for (const MenuItemPtr& item : items) {
        if (!item || !item->submenu())
            continue;
        const auto& inner = item->submenu()->items();
        all.insert(all.end(), inner.begin(), inner.end());
    }
    return all;
}

BoardItemPtr firstImage(const std::vector<BoardItemPtr>& items)
{
    // Unlike the menu predicates, the board predicates dereference without a null test, so the
    // lists must hold no null items.
    return firstWhere(items, [](const BoardItemPtr& item) { return item->kind() == ItemKind::image; });
}

BoardItemPtr firstOtherImage(const std::vector<BoardItemPtr>& items, const ItemID& other)
{
    return firstWhere(items,
        [&](const BoardItemPtr& item) { return item->kind() == ItemKind::image && item->id() != other; });
}

BoardItemPtr firstItemOutside(const std::vector<BoardItemPtr>& items, const ItemIDSet& ids)
{
    return firstWhere(items, [&](const BoardItemPtr& item) { return !ids.contains(item->id()); });
}

BoardItemPtr firstStill(const std::vector<BoardItemPtr>& items)
{
    return firstWhere(items, [](const BoardItemPtr& item) { return !item->supportsPlayback(); });
}

BoardItemPtr firstAnimated(const std::vector<BoardItemPtr>& items)
{
    return firstWhere(items, [](const BoardItemPtr& item) { return item->supportsPlayback(); });
}

DrawnAccessibilityElement* elementForControl(
    const std::vector<DrawnAccessibilityElement*>& elements, ItemControl control)
{
    const QString label = ItemControls::tooltip(control);
    return firstWhere(elements,
        [&](const DrawnAccessibilityElement* element) { return element && element->labelText == label; });
}

QWidget* shortcutEditorWindow()
{
    // The list is kept in a local because firstWhere walks it by iterator.
    const auto windows = QApplication::topLevelWidgets();
    return firstWhere(windows, [](const QWidget* window) {
        // Qt still lists hidden top-level widgets, so the title alone could match a window that is
        // closed but not destroyed.
        return window->windowTitle() == QStringLiteral("Keyboard Shortcuts") && window->isVisible();
    });
}

std::vector<ItemID> idsOf(const std::vector<BoardItemPtr>& items)
{
    std::vector<ItemID> ids;
    ids.reserve(items.size());
    for (const BoardItemPtr& item : items)
        ids.push_back(item->id());
    return ids;
}

std::vector<QWidget*> textFields(QWidget* root)
{
    std::vector<QWidget*> fields;
    if (!root)
        return fields;
    if (qobject_cast<Label*>(root) || qobject_cast<QLabel*>(root) || qobject_cast<QLineEdit*>(root)) {
        fields.push_back(root);
        return fields;
    }
    // Child objects that are not widgets, such as layouts, fail the cast and are skipped. Hidden
    // widgets are collected too, since visibility is not tested.
    for (QObject* child : root->children()) {
        if (auto* widget = qobject_cast<QWidget*>(child)) {
            const auto found = textFields(widget);
            fields.insert(fields.end(), found.begin(), found.end());
        }
    }
    return fields;
}

QStringList stringsOf(const std::vector<QWidget*>& fields)
{
    QStringList strings;
    // A widget of another type, or a null entry, adds no string, so the result can be shorter than
    // the input and indices then no longer line up.
    for (QWidget* field : fields) {
        if (auto* label = qobject_cast<Label*>(field))
            strings.append(label->text());
        else if (auto* plain = qobject_cast<QLabel*>(field))
            strings.append(plain->text());
        else if (auto* edit = qobject_cast<QLineEdit*>(field))
            strings.append(edit->text());
    }
    return strings;
}

std::vector<BoardItemPtr> generatedGridItems(int lo, int hi, const ImageRef& image)
{
    std::vector<BoardItemPtr> items;
    // The upper bound is excluded: lo 3 and hi 6 make items 3, 4 and 5, and lo equal to or above
    // hi makes none.
    for (int i = lo; i < hi; ++i) {
        BoardItemPtr item = BoardItem::make(ItemKind::image);
        item->setImage(image);
        // Without an image there is no pixel size to copy, so the item keeps the size it was made
        // with.
        if (image)
            item->setSize(QSizeF(image->size()));
        item->setName(QStringLiteral("grid multi delete ") + QString::number(i));
        items.push_back(item);
    }
    return items;
}

} // namespace mosaro::UITestLookups
