/*
 * Checks that the Focus grid closes on Return and on Escape, and that its toolbar keeps its place
 * in wide and narrow full-screen layouts. The grid must be open on entry. From there the key
 * presses and toggles alternate between closed and open, so adding or dropping one turns all later
 * steps around. The window frame, the scene's items and the grid order are saved before they are
 * changed and put back afterwards, and the grid is left closed.
 */
#include "interaction_checks/InteractionContext.h"

#include "board/Scene.h"
#include "focus/FocusView.h"
#include "focus/HeaderBar.h"
#include "platform/MenuItem.h"
#include "shell/BoardController.h"
#include "shell/MosaroWindow.h"

#include <cmath>

namespace mosaro::InteractionGroups {

namespace {

// A full-screen window too narrow for the floating mode switch.
constexpr QSizeF narrowFrameSize{360, 600};

bool within(double value, double expected, double tolerance)
{
    // The bound is inclusive: with a tolerance of 0.5, an edge at 640.5 still matches 640.
    return std::abs(value - expected) <= tolerance;
}

} // namespace

void gridClosing(InteractionContext& context)
{
    BoardController& controller = context.controller;
    FocusView& focus = *controller.focusView();
    HeaderBar& header = *controller.header();
    MosaroWindow& window = context.window();
    const auto press = [&](Qt::Key key) { context.input.key(key, QString(), &focus); };

    // Return closes the grid.
    std::optional<ItemID> shown = focus.currentID();
    // The displayed item is read before the key press, because the check needs to know that
    // closing the grid did not switch to another one.
    press(Qt::Key_Return);
    context.check([&] { return !focus.isGridActiveForTesting(); }, QStringLiteral("Enter closes the Grid"));
    context.check(
        [&] { return focus.currentID() == shown; }, QStringLiteral("Enter displays the selected grid tile"));
    context.check([&] { return !focus.gridMenuIsVisibleForTesting(); },
        QStringLiteral("grid options toolbar hides with the grid"));
    // The same item objects the grid-opening group found, read without asking the menu again.
    const MenuItemPtr images = context.state.imagesMenuItem;
    const MenuItemPtr playback = context.state.playbackMenuItem;
    // The pointer is tested first, so a menu item that was not found earlier fails the check
    // instead of being dereferenced.
    context.check([&] { return images && images->isEnabled(); },
        QStringLiteral("closing the grid restores the Images menu"));
    context.check([&] { return playback && playback->isEnabled(); },
        QStringLiteral("closing the grid restores the Playback menu"));

    // The grid toolbar in full screen.
    const QRectF savedFrame = window.frameOnScreen();
    // Full screen is set before the grid opens, and layout and display run before frames are read,
    // so the rectangles below belong to the new presentation.
    controller.setFullScreenPresentationForTesting(true);
    focus.toggleGridForTesting();
    focus.layout();
    window.display();
    if (const View* content = window.contentView()) {
        const QRectF headerRect = header.frame();
        // The toolbar's frame is in the Focus view's coordinates. It is converted to the content
        // view's before it is compared with the header and the content's width.
        const QRectF toolbarRect = content->convertRect(focus.gridMenuFrameForTesting(), &focus);
        // The toolbar ends at whichever limit comes first. With content 1000 wide, a reserve of
        // 200 and tiles ending at 780, the lane ends at 780; with tiles ending at 900 it would end
        // at 800.
        const double laneEnd = std::min(content->bounds().width() - HeaderBar::floatingReservedWidth,
            focus.gridTileGridRightEdgeForTesting());
        context.check([&] { return !toolbarRect.intersects(headerRect); },
            QStringLiteral("fullscreen grid toolbar clears the mode switch"));
        context.check([&] { return within(toolbarRect.right(), laneEnd, 0.5); },
            QStringLiteral("fullscreen grid toolbar reserves the mode switch lane"));
    } else {
        context.fail(QStringLiteral("fullscreen grid test has no content view"));
    }

    // The top-left corner stays and only the size changes. Full screen is still on, which makes
    // this the narrow case.
    window.setFrameOnScreen(QRectF(savedFrame.topLeft(), narrowFrameSize), true);
    window.display();
    focus.layout();
    context.check(
        [&] { return header.isHidden(); }, QStringLiteral("narrow fullscreen grid hides the mode switch"));
    context.check(
        [&] {
            // With the mode switch hidden its reserve is no longer taken off. The scrollbar's
            // clearance and the edge of the tiles are the remaining limits.
            const double laneEnd = std::min(focus.bounds().width() - focus.gridScrollbarClearanceForTesting(),
                focus.gridTileGridRightEdgeForTesting());
            return within(focus.gridMenuFrameForTesting().right(), laneEnd, 0.5);
        },
        QStringLiteral("narrow fullscreen grid reclaims the mode switch lane"));

    // Full screen ends before the saved frame returns, and the toggle then closes the grid opened
    // for the layout checks.
    controller.setFullScreenPresentationForTesting(false);
    window.setFrameOnScreen(savedFrame, true);
    window.display();
    focus.toggleGridForTesting();
    focus.layout();
    context.check([&] { return !header.isHidden() && !header.isFloatingForTesting(); },
        QStringLiteral("windowed header returns after the narrow fullscreen grid"));

    // Escape closes the grid.
    focus.toggleGridForTesting();
    context.check(
        [&] { return focus.isGridActiveForTesting(); }, QStringLiteral("Grid reopens for Esc test"));
    // Read again for the Escape check, and used once more at the end to choose the item the reload
    // displays.
    shown = focus.currentID();
    press(Qt::Key_Escape);
    context.check([&] { return !focus.isGridActiveForTesting(); }, QStringLiteral("Esc closes the Grid"));
    context.check(
        [&] { return focus.currentID() == shown; }, QStringLiteral("Esc displays the selected grid tile"));

    // The empty grid: the items leave and come back directly, without an undo step.
    const ItemList items = context.scene().items;
    // The items and their grid order have to be taken before the scene is cleared and the view
    // reloaded with nothing in it.
    const std::vector<ItemID> order = focus.gridOrderForTesting();
    context.scene().items.clear();
    focus.reload(std::nullopt);
    focus.toggleGridForTesting();
    context.check([&] { return focus.isGridActiveForTesting(); }, QStringLiteral("empty grid opens"));
    press(Qt::Key_Escape);
    context.check(
        [&] { return !focus.isGridActiveForTesting(); }, QStringLiteral("Esc closes an empty grid"));
    context.scene().items = items;
    // The items are back in the scene before the view reloads, and the saved order is applied
    // last, on top of the reloaded list.
    focus.reload(shown);
    focus.restoreGridOrder(order);
}

} // namespace mosaro::InteractionGroups
