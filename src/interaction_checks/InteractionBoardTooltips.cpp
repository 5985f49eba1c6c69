/*
 * Moves a simulated pointer over the controls of the first image and reads the tooltip the board
 * reports at each spot. Board mode, a default camera and a single selected image at the origin are
 * set up first, because the control positions are computed from them. In between, the status
 * labels are measured against the window's content edges. The tooltip setting is then switched off
 * and on again, so the group leaves it enabled.
 */
#include "interaction_checks/InteractionContext.h"

#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "canvas/ItemControl.h"
#include "canvas/SelectionFrame.h"
#include "focus/FocusView.h"
#include "shell/BoardController.h"
#include "shell/MosaroWindow.h"
#include "stores/AppSettings.h"

#include <cmath>

namespace mosaro::InteractionGroups {

namespace {

// How far beyond the middle of the frame's top edge the rotation knob sits, in view points.
constexpr double knobDistance = 26;
// The status labels' distance from the window content's left and right edges.
constexpr double labelMargin = 14;

} // namespace

void boardTooltips(InteractionContext& context)
{
    BoardController& controller = context.controller;
    BoardView& board = context.board();
    FocusView& focus = *controller.focusView();

    controller.setMode(int(AppViewMode::board));
    context.check(
        [&] { return !board.isHidden() && focus.isHidden(); }, QStringLiteral("Board restores board"));

    // Every later step needs this image, so the group ends here when it is gone.
    const BoardItemPtr first = context.firstImage();
    if (!first) {
        context.end(QStringLiteral("first image lost"));
        return;
    }
    Scene& scene = context.scene();
    scene.camera = Camera{};
    first->setCenter(QPointF(0, 0));
    scene.selection = {first->id()};

    const auto moveTo = [&](QPointF viewPoint) { context.input.mouse(UITestInput::Mouse::moved, viewPoint); };
    const auto moveToFirst = [&] { moveTo(board.viewPoint(first->center())); };
    // Computed on each call and possibly empty, in which case the caller skips that tooltip check.
    // Each lookup below follows a move onto the image, so the image is under the pointer when the
    // rectangle is requested.
    const auto zoomControl = [&] { return board.controlRectForTesting(ItemControl::zoom, *first); };
    const auto hasTip = [&] { return !board.toolTip().isEmpty(); };

    moveToFirst();
    if (const std::optional<QRectF> control = zoomControl()) {
        moveTo(control->center());
        context.check(hasTip, QStringLiteral("control tooltip appears"));
    }
    if (const std::optional<SelectionFrame> frame = board.selectionFrame()) {
        // The frame's own coordinates start at its centre with negative y towards the top.
        // Dividing by the zoom turns view points into board units: for a height of 200 the knob is
        // at y = -126 at zoom 1 and at -113 at zoom 2.
        const QPointF knob
            = frame->toBoard(QPointF(0, -frame->size.height() / 2 - knobDistance / scene.camera.zoom));
        moveTo(board.viewPoint(knob));
        context.check([&] { return board.toolTip() == QStringLiteral("Double-click to reset rotation"); },
            QStringLiteral("rotation knob tooltip explains reset"));
    }
    if (const std::optional<QPointF> handle = board.greenHandlePointForTesting()) {
        moveTo(*handle);
        context.check([&] { return board.toolTip() == QStringLiteral("Double-click to reset resize"); },
            QStringLiteral("green handle tooltip explains reset"));
    }

    moveToFirst();
    // The text is refreshed and the window drawn before the label frames are read, so the measured
    // positions belong to the current state.
    controller.updateStatusForTesting();
    context.window().display();
    const QRectF status = controller.statusLabelFrameForTesting();
    const QRectF itemCount = controller.itemCountLabelFrameForTesting();
    if (const View* content = context.window().contentView()) {
        const double width = content->bounds().width();
        context.check([&] { return std::abs(status.left() - labelMargin) <= 1; },
            QStringLiteral("zoom and selection stay at the bottom-left"));
        // Right-aligned text is measured by its right edge: in content 1200 wide it must end at
        // 1186, give or take one point.
        context.check([&] { return std::abs(itemCount.right() - (width - labelMargin)) <= 1; },
            QStringLiteral("item total sits at the bottom-right"));
    }

    AppSettings::shared().setShowTooltips(false);
    // The board is told about the changed setting explicitly. The pointer then leaves the control
    // and returns, so the tooltip is tested on a fresh hover.
    board.tooltipsSettingChanged();
    moveToFirst();
    if (const std::optional<QRectF> control = zoomControl()) {
        moveTo(control->center());
        context.check([&] { return !hasTip(); }, QStringLiteral("tooltip setting can disable tips"));
    }
    AppSettings::shared().setShowTooltips(true);
    board.tooltipsSettingChanged();
    moveToFirst();
    if (const std::optional<QRectF> control = zoomControl()) {
        moveTo(control->center());
        context.check(hasTip, QStringLiteral("hovered controls show tooltips"));
    }
}

} // namespace mosaro::InteractionGroups
