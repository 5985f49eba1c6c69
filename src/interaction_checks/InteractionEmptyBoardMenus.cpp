/*
 * Takes the images off the board and puts them back, checking at both stages which menu entries
 * are enabled. The items are set aside and the live list is emptied directly, without a delete
 * command, so the same objects can be returned afterwards. After each direct change of items or
 * selection the controller is notified before menu states are read. Headings and context menu
 * entries are judged by their own enabled flag, commands by asking the controller to validate
 * them. The group finishes with the images restored and nothing selected.
 */
#include "interaction_checks/InteractionContext.h"

#include "board/Scene.h"
#include "focus/FocusView.h"
#include "platform/ApplicationMenu.h"
#include "platform/Menu.h"
#include "selfcheck/UITestLookups.h"
#include "shell/BoardController.h"

namespace mosaro::InteractionGroups {

namespace {

// Fetches the main menu on each call, so a lookup made after the board changed does not depend on
// items held from before. Without a main menu the list is empty.
std::vector<MenuItemPtr> topLevelItems()
{
    const MenuPtr main = ApplicationMenu::mainMenu();
    return main ? main->items() : std::vector<MenuItemPtr>{};
}

MenuItemPtr boardMenuItem()
{
    return UITestLookups::topLevelItem(topLevelItems(), QStringLiteral("Board"));
}

// The Board menu's "Grid" item exists and is enabled by its own flag.
bool gridSubmenuEnabled(const MenuItemPtr& boardItem)
{
    // A missing Board item or submenu counts as not enabled, so the caller's check fails without a
    // null access.
    if (!boardItem || !boardItem->submenu())
        return false;
    const MenuItemPtr grid = UITestLookups::itemTitled(boardItem->submenu()->items(), QStringLiteral("Grid"));
    return grid && grid->isEnabled();
}

// Whether the last item of a context menu is enabled, and that the menu has one.
bool lastItemEnabled(const MenuPtr& menu)
{
    return menu && !menu->items().empty() && menu->items().back()->isEnabled();
}

// Demands the title as well as the disabled state. A missing or empty menu gives false, so it
// cannot pass for a dimmed entry.
bool lastItemIsDimmed(const MenuPtr& menu, const QString& title)
{
    return menu && !menu->items().empty() && menu->items().back()->title() == title
        && !menu->items().back()->isEnabled();
}

} // namespace

void emptyBoardMenus(InteractionContext& context)
{
    BoardController& controller = context.controller;
    FocusView& focus = *controller.focusView();
    const auto scene = [&]() -> Scene& { return context.scene(); };
    // Asks the controller for its verdict on an item instead of reading the item's stored flag.
    const auto validates = [&](const MenuItemPtr& item) { return controller.validateMenuItem(*item); };

    // Only the item list goes: the selection set stays as it was.
    const std::vector<BoardItemPtr> aside = scene().items;
    scene().items.clear();
    // Tells the controller about the change made behind its back; the menu flags read next are
    // expected to reflect the empty board.
    controller.selectionDidChange();

    if (const MenuItemPtr board = boardMenuItem()) {
        context.check([&] { return board->isEnabled(); },
            QStringLiteral("empty board keeps the Board menu reachable for Grid"));
        context.check([&] { return gridSubmenuEnabled(board); },
            QStringLiteral("empty board keeps the Grid submenu enabled"));
        // A Board item without a submenu gives an empty list, so the lookups below record missing
        // items by name.
        const std::vector<MenuItemPtr> boardItems
            = board->submenu() ? board->submenu()->items() : std::vector<MenuItemPtr>{};
        // The counterpart of the two checks above: the Board heading and its Grid submenu stay
        // enabled, while a command that acts on the board's content must be refused.
        if (const MenuItemPtr flip = UITestLookups::itemWithCommand(boardItems, QStringLiteral("flipBoard")))
            context.check([&] { return !validates(flip); },
                QStringLiteral("empty board disables other board commands"));
        else
            context.fail(QStringLiteral("Board menu missing while empty"));
        // The grid commands may sit in the nested Grid menu, so the direct items and those of the
        // inner menus are searched as one list.
        std::vector<MenuItemPtr> withGrid = boardItems;
        const std::vector<MenuItemPtr> inner = UITestLookups::itemsOfAllMenus(boardItems);
        withGrid.insert(withGrid.end(), inner.begin(), inner.end());
        for (const char* raw : {"toggleGrid", "gridLines", "gridDots", "snapToGrid"}) {
            const QString id = QString::fromLatin1(raw);
            if (const MenuItemPtr item = UITestLookups::itemWithCommand(withGrid, id))
                context.check([&] { return validates(item); },
                    QStringLiteral("empty board keeps ") + id + QStringLiteral(" enabled in Board"));
            else
                context.fail(QStringLiteral("Grid menu item missing while empty: ") + id);
        }
    } else {
        context.fail(QStringLiteral("Board menu missing"));
    }

    // Both context menus are requested while the item list is still empty, and in each the entry
    // under test is the last one.
    const MenuPtr canvasMenu = controller.boardContextMenu();
    context.check([&] { return lastItemIsDimmed(canvasMenu, QStringLiteral("Show in Focus")); },
        QStringLiteral("empty board dims Show in Focus"));
    const MenuPtr focusMenu = focus.contextMenu();
    context.check([&] { return lastItemIsDimmed(focusMenu, QStringLiteral("Show in Board")); },
        QStringLiteral("empty board dims Show in Board"));

    const MenuItemPtr edit = UITestLookups::topLevelItem(topLevelItems(), QStringLiteral("Edit"));
    if (!edit) {
        context.fail(QStringLiteral("Edit menu missing"));
    } else {
        // Both commands must be off because there are no images. For clearSelection this has to
        // hold even if ids are still in the selection set, which was not emptied along with the
        // items.
        for (const char* raw : {"selectAll", "clearSelection"}) {
            const QString id = QString::fromLatin1(raw);
            if (const MenuItemPtr item = UITestLookups::itemWithCommand(edit->submenu()->items(), id))
                context.check([&] { return !validates(item); }, QStringLiteral("empty board disables ") + id);
            else
                context.fail(QStringLiteral("Edit menu item missing while empty: ") + id);
        }
    }

    // Puts back the same item pointers in their old order, so ids noted by other groups still
    // match.
    scene().items = aside;
    controller.selectionDidChange();
    if (const MenuItemPtr board = boardMenuItem()) {
        context.check(
            [&] { return board->isEnabled(); }, QStringLiteral("restoring images re-enables the Board menu"));
        context.check([&] { return gridSubmenuEnabled(board); },
            QStringLiteral("restoring images re-enables the Grid submenu"));
    }
    // The guard is needed because front() on an empty vector is undefined.
    if (!aside.empty()) {
        scene().selection = ItemIDSet{aside.front()->id()};
        controller.selectionDidChange();
        context.check([&] { return lastItemEnabled(controller.boardContextMenu()); },
            QStringLiteral("single selection enables Show in Focus"));
    }
    // Selects the first two images, the smallest selection that counts as multiple; the size test
    // keeps the loop inside a shorter list.
    scene().selection.clear();
    for (size_t i = 0; i < aside.size() && i < 2; ++i)
        scene().selection.insert(aside[i]->id());
    controller.selectionDidChange();
    context.check([&] { return !lastItemEnabled(controller.boardContextMenu()); },
        QStringLiteral("multiple selection dims Show in Focus"));
    // Asked while the multiple selection is still in place: the Focus view's entry must be enabled
    // although the board's entry is dimmed.
    context.check([&] { return lastItemEnabled(focus.contextMenu()); },
        QStringLiteral("restored board enables Show in Board"));

    // Emptied again so that the last two checks see images without a selection, the state in which
    // selectAll and clearSelection must differ. On the empty board both were refused.
    scene().selection.clear();
    controller.selectionDidChange();
    const MenuItemPtr editAgain = UITestLookups::topLevelItem(topLevelItems(), QStringLiteral("Edit"));
    if (!editAgain)
        return;
    const std::vector<MenuItemPtr>& editItems = editAgain->submenu()->items();
    const MenuItemPtr selectAll = UITestLookups::itemWithCommand(editItems, QStringLiteral("selectAll"));
    const MenuItemPtr clearSelection
        = UITestLookups::itemWithCommand(editItems, QStringLiteral("clearSelection"));
    // Both items are needed by the closing checks, so a missing one is recorded once and the group
    // stops.
    if (!selectAll || !clearSelection) {
        context.fail(QStringLiteral("Edit selection menu items missing"));
        return;
    }
    context.check([&] { return validates(selectAll); },
        QStringLiteral("select all is enabled when the board has images"));
    context.check([&] { return !validates(clearSelection); },
        QStringLiteral("clear selection is disabled without a selection"));
}

} // namespace mosaro::InteractionGroups
