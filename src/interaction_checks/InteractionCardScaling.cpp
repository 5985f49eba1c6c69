/*
 * Drags the corner and rotation zones of a selected card and checks the resulting size and angle.
 * View points serve for pointer input and board points for geometry, so values are converted
 * between the two along the way. Each drag is undone before the next, and the selection bounds are
 * read again afterwards, because the angle check expects an unrotated card at the start. A group
 * without selection bounds ends early.
 */
#include "interaction_checks/InteractionContext.h"

#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "shell/BoardController.h"

#include <cmath>

namespace mosaro::InteractionGroups {

namespace {

// In radians, about 23 degrees. With the tolerance below, a resulting rotation between 0.32 and
// 0.48 is accepted.
constexpr double sweep = 0.4;
constexpr double rotationTolerance = 0.08;
constexpr double topZoneDistance = 26;
constexpr double probeDistance = 18;

// The board point reached by sweeping the given angle around the centre from a view point, at
// the radius of the rectangle's width.
QPointF swept(const BoardView& board, const QRectF& bounds, QPointF fromView)
{
    const QPointF centre = bounds.center();
    const QPointF from = board.boardPoint(fromView);
    // From a start straight above the centre at (0, -80) with a width of 100, the angle is -1.571
    // + 0.4 = -1.171 and the result about (38.9, -92.1). The distance from the centre may change,
    // since the sweep is defined by the angle alone.
    const double angle = std::atan2(from.y() - centre.y(), from.x() - centre.x()) + sweep;
    return QPointF(
        centre.x() + bounds.width() * std::cos(angle), centre.y() + bounds.width() * std::sin(angle));
}

} // namespace

void cardScaling(InteractionContext& context)
{
    BoardController& controller = context.controller;
    BoardView& board = context.board();
    const auto scene = [&]() -> Scene& { return context.scene(); };
    // Needs at least one item in the scene, as front() is undefined on an empty vector.
    const auto listFirst = [&] { return scene().items.front(); };

    scene().selection = ItemIDSet{listFirst()->id()};
    const auto bounds = scene().selectionBounds();
    if (!bounds) {
        context.end(QStringLiteral("no selection bounds"));
        return;
    }
    const QPointF corner = board.viewPoint(QPointF(bounds->right(), bounds->bottom()));
    const double startWidth = listFirst()->size().width();
    // Set away from 1 so that the reset caused by scaling can be observed.
    listFirst()->setFocusZoom(2);
    // Half the selection's board size is applied as view points, which equals half its on-screen
    // size at zoom 1. For a start width of 200 the check needs more than 280.
    context.drag(corner, corner + QPointF(0.5 * bounds->width(), 0.5 * bounds->height()));
    context.check([&] { return listFirst()->size().width() > startWidth * 1.4; },
        QStringLiteral("corner drag scales up"));
    context.check([&] { return std::abs(listFirst()->focusZoom() - 1) < 0.001; },
        QStringLiteral("card scaling resets the Focus overlay"));

    controller.execute(QStringLiteral("undo"));
    // The value was assigned directly above, outside any command, so it is put back by hand. The
    // selection then moves to the remembered first image, whose id must be set by now.
    listFirst()->setFocusZoom(1);
    scene().selection = ItemIDSet{*context.state.firstImageID};
    const auto rotateBounds = scene().selectionBounds();
    if (!rotateBounds) {
        context.end(QStringLiteral("no rotate bounds"));
        return;
    }
    const double zoom = scene().camera.zoom;
    const QRectF viewRect(board.viewPoint(rotateBounds->topLeft()), rotateBounds->size() * zoom);
    const QPointF topZone(viewRect.center().x(), viewRect.top() - topZoneDistance);
    const QPointF topTarget = board.viewPoint(swept(board, *rotateBounds, topZone));
    context.drag(topZone, topTarget);
    // Compares the absolute rotation with the sweep, not the change. A card lost from the scene
    // yields null and fails the check.
    const auto turnedBySweep = [&] {
        const BoardItemPtr first = context.firstImage();
        return first && std::abs(first->cardRotation() - sweep) < rotationTolerance;
    };
    context.check(turnedBySweep, QStringLiteral("rotation handle rotates whole card"));
    controller.execute(QStringLiteral("undo"));

    const auto cornerBounds = scene().selectionBounds();
    if (!cornerBounds) {
        context.end(QStringLiteral("no corner rotate bounds"));
        return;
    }
    const QRectF& b3 = *cornerBounds;
    // Keeps the probes 18 view points out at any zoom: at zoom 0.5 this is 36 board units.
    const double d = probeDistance / scene().camera.zoom;
    const std::array<QPointF, 4> cornerProbes{
        board.viewPoint(QPointF(b3.left() - d, b3.top() - d)),
        board.viewPoint(QPointF(b3.right() + d, b3.top() - d)),
        board.viewPoint(QPointF(b3.left() - d, b3.bottom() + d)),
        board.viewPoint(QPointF(b3.right() + d, b3.bottom() + d)),
    };
    context.check([&] { return board.rotationHandlePointsForTesting().size() == 6; },
        QStringLiteral("rotation zones cover four corners and both edge centers"));
    context.check(
        [&] {
            return std::all_of(cornerProbes.begin(), cornerProbes.end(),
                [&](QPointF probe) { return board.rotationHitForTesting(probe); });
        },
        QStringLiteral("corner rotation zones accept the pointer"));
    // These lie as far out as the corner probes but at mid-height, where rotation must not
    // respond.
    const QPointF leftSide = board.viewPoint(QPointF(b3.left() - d, b3.center().y()));
    const QPointF rightSide = board.viewPoint(QPointF(b3.right() + d, b3.center().y()));
    context.check(
        [&] { return !board.rotationHitForTesting(leftSide) && !board.rotationHitForTesting(rightSide); },
        QStringLiteral("side centers stay resize-only"));

    // Index 3 is the bottom-right probe, so the order of the array matters here.
    const QPointF outerCorner = cornerProbes[3];
    context.drag(outerCorner, board.viewPoint(swept(board, b3, outerCorner)));
    context.check(turnedBySweep, QStringLiteral("corner rotation handle rotates whole card"));
    controller.execute(QStringLiteral("undo"));
}

} // namespace mosaro::InteractionGroups
