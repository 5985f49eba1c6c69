#pragma once

#include "board/BoardItem.h"
#include "board/Scene.h"
#include "canvas/ItemControl.h"
#include "platform/MenuItem.h"

#include <QImage>
#include <QStringList>
#include <vector>

class QWidget;

namespace mosaro {

class DrawnAccessibilityElement;

// The lookups of the interface check. Each walks its list from the start and returns the first
// match or nothing; nothing is cached, so every call sees the menus and the board as they are.
namespace UITestLookups {

// Menus. A command id is an item's represented object; items without one never match.
MenuItemPtr itemWithCommand(const std::vector<MenuItemPtr>& items, const QString& commandID);
// The top-level item whose submenu holds the "about" command: the application menu.
MenuItemPtr applicationMenuItem(const std::vector<MenuItemPtr>& topLevel);
// The top-level item whose submenu has this title; items without a submenu are skipped.
MenuItemPtr topLevelItem(const std::vector<MenuItemPtr>& topLevel, const QString& menuTitle);
// The submenu items of a top-level item by menu title; empty when it is missing.
std::vector<MenuItemPtr> menuItems(const std::vector<MenuItemPtr>& topLevel, const QString& menuTitle);
// An item by its own title ("Grid" in the Board menu).
MenuItemPtr itemTitled(const std::vector<MenuItemPtr>& items, const QString& title);
// The items of the submenus of the given items, one level down, concatenated in order.
std::vector<MenuItemPtr> itemsOfAllMenus(const std::vector<MenuItemPtr>& items);

// Board items, searched bottom first.
BoardItemPtr firstImage(const std::vector<BoardItemPtr>& items);
BoardItemPtr firstOtherImage(const std::vector<BoardItemPtr>& items, const ItemID& other);
// An empty set matches the first item.
BoardItemPtr firstItemOutside(const std::vector<BoardItemPtr>& items, const ItemIDSet& ids);
BoardItemPtr firstStill(const std::vector<BoardItemPtr>& items);
BoardItemPtr firstAnimated(const std::vector<BoardItemPtr>& items);

// The element standing for a drawn hover control: its label is the control's tooltip.
DrawnAccessibilityElement* elementForControl(
    const std::vector<DrawnAccessibilityElement*>& elements, ItemControl control);
// The visible "Keyboard Shortcuts" window of the application, if any.
QWidget* shortcutEditorWindow();

// Projections.
std::vector<ItemID> idsOf(const std::vector<BoardItemPtr>& items);
// The labels and line edits of a widget tree, depth first in child order; a text widget's own
// children are not searched. Null yields nothing.
std::vector<QWidget*> textFields(QWidget* root);
// The text each of those widgets shows.
QStringList stringsOf(const std::vector<QWidget*>& fields);
// New image items for the indices lo..hi-1, not in any scene: the given picture at its pixel
// size, named "grid multi delete " and the index.
std::vector<BoardItemPtr> generatedGridItems(int lo, int hi, const ImageRef& image);

} // namespace UITestLookups
} // namespace mosaro
