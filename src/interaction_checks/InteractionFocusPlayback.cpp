/*
 * Checks when the playback bar shows, how its filmstrip is laid out and which menu commands
 * validate in Focus, using an animated item and, if the board has one, a still image.
 * focusPlayback tests the bar first, hands over to stillImageAndMenus, then returns to the board,
 * checks that its menus are enabled again and captures the window. The steps share the mode, the
 * board selection, the image shown in Focus, the pointer flag and the open or closed strip, so
 * each check depends on the calls before it.
 */
#include "interaction_checks/InteractionContext.h"

#include "board/Scene.h"
#include "focus/FocusView.h"
#include "focus/PlaybackBar.h"
#include "platform/ApplicationMenu.h"
#include "platform/Menu.h"
#include "selfcheck/UITestFiles.h"
#include "selfcheck/UITestLookups.h"
#include "shell/BoardController.h"
#include "shell/MosaroWindow.h"
#include "stores/Commands.h"

#include <cmath>

namespace mosaro::InteractionGroups {

namespace {

const QString gifCapture = QStringLiteral("/tmp/mosaro_gif.png");
// The point at which the frame step is expected to wrap round to the first frame.
constexpr qint64 sampleFrames = 5;

// The commands Focus mode offers for its current image while nothing is selected on the board.
constexpr const char* focusImageCommands[]
    = {"copy", "delete", "flipH", "imageZoomIn", "imageZoomOut", "imageRotateLeft45", "imageRotateRight45"};

// The Board menu's items followed by those of its submenus (the Grid commands).
std::vector<MenuItemPtr> boardMenuItems(const MenuItemPtr& boardMenu)
{
    // A missing menu gives an empty list, so the caller can pass on the result of boardMenu()
    // untested; the Board commands are then reported as missing one by one.
    if (!boardMenu || !boardMenu->submenu())
        return {};
    std::vector<MenuItemPtr> items = boardMenu->submenu()->items();
    // Gathered into a separate vector before items grows, so the insert does not read from the
    // storage it may be reallocating.
    const std::vector<MenuItemPtr> nested = UITestLookups::itemsOfAllMenus(items);
    items.insert(items.end(), nested.begin(), nested.end());
    return items;
}

// Fetched from the main menu at each call rather than kept, so a rebuilt menu is picked up. The
// result is null when there is no main menu.
MenuItemPtr boardMenu()
{
    const MenuPtr main = ApplicationMenu::mainMenu();
    return main ? UITestLookups::topLevelItem(main->items(), QStringLiteral("Board")) : nullptr;
}

// A still image in Focus, the menus Focus enables and disables without a board selection, and the
// image commands acting on the current Focus image. Returns early where a menu item is missing.
void stillImageAndMenus(InteractionContext& context, const ItemID& animatedID, const BoardItemPtr& still)
{
    BoardController& controller = context.controller;
    FocusView& focus = *controller.focusView();
    const auto gif = [&] { return context.scene().item(animatedID); };
    const auto barShows = [&] { return controller.playbackBarIsVisible(); };
    const auto barHidden = [&] { return !controller.playbackBarIsVisible(); };
    // The selection is written straight into the scene, so the controller has to be told of the
    // change separately.
    const auto selectOnBoard = [&](ItemIDSet ids) {
        context.scene().selection = std::move(ids);
        controller.selectionDidChange();
    };

    controller.setMode(1);
    selectOnBoard({animatedID});
    context.check(barShows, QStringLiteral("board GIF selection shows the playback bar"));
    controller.setMode(2);
    // The animated item is still selected on the board, so a hidden bar shows that Focus goes by
    // its own current image and not by the selection.
    focus.select(still->id());
    context.check(barHidden, QStringLiteral("Focus hides the playback bar for a still image"));
    focus.select(animatedID);
    context.check(barShows, QStringLiteral("Focus shows the playback bar for an animated image"));

    // Emptied before the menus are rebuilt and validated, so a command that is enabled below owes
    // it to the Focus image and not to a board selection.
    selectOnBoard({});
    controller.rebuildMenus();
    const MenuPtr main = ApplicationMenu::mainMenu();
    const std::vector<MenuItemPtr> allItems
        = main ? UITestLookups::itemsOfAllMenus(main->items()) : std::vector<MenuItemPtr>{};
    const MenuItemPtr nextFrame
        = UITestLookups::itemWithCommand(allItems, QStringLiteral("playbackNextFrame"));
    // This item is validated here for the animated image and again at the end for the still one,
    // so the group stops without it.
    if (!nextFrame) {
        context.fail(QStringLiteral("playback menu missing in Focus"));
        return;
    }
    context.check([&] { return controller.validateMenuItem(*nextFrame); },
        QStringLiteral("Focus enables the playback menu without a board selection"));
    for (const char* id : focusImageCommands) {
        const QString command = QString::fromLatin1(id);
        const MenuItemPtr item = UITestLookups::itemWithCommand(allItems, command);
        // Recorded as a failure, but the loop goes on so that one missing item does not hide the
        // results of the others.
        if (!item) {
            context.fail(QStringLiteral("menu item missing in Focus: ") + command);
            continue;
        }
        context.check([&] { return controller.validateMenuItem(*item); },
            QStringLiteral("Focus enables ") + command + QStringLiteral(" without a board selection"));
    }

    const MenuItemPtr board = boardMenu();
    const std::vector<MenuItemPtr> boardItems = boardMenuItems(board);
    // Walks the command list rather than the menu, so a Board command that has no menu item is
    // reported too. In Focus grayscaleImages is the one exception that must stay enabled; the
    // remaining commands of the category must be refused.
    for (const CommandSpec& spec : Commands::inCategory(QStringLiteral("Board"))) {
        const MenuItemPtr item = UITestLookups::itemWithCommand(boardItems, spec.id);
        if (!item) {
            context.fail(QStringLiteral("Board menu item missing in Focus: ") + spec.id);
        } else if (spec.id == QLatin1String("grayscaleImages")) {
            context.check([&] { return controller.validateMenuItem(*item); },
                QStringLiteral("Focus keeps Grayscale Images enabled"));
        } else {
            context.check([&] { return !controller.validateMenuItem(*item); },
                QStringLiteral("Focus disables ") + spec.id + QStringLiteral(" in the Board menu"));
        }
    }
    context.check(
        [&] {
            // Grid is found by its title and judged by its own enabled flag, unlike the commands
            // above, which are found by id and put to validateMenuItem.
            const MenuItemPtr grid = board && board->submenu()
                ? UITestLookups::itemTitled(board->submenu()->items(), QStringLiteral("Grid"))
                : nullptr;
            return grid && !grid->isEnabled();
        },
        QStringLiteral("Focus disables the Grid submenu"));

    // The image commands act on the Focus view's current image, the animated one.
    const BoardItemPtr current = gif();
    if (!current)
        return;
    // Zoom and rotation are compared with the value before the command, so the checks fix the
    // direction of the change and not the size of the step.
    const double zoom = current->focusZoom();
    controller.execute(QStringLiteral("imageZoomIn"));
    context.check([&] { return current->focusZoom() > zoom; },
        QStringLiteral("Focus menu zoom applies to the current image"));
    const double rotation = current->focusRotation();
    controller.execute(QStringLiteral("imageRotateRight45"));
    context.check([&] { return current->focusRotation() > rotation; },
        QStringLiteral("Focus menu rotate applies to the current image"));
    const bool flipped = current->focusFlipX();
    controller.execute(QStringLiteral("flipH"));
    context.check([&] { return current->focusFlipX() != flipped; },
        QStringLiteral("Focus menu flip applies to the current image"));
    // Has to undo the zoom, rotation and flip made by the three commands above in a single call.
    controller.execute(QStringLiteral("resetImage"));
    context.check(
        [&] {
            return std::abs(current->focusZoom() - 1) < 0.001 && std::abs(current->focusRotation()) < 0.001
                && !current->focusFlipX();
        },
        QStringLiteral("Focus menu reset applies to the current image"));

    focus.select(still->id());
    context.check(barHidden, QStringLiteral("Focus still hides the bar after the menu check"));
    // The same menu item validated for the animated image. The menus are not rebuilt in between,
    // so the answer has to follow the image Focus shows now.
    context.check([&] { return !controller.validateMenuItem(*nextFrame); },
        QStringLiteral("Focus dims the playback menu for a still image"));
    if (const MenuItemPtr zoomIn = UITestLookups::itemWithCommand(allItems, QStringLiteral("imageZoomIn"))) {
        context.check([&] { return controller.validateMenuItem(*zoomIn); },
            QStringLiteral("Focus enables image menus for a still image"));
    }
    // Leaves Focus on the animated image, where the early returns above leave it as well.
    focus.select(animatedID);
}

} // namespace

void focusPlayback(InteractionContext& context)
{
    // Either flag skips the group. The test for animatedID also guards the dereference a few lines
    // below.
    if (context.state.skipPlaybackGroups || context.state.skipFocusPlayback || !context.state.animatedID)
        return;
    BoardController& controller = context.controller;
    FocusView& focus = *controller.focusView();
    PlaybackBar& bar = *controller.playbackBarForTesting();
    const auto scene = [&]() -> Scene& { return context.scene(); };
    const ItemID animatedID = *context.state.animatedID;
    const auto gif = [&] { return scene().item(animatedID); };
    const auto barShows = [&] { return controller.playbackBarIsVisible(); };
    const auto barHidden = [&] { return !controller.playbackBarIsVisible(); };
    const auto selectOnBoard = [&](ItemIDSet ids) {
        scene().selection = std::move(ids);
        controller.selectionDidChange();
    };

    selectOnBoard({animatedID});
    controller.setMode(2);
    focus.select(animatedID);
    // The bar needs the pointer inside the window as well as an animated image, as the pointer
    // checks below show, so the flag is set here instead of depending on the real pointer.
    controller.setPointerInWindowForTesting(true);
    context.check(barShows, QStringLiteral("playback bar shows in Focus"));
    context.check(
        [&] {
            const QRectF top = focus.topBarFrameForTesting();
            return std::abs(top.top() - 12) < 1 && std::abs(top.width() - 120) < 1
                && std::abs(top.height() - 36) < 1;
        },
        QStringLiteral("Focus top bar matches the Board control bar"));

    // Taken while the strip is closed and used as the measure for three checks: the opened bar
    // must be wider than this, the transport column must keep this width, and the strip must be
    // wider than this less 8. A closed width of 60 would ask for a strip wider than 52.
    const double closedWidth = bar.frame().width();
    bar.toggleStrip();
    context.window().display();
    // One copy taken after the strip is toggled and the window displayed, so the figures describe
    // the opened bar. The checks on bar.frame() read the live frame instead.
    const PlaybackBar::LayoutInfo layout = bar.layoutForTesting();
    context.check(
        [&] {
            return layout.column.width() == PlaybackBar::barWidth
                && layout.column.height() == PlaybackBar::columnHeight;
        },
        QStringLiteral("Focus keeps the vertical transport column"));
    context.check(
        [&] { return bar.frame().width() > closedWidth; }, QStringLiteral("Focus widens the filmstrip"));
    context.check([&] { return !focus.topBarIsVisibleForTesting(); },
        QStringLiteral("filmstrip hides the Focus top bar"));
    context.check([&] { return std::abs(layout.column.width() - closedWidth) < 0.5; },
        QStringLiteral("Focus keeps the transport row compact"));
    // The bar as laid out: a strip whose frames fit needs no scroller row, so the bar keeps its
    // standard height.
    context.check([&] { return std::abs(bar.frame().height() - PlaybackBar::barHeight) < 0.5; },
        QStringLiteral("Focus reserves no scrollbar gap when the strip fits"));
    context.check([&] { return bar.stripHeightForTesting() == PlaybackBar::stripContentHeight; },
        QStringLiteral("filmstrip frame has no scrollbar space when it fits"));
    // The layout may hold no strip, in which case the three position and width checks are passed
    // over.
    if (layout.strip) {
        const QRectF strip = *layout.strip;
        context.check([&] { return strip.left() >= layout.column.right(); },
            QStringLiteral("Focus grows the filmstrip to the right of the column"));
        context.check(
            [&] { return std::abs(strip.center().y() - bar.timelineFrameForTesting().center().y()) < 1; },
            QStringLiteral("filmstrip is centred on the timeline toggle button"));
        context.check([&] { return strip.width() > closedWidth - 8; },
            QStringLiteral("Focus shows more frames in the wider filmstrip"));
    }
    // Closed before the grid checks, since an open strip hides the top bar by itself and would
    // mask the effect of the grid.
    bar.toggleStrip();

    focus.toggleGridForTesting();
    context.check(
        [&] { return focus.isGridActiveForTesting(); }, QStringLiteral("Focus opens the grid for a GIF"));
    context.check(barHidden, QStringLiteral("grid hides the playback bar"));
    context.check(
        [&] { return !focus.topBarIsVisibleForTesting(); }, QStringLiteral("grid hides the Focus top bar"));
    focus.toggleGridForTesting();
    context.check(
        [&] { return !focus.isGridActiveForTesting(); }, QStringLiteral("Focus closes the grid for a GIF"));
    context.check(barShows, QStringLiteral("playback bar returns after the grid closes"));
    // Only the pointer flag changes between the next two checks, so it alone accounts for the bar
    // going and coming back.
    controller.setPointerInWindowForTesting(false);
    context.check(barHidden, QStringLiteral("Focus hides the playback bar when the pointer leaves"));
    controller.setPointerInWindowForTesting(true);
    context.check(barShows, QStringLiteral("Focus restores the playback bar when the pointer returns"));
    // The top bar is checked only if the controller reports the pointer inside the window;
    // otherwise its return is not tested.
    if (controller.pointerInsideWindowForTesting()) {
        context.check([&] { return focus.topBarIsVisibleForTesting(); },
            QStringLiteral("top bar returns after the grid closes"));
    }
    // Locked and unlocked in a pair, so the board ends in the lock state it had before.
    controller.toggleBoardLock();
    context.check(barShows, QStringLiteral("Focus keeps the playback bar while the board is locked"));
    controller.toggleBoardLock();
    context.check(barShows, QStringLiteral("Focus keeps the playback bar after unlocking"));

    // Whatever frame playback had reached, the step goes one further.
    const BoardItemPtr stepped = gif();
    // A missing item gives -1 and fails the check through the null test. Otherwise the step wraps:
    // from frame 3 the expected frame is (3 + 1) % 5 = 4, and from frame 4 it is (4 + 1) % 5 = 0.
    const qint64 before = stepped ? stepped->frameIndex() : -1;
    controller.execute(QStringLiteral("playbackNextFrame"));
    context.check([&] { return stepped && stepped->frameIndex() == (before + 1) % sampleFrames; },
        QStringLiteral("Focus steps the animated frame"));

    if (const BoardItemPtr still = UITestLookups::firstStill(scene().items))
        stillImageAndMenus(context, animatedID, still);

    // The counterpart of the disabled checks in Focus: after the return to the board, optimize and
    // the Grid submenu must be available again. The menu is looked up afresh because
    // stillImageAndMenus may have rebuilt it.
    controller.setMode(1);
    if (const MenuItemPtr board = boardMenu(); board && board->submenu()) {
        const std::vector<MenuItemPtr>& own = board->submenu()->items();
        if (const MenuItemPtr optimize = UITestLookups::itemWithCommand(own, QStringLiteral("optimize"))) {
            context.check([&] { return controller.validateMenuItem(*optimize); },
                QStringLiteral("Board re-enables Board commands"));
        } else {
            context.fail(QStringLiteral("Board menu missing after Board"));
        }
        context.check(
            [&] {
                const MenuItemPtr grid = UITestLookups::itemTitled(own, QStringLiteral("Grid"));
                return grid && grid->isEnabled();
            },
            QStringLiteral("Board re-enables the Grid submenu"));
    }

    selectOnBoard({animatedID});
    // The strip was closed above, so this toggle opens it for the capture and it stays open
    // afterwards. The frame step and the display come before the capture so that the picture shows
    // their result.
    bar.toggleStrip();
    controller.execute(QStringLiteral("playbackNextFrame"));
    context.window().display();
    UITestFiles::capture(controller, gifCapture, context.log);
}

} // namespace mosaro::InteractionGroups
