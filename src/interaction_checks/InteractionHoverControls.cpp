/*
 * Works the controls drawn over the first picture with pointer events, then checks how the camera
 * frames that picture. For zoom, reset, rotate and flip, hoverControls hovers the picture, looks
 * up the control's rectangle, displaces the Focus view and uses the control, then checks the board
 * value and the Focus value. These steps share one picture and one camera, so a step starts from
 * what the one before left behind. The later steps shrink the camera zoom, cover the picture and
 * enlarge it. focusInBoard compares the camera zoom with a fit it computes itself.
 */
#include "interaction_checks/InteractionContext.h"

#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "selfcheck/UITestLookups.h"
#include "shell/BoardController.h"

#include <cmath>
#include <numbers>

namespace mosaro::InteractionGroups {

namespace {

// The bound is exclusive: with tolerance 0.001, 1.0005 is near 1 but 1.002 is not.
bool near(double a, double b, double tolerance)
{
    return std::abs(a - b) < tolerance;
}

// Identity means zoom 1, no pan, no rotation and no flip. The angle is not wrapped, so a full turn
// would not count as zero.
bool focusAtIdentity(const BoardItem& item)
{
    return near(item.focusZoom(), 1, 0.001) && item.focusPan() == QPointF(0, 0)
        && std::abs(item.focusRotation()) < 0.001 && !item.focusFlipX();
}

// Camera scale for the small-picture steps: a picture 400 board units wide covers 60 points on
// screen.
constexpr double smallZoom = 0.15;

} // namespace

void hoverControls(InteractionContext& context)
{
    BoardView& board = context.board();
    const auto scene = [&]() -> Scene& { return context.scene(); };
    // The first image's ID must already be in the shared state, as the optional is read without a
    // test.
    const ItemID firstID = *context.state.firstImageID;
    // Held for the whole group. That works because no undo is run here; undo would put a different
    // object into the scene.
    BoardItemPtr first = context.firstImage();
    const auto centre = [&] { return board.viewPoint(first->center()); };
    const auto hoverCentre = [&] { context.input.mouse(UITestInput::Mouse::moved, centre()); };
    // The result is empty when the control is not laid out, so callers test it before use. The
    // small-picture checks rely on that emptiness to show that a control is hidden.
    const auto rect = [&](ItemControl control) { return board.controlRectForTesting(control, *first); };
    // Each board edit below must bring the Focus view of the picture back to where it starts; it
    // is put elsewhere first, so that a check of it can fail.
    const auto moveFocusView = [&] {
        first->setFocusZoom(2.5);
        first->setFocusPan(QPointF(30, -20));
        first->setFocusRotation(0.5);
        first->setFocusFlipX(true);
    };

    hoverCentre();
    if (const auto zoom = rect(ItemControl::zoom)) {
        moveFocusView();
        context.drag(zoom->center(), zoom->center() + QPointF(90, 0));
        context.check(
            [&] { return first->contentZoom() > 1.2; }, QStringLiteral("zoom control drag zooms in"));
        context.check([&] { return near(first->focusZoom(), 1, 0.001); },
            QStringLiteral("board zoom refreshes the Focus image"));
    } else {
        context.fail(QStringLiteral("hover controls not laid out"));
    }
    // The last drag left the pointer 90 points to the right of the control, so it goes back over
    // the picture before the next lookup.
    hoverCentre();
    if (const auto zoom = rect(ItemControl::zoom)) {
        moveFocusView();
        // Starts from the enlarged content, so the drag is longer: it has to cancel the first gain
        // and then go below 1.
        context.drag(zoom->center(), zoom->center() - QPointF(260, 0));
        context.check([&] { return first->contentZoom() < 0.9; },
            QStringLiteral("zoom control drag zooms below frame size"));
        context.check([&] { return near(first->focusZoom(), 1, 0.001); },
            QStringLiteral("board zoom-out refreshes the Focus image"));
    }
    hoverCentre();
    if (const auto reset = rect(ItemControl::resetImage)) {
        // The zoom-out left the content below 0.9, which gives the reset something to undo. This
        // is also the step that compares the Focus zoom, pan, rotation and flip together.
        moveFocusView();
        context.click(reset->center());
        context.check(
            [&] {
                return near(first->contentZoom(), 1, 0.001) && first->contentOffset() == QPointF(0, 0)
                    && std::abs(first->rotation()) < 0.001 && !first->flipX();
            },
            QStringLiteral("reset image restores content"));
        context.check(
            [&] { return focusAtIdentity(*first); }, QStringLiteral("board reset mirrors to Focus"));
    }
    hoverCentre();
    if (const auto rotate = rect(ItemControl::rotate)) {
        moveFocusView();
        context.click(rotate->center());
        // Reset left the rotation at 0, so one click must give π/4, about 0.785 radians. The
        // tolerance of 0.02 is a little over one degree.
        context.check([&] { return near(first->rotation(), std::numbers::pi / 4, 0.02); },
            QStringLiteral("rotate control click = 45° right"));
        context.check([&] { return std::abs(first->focusRotation()) < 0.001; },
            QStringLiteral("board rotation refreshes the Focus image"));
        hoverCentre();
        // Looked up again after the turn, so the click does not depend on the control having
        // stayed in place.
        if (const auto again = rect(ItemControl::rotate)) {
            moveFocusView();
            // Sent as separate down and up events to carry the Shift modifier. The turn goes the
            // other way, from 0.785 back to 0.
            context.input.mouse(UITestInput::Mouse::leftDown, again->center(), 1, Qt::ShiftModifier);
            context.input.mouse(UITestInput::Mouse::leftUp, again->center(), 1, Qt::ShiftModifier);
            context.check([&] { return std::abs(first->rotation()) < 0.02; },
                QStringLiteral("shift-click rotate = 45° left"));
            context.check([&] { return std::abs(first->focusRotation()) < 0.001; },
                QStringLiteral("board rotation reset refreshes the Focus image"));
        }
    }
    hoverCentre();
    if (const auto flip = rect(ItemControl::flip)) {
        moveFocusView();
        context.click(flip->center());
        context.check([&] { return first->flipX(); }, QStringLiteral("hover flip mirrors image"));
        context.check(
            [&] { return !first->focusFlipX(); }, QStringLiteral("board flip refreshes the Focus image"));
        // Content at twice the frame size leaves room to pan, and a zero offset makes the sign of
        // the result meaningful.
        first->setContentZoom(2);
        first->setContentOffset(QPointF(0, 0));
        const QPointF p = centre();
        context.input.mouse(UITestInput::Mouse::leftDown, p, 1, Qt::AltModifier);
        context.input.mouse(UITestInput::Mouse::leftDragged, p + QPointF(40, 0), 1, Qt::AltModifier);
        context.input.mouse(UITestInput::Mouse::leftUp, p + QPointF(40, 0), 1, Qt::AltModifier);
        // The offset runs against the pointer when the picture is mirrored: dragging 40 points
        // right must make x negative. A positive x would mean the picture slid left.
        context.check([&] { return first->contentOffset().x() < -1; },
            QStringLiteral("flipped image pans in the pointer direction"));
        first->setContentOffset(QPointF(0, 0));
    }

    // Small images, covered images and high zoom.
    first->setRotation(0);
    // Clears what the rotate and flip steps left, so the checks that follow see a plain picture.
    first->setFlipX(false);
    first->setContentZoom(1);
    first->setContentOffset(QPointF(0, 0));
    // Kept so the normal scale can return once the small-picture steps are done.
    const double zoomA = scene().camera.zoom;
    scene().camera.center = first->center();
    scene().camera.zoom = smallZoom;
    hoverCentre();
    const QRectF imageRect = board.viewRect(first->bounds());
    const QRectF barRect = board.controlBarRectForTesting(*first);
    context.check([&] { return !barRect.intersects(imageRect); },
        QStringLiteral("small image controls stay outside the image"));
    context.check([&] { return board.bounds().contains(barRect); },
        QStringLiteral("small image controls stay in the viewport"));

    const QPointF c1 = first->center();
    const QPointF p = centre();
    // At zoom 0.15, 18 points on screen are 120 board units, so a drag that reaches the picture
    // passes the one-unit threshold easily.
    context.drag(p, p + QPointF(18, 0));
    context.check([&] { return first->center().x() > c1.x() + 1; },
        QStringLiteral("small image stays draggable under the hover controls"));
    context.check([&] { return !rect(ItemControl::move); },
        QStringLiteral("pan control hides when the image is too small on screen"));
    // At content zoom 2 the picture could be panned, so a missing pan control must come from its
    // small size on screen.
    first->setContentZoom(2);
    hoverCentre();
    context.check([&] { return !rect(ItemControl::move); },
        QStringLiteral("pan control hides on a zoomed-out image even when pannable"));
    first->setContentZoom(1);
    first->setContentOffset(QPointF(0, 0));
    // Takes back the test drag, so the picture is again at the camera centre.
    first->setCenter(c1);
    hoverCentre();
    if (const auto flip = rect(ItemControl::flip)) {
        const bool f0 = first->flipX();
        // The control lies outside the picture here. Moving onto it first checks that the controls
        // survive the pointer leaving the picture.
        context.input.mouse(UITestInput::Mouse::moved, flip->center());
        context.click(flip->center());
        context.check([&] { return first->flipX() != f0; },
            QStringLiteral("outside controls stay clickable on small images"));
        first->setFlipX(f0);
    }
    scene().camera.zoom = zoomA;
    scene().camera.center = first->center();
    hoverCentre();

    if (const BoardItemPtr other = UITestLookups::firstItemOutside(scene().items, {firstID})) {
        const QSizeF otherSize = other->size();
        const QPointF otherCentre = other->center();
        const double zoomB = scene().camera.zoom;
        scene().camera.zoom = smallZoom;
        scene().camera.center = first->center();
        // At zoom 0.15 this spans 750 points, centred on the first picture and then raised above
        // it. The pointer over the control bar is therefore also over the cover.
        other->setSize(QSizeF(5000, 5000));
        other->setCenter(first->center());
        scene().bringToFront({other->id()});
        hoverCentre();
        context.input.mouse(UITestInput::Mouse::moved, board.controlBarRectForTesting(*first).center());
        context.check([&] { return board.hoveredItemIDForTesting() == firstID; },
            QStringLiteral("selected image controls override the covered image on hover"));
        other->setSize(otherSize);
        other->setCenter(otherCentre);
        // The cover's size and place are restored exactly, but the stacking is not: the first
        // picture ends in front.
        scene().bringToFront({firstID});
        scene().camera.zoom = zoomB;
        scene().camera.center = first->center();
        hoverCentre();
    }

    // Enlarges the picture eightfold to see that its pan control is kept inside the view. The
    // camera stays at this zoom when the group ends.
    scene().camera.zoom = 8;
    scene().camera.center = first->center();
    if (const auto move = rect(ItemControl::move))
        context.check([&] { return board.bounds().contains(*move); },
            QStringLiteral("zoomed image controls stay in viewport"));
}

// Sets a known zoom before the first two focus calls, so a call that did nothing would fail its
// check.
void focusInBoard(InteractionContext& context)
{
    BoardController& controller = context.controller;
    BoardView& board = context.board();
    const auto scene = [&]() -> Scene& { return context.scene(); };
    const BoardItemPtr first = context.firstImage();

    scene().camera.zoom = 1;
    controller.focus(first);
    // The fit allows 8 board units on every side. A 400 by 300 picture grows to 416 by 316; in a
    // 1000 by 700 canvas the ratios are 2.40 and 2.22, and the smaller one keeps both sides
    // visible.
    const QRectF grown = first->bounds().adjusted(-8, -8, 8, 8);
    const QRectF canvas = board.bounds();
    const double fit = std::min(canvas.width() / grown.width(), canvas.height() / grown.height());
    context.check([&] { return near(scene().camera.zoom, fit, 0.001); },
        QStringLiteral("double-click focus fits image"));
    scene().camera.zoom = 0.5;
    controller.focusInBoard(first);
    context.check([&] { return near(scene().camera.zoom, fit, 0.001); },
        QStringLiteral("Show in Board focuses the image"));
    // The zoom is left alone before this call, which would expose a command that toggles back on
    // its second use.
    controller.focusInBoard(first);
    context.check([&] { return near(scene().camera.zoom, fit, 0.001); },
        QStringLiteral("repeated Show in Board stays focused"));

    scene().selection = ItemIDSet{first->id()};
    // At this scale a 400-unit picture is 8 points wide, too small to carry handles. Returning to
    // 1 must bring them back for the same selection.
    scene().camera.zoom = 0.02;
    context.check([&] { return !board.selectionGizmoVisibleForTesting(); },
        QStringLiteral("tiny selected images hide the transform gizmo"));
    context.check([&] { return !board.greenHandlePointForTesting(); },
        QStringLiteral("tiny selected images hide the green resize handle"));
    scene().camera.zoom = 1;
    context.check([&] { return board.selectionGizmoVisibleForTesting(); },
        QStringLiteral("normal-sized selected images show the transform gizmo"));
    context.check([&] { return board.greenHandlePointForTesting().has_value(); },
        QStringLiteral("normal-sized selected images show the green resize handle"));
}

} // namespace mosaro::InteractionGroups
