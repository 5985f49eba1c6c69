/*
 * Checks the view state Focus keeps for each image (zoom, rotation, pan and flip), how switching,
 * deleting, undoing and resetting treat it, and where panning stops. Values are written to the
 * item or produced by simulated input, then read back from the same item. focusState ends with the
 * current image rotated by 0.5 and flipped, and the first check of focusZoomAndPan expects exactly
 * that, so focusState has to run first and leave its values in place.
 */
#include "interaction_checks/InteractionContext.h"

#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "focus/FocusView.h"
#include "shell/BoardController.h"
#include "stores/GestureStore.h"

#include <cmath>

namespace mosaro::InteractionGroups {

namespace {

constexpr int boardMode = 1;
constexpr int focusMode = 2;
// The width of picture that must remain inside the image area when it is panned as far as the
// limit allows.
constexpr double visibleStrip = 48;
const QPointF focusPoint{500, 300};

// A NaN on either side makes the comparison false and so counts as not near.
bool near(double a, double b, double tolerance = 0.001)
{
    return std::abs(a - b) < tolerance;
}

} // namespace

void focusState(InteractionContext& context)
{
    BoardController& controller = context.controller;
    FocusView& focus = *controller.focusView();
    const auto scene = [&]() -> Scene& { return context.scene(); };

    controller.setMode(focusMode);
    const std::vector<BoardItemPtr> listed = focus.images();
    // Two images are needed: one shown in Focus and a different one to select on the board.
    if (listed.size() >= 2) {
        const ItemID target = listed[1]->id();
        focus.select(target);
        controller.setMode(boardMode);
        for (const BoardItemPtr& item : scene().items) {
            // The target itself is ruled out, because selecting it could not show whether Focus
            // follows the board selection.
            if (item->kind() == ItemKind::image && item->id() != target) {
                scene().selection = ItemIDSet{item->id()};
                controller.selectionDidChange();
                break;
            }
        }
        controller.setMode(focusMode);
        context.check([&] { return focus.currentID() == target; },
            QStringLiteral("board selection does not change Focus image"));
    }
    context.check([&] { return !focus.isHidden() && controller.board()->isHidden(); },
        QStringLiteral("Focus shows Focus"));

    BoardItemPtr current = focus.currentItem();
    if (!current) {
        context.end(QStringLiteral("Focus has no current item"));
        return;
    }
    context.state.focusCurrentID = current->id();
    context.check([&] { return focus.images().size() == 3; }, QStringLiteral("Focus uses board images"));

    // All four values differ from their defaults, so the checks can tell both a leak into the
    // other image and a loss when switching back.
    current->setFocusZoom(2);
    current->setFocusRotation(0.5);
    current->setFocusPan(QPointF(25, 15));
    current->setFocusFlipX(true);
    BoardItemPtr other;
    for (const BoardItemPtr& image : focus.images()) {
        if (image->id() != current->id()) {
            other = image;
            break;
        }
    }
    // The checks on leaking and deletion need a second image, so the group ends without one.
    if (!other) {
        context.end(QStringLiteral("first image lost"));
        return;
    }
    // Kept apart from the pointer because this item is deleted below, and both the deletion and
    // the undo are checked by looking the id up in the scene.
    const ItemID otherID = other->id();
    focus.select(otherID);
    context.check(
        [&] { return !other->focusFlipX(); }, QStringLiteral("flipping one image does not flip others"));
    context.check([&] { return near(other->focusZoom(), 1) && near(other->focusRotation(), 0); },
        QStringLiteral("zoom and rotation do not leak to another image"));
    focus.select(current->id());
    context.check(
        [&] {
            return near(current->focusZoom(), 2) && near(current->focusRotation(), 0.5)
                && near(current->focusPan().x(), 25) && current->focusFlipX();
        },
        QStringLiteral("Focus restores per-image view state"));

    // Counts scene items, but the undo check compares it with the number of Focus images as well,
    // so the board must hold nothing but images here.
    const size_t n = scene().items.size();
    focus.select(otherID);
    context.input.key(Qt::Key_Backspace, QString(), &focus);
    context.check([&] { return scene().items.size() == n - 1 && !scene().item(otherID); },
        QStringLiteral("Focus Delete key removes the displayed image"));
    context.check([&] { return focus.currentID().has_value(); },
        QStringLiteral("Focus Delete keeps another image displayed"));
    controller.execute(QStringLiteral("undo"));
    context.check([&] { return scene().item(otherID) && focus.images().size() == n; },
        QStringLiteral("Focus Delete is undoable"));

    // Found again by id after the undo, so that the values written below go to the object the
    // scene holds now. If the id is not found, the earlier pointer is kept.
    for (const BoardItemPtr& image : focus.images())
        if (image->id() == current->id())
            current = image;
    focus.select(current->id());
    // These are the board's own values for the item, separate from the focus ones. They are read
    // before the reset so that the check can show they were left alone.
    const double contentZoom = current->contentZoom();
    const double rotation = current->rotation();
    const bool flipX = current->flipX();
    focus.resetCurrentImage();
    context.check(
        [&] {
            return near(current->focusZoom(), 1) && near(current->focusRotation(), 0)
                && current->focusPan() == QPointF(0, 0) && !current->focusFlipX();
        },
        QStringLiteral("Focus resets the image view"));
    context.check(
        [&] {
            return near(current->contentZoom(), contentZoom) && near(current->rotation(), rotation)
                && current->flipX() == flipX;
        },
        QStringLiteral("Focus reset leaves board image state unchanged"));
    // May be null. The two menu checks test it before using it, so a missing item shows up as a
    // failed check.
    const MenuItemPtr resetItem = context.state.resetImageItem;
    context.check(
        [&] { return !focus.resetImageEnabledForTesting() && focus.resetImageAlphaForTesting() < 0.5; },
        QStringLiteral("Focus reset icon dims with no image changes"));
    context.check([&] { return resetItem && !controller.validateMenuItem(*resetItem); },
        QStringLiteral("Focus Reset Image menu dims with no image changes"));
    current->setFocusZoom(2);
    current->setFocusPan(QPointF(10, 10));
    current->setFocusRotation(0.5);
    current->setFocusFlipX(true);
    // The setters changed the item directly, so the view is refreshed before its reset icon is
    // read.
    focus.refreshFromScene();
    context.check(
        [&] { return focus.resetImageEnabledForTesting() && focus.resetImageAlphaForTesting() > 0.9; },
        QStringLiteral("Focus reset icon enables after an image change"));
    context.check([&] { return resetItem && controller.validateMenuItem(*resetItem); },
        QStringLiteral("Focus Reset Image menu enables after an image change"));
}

void focusZoomAndPan(InteractionContext& context)
{
    BoardController& controller = context.controller;
    FocusView& focus = *controller.focusView();
    BoardItemPtr current = focus.currentItem();
    if (!current) {
        context.end(QStringLiteral("Focus has no current item"));
        return;
    }

    // Press and release both carry a count of 2, the double-click. It must bring zoom and pan back
    // to the fitted view while keeping the rotation and flip that focusState left.
    context.input.focusMouse(UITestInput::Mouse::leftDown, focusPoint, 2);
    context.input.focusMouse(UITestInput::Mouse::leftUp, focusPoint, 2);
    context.check(
        [&] {
            return near(current->focusZoom(), 1) && current->focusPan() == QPointF(0, 0)
                && near(current->focusRotation(), 0.5) && current->focusFlipX();
        },
        QStringLiteral("Focus double-click fits without resetting rotation/flip"));

    current->setFocusZoom(2);
    current->setFocusRotation(0.5);
    // Cleared first, so the clean-document checks after the zoom and the drag judge these steps
    // and not earlier edits.
    controller.document().setDirty(false);
    const double z0 = current->focusZoom();
    focus.zoomForTesting(1.2, focusPoint);
    // A NaN zoom is no zoom: it must be a finite step in.
    context.check([&] { return std::isfinite(current->focusZoom()) && current->focusZoom() > z0; },
        QStringLiteral("Focus wheel zooms"));
    context.check([&] { return !controller.document().isDirty(); },
        QStringLiteral("Focus zoom does not mark the document edited"));

    // Saved because the test binds the zoom gesture to Q; it is written back once press and
    // release have been checked.
    const std::optional<QString> zoomBinding = GestureStore::effectiveBinding(QStringLiteral("gestureZoom"));
    GestureStore::setBinding(QStringLiteral("q"), QStringLiteral("gestureZoom"));
    context.input.key(Qt::Key_Q, QStringLiteral("q"), &focus);
    context.check([&] { return focus.gestureHeldForTesting(QStringLiteral("gestureZoom")); },
        QStringLiteral("Focus uses the custom zoom drag gesture key"));
    context.input.keyUp(Qt::Key_Q, QStringLiteral("q"), &focus);
    context.check([&] { return !focus.gestureHeldForTesting(QStringLiteral("gestureZoom")); },
        QStringLiteral("Focus releases the custom zoom drag gesture key"));
    GestureStore::setBinding(zoomBinding, QStringLiteral("gestureZoom"));

    const QPointF p0 = current->focusPan();
    // A drag of 30 to the right and 20 down. Only the horizontal direction is compared with p0, so
    // the check does not depend on the exact distance panned.
    context.input.focusMouse(UITestInput::Mouse::leftDown, focusPoint);
    context.input.focusMouse(UITestInput::Mouse::leftDragged, focusPoint + QPointF(30, 20));
    context.input.focusMouse(UITestInput::Mouse::leftUp, focusPoint + QPointF(30, 20));
    context.check(
        [&] {
            // The picture follows the pointer to the right; a NaN pan is no pan.
            const QPointF pan = current->focusPan();
            return std::isfinite(pan.x()) && std::isfinite(pan.y()) && pan.x() > p0.x();
        },
        QStringLiteral("Focus drag pans"));
    context.check([&] { return !controller.document().isDirty(); },
        QStringLiteral("Focus pan does not mark the document edited"));

    // Read after the drag and restored at the end, since the limit checks below overwrite all
    // three with extreme values.
    const double zoom = current->focusZoom();
    const QPointF pan = current->focusPan();
    const double rotation = current->focusRotation();
    const QRectF area = focus.imageAreaForTesting();
    // The extents below are measured on the picture Focus draws.
    context.settleDecodes();

    current->setFocusRotation(0);
    current->setFocusZoom(1);
    // Set far out on purpose, so that the position found afterwards is the one the clamp chose.
    current->setFocusPan(QPointF(1000, 1000));
    focus.clampPanForTesting();
    QSizeF extent = focus.drawnImageExtentForTesting();
    context.check(
        [&] { return area.width() > extent.width(); }, QStringLiteral("test image fits inside the viewer"));
    context.check(
        [&] {
            // With an area 800 wide and a picture 600 wide the limit is 400 + 300 - 48 = 652. The
            // picture's left edge is then 652 - 300 = 352 from the centre, which is 48 short of
            // the area's edge at 400.
            return near(current->focusPan().x(), area.width() / 2 + extent.width() / 2 - visibleStrip, 0.5);
        },
        QStringLiteral("a smaller image can pan out but keeps a visible strip"));

    current->setFocusZoom(0.1);
    current->setFocusPan(QPointF(1000, 1000));
    focus.clampPanForTesting();
    extent = focus.drawnImageExtentForTesting();
    // Here the far edge of the picture must stay within the area. For an area 800 wide and a
    // picture 60 wide the pan may reach 400 - 30 = 370, with 0.5 allowed for rounding; the strip
    // rule alone would permit 400 + 30 - 48 = 382.
    context.check(
        [&] {
            const QPointF now = current->focusPan();
            return std::abs(now.x() + extent.width() / 2) <= area.width() / 2 + 0.5
                && std::abs(now.y() + extent.height() / 2) <= area.height() / 2 + 0.5;
        },
        QStringLiteral("a tiny image stays fully inside the viewer"));

    current->setFocusZoom(zoom);
    current->setFocusPan(QPointF(100000, 100000));
    focus.clampPanForTesting();
    // Only a coarse bound is asked for here, three times the area in each direction; the exact
    // limit is checked at zoom 8 below.
    context.check(
        [&] {
            const QPointF now = current->focusPan();
            return std::abs(now.x()) < 3 * area.width() && std::abs(now.y()) < 3 * area.height();
        },
        QStringLiteral("Focus caps panning so the image stays in view"));

    current->setFocusRotation(0);
    current->setFocusZoom(8);
    current->setFocusPan(QPointF(1000000, 1000000));
    // No explicit clamp is called in this step, so the layout has to pull the pan back to the
    // limit by itself.
    focus.layout();
    QSizeF limits = focus.panLimitsForTesting();
    context.check(
        [&] {
            const QPointF now = current->focusPan();
            return near(now.x(), limits.width(), 0.5) && near(now.y(), limits.height(), 0.5);
        },
        QStringLiteral("layout reapplies the Focus pan limit"));
    // Pushed out again because the layout has already brought the pan within the limit; this time
    // the clamp itself is tested. The limits and the extent are then read anew for zoom 8.
    current->setFocusPan(QPointF(1000000, 1000000));
    focus.clampPanForTesting();
    limits = focus.panLimitsForTesting();
    extent = focus.drawnImageExtentForTesting();
    context.check([&] { return near(current->focusPan().x(), limits.width(), 0.5); },
        QStringLiteral("Focus stops panning at the image edge limit"));
    // The right-hand side is the pan at which the picture still just covers the area. For an
    // extent of 4800 and an area of 800 that is 2400 - 400 = 2000, while the strip rule in the
    // next check allows 400 + 2400 - 48 = 2752.
    context.check([&] { return limits.width() > extent.width() / 2 - area.width() / 2; },
        QStringLiteral("zoomed image can pan past covering the viewer"));
    context.check(
        [&] { return near(limits.width(), area.width() / 2 + extent.width() / 2 - visibleStrip, 0.5); },
        QStringLiteral("zoomed image keeps a visible strip inside the viewer"));

    // Puts back the view from before the limit checks, so the extreme pan and zoom do not reach
    // whatever runs next.
    current->setFocusZoom(zoom);
    current->setFocusPan(pan);
    current->setFocusRotation(rotation);
}

} // namespace mosaro::InteractionGroups
