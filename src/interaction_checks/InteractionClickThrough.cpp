/*
 * Switches click-through on with a command, checks that the window ignores the mouse and that the
 * surrounding controls disappear, then repeats the command and checks that they return. Default
 * state is checked first, so that later differences can be put down to the command. While the mode
 * is on, the pointer is reported inside the window and the view mode is changed, since neither may
 * bring controls back. Mode 1 is restored before the second command, and the recovery checks run
 * in it.
 */
#include "interaction_checks/InteractionContext.h"

#include "canvas/BoardView.h"
#include "focus/FocusView.h"
#include "focus/HeaderBar.h"
#include "platform/ApplicationMenu.h"
#include "platform/Menu.h"
#include "selfcheck/UITestLookups.h"
#include "shell/BoardController.h"
#include "shell/MosaroWindow.h"

namespace mosaro::InteractionGroups {

namespace {

// Searches only the Window menu, so the same command under another menu does not count. The result
// is null without a main menu, and callers also treat null as a missing item.
MenuItemPtr ignoreMouseItem()
{
    const MenuPtr main = ApplicationMenu::mainMenu();
    if (!main)
        return nullptr;
    return UITestLookups::itemWithCommand(
        UITestLookups::menuItems(main->items(), QStringLiteral("Window")), QStringLiteral("clickThrough"));
}

} // namespace

void clickThrough(InteractionContext& context)
{
    BoardController& controller = context.controller;
    FocusView& focus = *controller.focusView();
    const auto ignoresMouse = [&] { return context.window().ignoresMouseEvents(); };
    const auto headerHidden = [&] { return controller.header()->isHidden(); };
    // True only if both labels are visible. Its negation would accept a single hidden label, which
    // is why the hidden state is tested below with two separate conditions.
    const auto focusLabelsVisible
        = [&] { return focus.indexLabelIsVisibleForTesting() && focus.zoomStatusLabelIsVisibleForTesting(); };

    controller.setMode(1);
    // Places the pointer inside before the command, so the bars are later checked as hidden
    // despite a pointer in the window.
    controller.setPointerInWindowForTesting(true);
    context.check([&] { return !ignoresMouse(); }, QStringLiteral("window accepts mouse by default"));
    if (const MenuItemPtr item = ignoreMouseItem()) {
        context.check([&] { return controller.validateMenuItem(*item); },
            QStringLiteral("Ignore Mouse menu item is enabled"));
        context.check(
            [&] { return !item->isChecked(); }, QStringLiteral("Ignore Mouse menu item starts off"));
    } else {
        // A missing item is reported here once; the second lookup at the end simply skips its
        // check.
        context.fail(QStringLiteral("Window menu is missing Ignore Mouse"));
    }

    // The command is a toggle, so the same id is used further down to leave the mode.
    controller.execute(QStringLiteral("clickThrough"));
    context.check(ignoresMouse, QStringLiteral("click-through makes the window ignore the mouse"));
    // The window's flag and the controller's own record are checked separately, because one could
    // change without the other.
    context.check([&] { return controller.isClickThroughForTesting(); },
        QStringLiteral("controller tracks click-through mode"));
    context.check(headerHidden, QStringLiteral("click-through hides the header"));
    context.check([&] { return !controller.bottomBarIsVisible(); },
        QStringLiteral("click-through hides the bottom bar"));
    context.check([&] { return !controller.playbackBarIsVisible(); },
        QStringLiteral("click-through hides the transport bar"));
    context.check([&] { return context.board().suppressImageControls(); },
        QStringLiteral("click-through hides image controls"));
    context.check(
        [&] {
            return controller.statusLabelIsHiddenForTesting()
                && controller.itemCountLabelIsHiddenForTesting();
        },
        QStringLiteral("click-through hides the status labels"));
    // Headless there is no tray to show the item in; the item object stands for it.
    context.check([&] { return controller.clickThroughStatusItemIsVisibleForTesting(); },
        QStringLiteral("click-through adds a menu bar status item"));
    // Matches a fragment, so the remaining wording of the message is free to vary.
    context.check(
        [&] { return controller.toastMessageForTesting().contains(QStringLiteral("Click-through on")); },
        QStringLiteral("click-through explains the exit hotkey"));
    // Repeats the pointer report now that the bars are hidden. The same call after leaving the
    // mode is expected to show the bottom bar.
    controller.setPointerInWindowForTesting(true);
    context.check([&] { return !controller.bottomBarIsVisible() && !controller.playbackBarIsVisible(); },
        QStringLiteral("pointer movement cannot reveal chrome while click-through is on"));

    // The switch happens with click-through still on, so entering this mode must not bring its
    // bars or labels back.
    controller.setMode(2);
    context.check([&] { return !focus.topBarIsVisibleForTesting() && !focus.bottomBarIsVisibleForTesting(); },
        QStringLiteral("click-through hides the Focus bars"));
    context.check(
        [&] { return !focus.indexLabelIsVisibleForTesting() && !focus.zoomStatusLabelIsVisibleForTesting(); },
        QStringLiteral("click-through hides the Focus status labels"));

    controller.setMode(1);
    // Second run of the toggle. Were it left out, the window would go on ignoring the mouse for
    // any later group.
    controller.execute(QStringLiteral("clickThrough"));
    context.check([&] { return !ignoresMouse(); }, QStringLiteral("toggling again restores the mouse"));
    context.check(
        focusLabelsVisible, QStringLiteral("exiting click-through restores the Focus status labels"));
    context.check([&] { return !headerHidden(); }, QStringLiteral("header returns after click-through"));
    context.check([&] { return !controller.clickThroughStatusItemIsVisibleForTesting(); },
        QStringLiteral("status item is removed after click-through"));
    controller.setPointerInWindowForTesting(true);
    context.check([&] { return controller.bottomBarIsVisible(); },
        QStringLiteral("bottom bar returns after click-through"));
    // Evaluated left to right, so the item is validated before its check mark is read, in the same
    // order as at the start.
    if (const MenuItemPtr item = ignoreMouseItem())
        context.check([&] { return controller.validateMenuItem(*item) && !item->isChecked(); },
            QStringLiteral("Ignore Mouse menu item turns off again"));
}

} // namespace mosaro::InteractionGroups
