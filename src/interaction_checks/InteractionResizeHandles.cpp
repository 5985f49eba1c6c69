/*
 * Drags resize handles with simulated mouse input, first on one image and then on two together,
 * and checks the widths, aspect ratios and content views that result. Single-image cases set their
 * own rotation or starting ratio, and all but the last drag are undone so that sizes do not build
 * up. As undo replaces items, the undo helper also refreshes the pointer that the measuring
 * lambdas share, and the group stops when the image is gone. The closing cases try the keep-ratio
 * setting on and off, with and without Shift, and leave it off.
 */
#include "interaction_checks/InteractionContext.h"

#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "canvas/SelectionFrame.h"
#include "shell/BoardController.h"
#include "stores/AppSettings.h"

#include <QLineF>
#include <cmath>

namespace mosaro::InteractionGroups {

namespace {

// The largest difference in width over height that still counts as the same shape. The free-resize
// checks use it the other way round and need a larger difference.
constexpr double aspectTolerance = 0.05;

// The height is the divisor, so the item must not have a height of zero.
double aspect(const BoardItem& item)
{
    return item.size().width() / item.size().height();
}

} // namespace

void resizeHandles(InteractionContext& context)
{
    BoardController& controller = context.controller;
    BoardView& board = context.board();
    const auto scene = [&]() -> Scene& { return context.scene(); };
    // The id must already be in the shared state, as the optional is read without a test.
    const ItemID firstID = *context.state.firstImageID;
    BoardItemPtr first = context.firstImage();
    // Undo puts fresh copies into the scene; without the first image nothing further can run.
    const auto undo = [&] {
        controller.execute(QStringLiteral("undo"));
        // The lambdas and checks capture this pointer by reference, so assigning it here makes
        // them measure the new object instead of the one undo replaced.
        first = context.firstImage();
        if (!first)
            context.end(QStringLiteral("first image lost"));
        return first != nullptr;
    };
    const auto viewRect = [&] { return board.viewRect(first->bounds()); };
    // The modifiers go with the press, the move and the release, so Shift counts as held
    // throughout. A single move event jumps straight to the end point.
    const auto dragWith = [&](QPointF from, QPointF to, Qt::KeyboardModifiers modifiers) {
        context.input.mouse(UITestInput::Mouse::leftDown, from, 1, modifiers);
        context.input.mouse(UITestInput::Mouse::leftDragged, to, 1, modifiers);
        context.input.mouse(UITestInput::Mouse::leftUp, to, 1, modifiers);
    };

    // With zoom, offset and rotation at their neutral values, the handle points can be taken
    // straight from the item's bounds.
    first->setContentZoom(1);
    first->setContentOffset(QPointF(0, 0));
    scene().selection = ItemIDSet{firstID};
    first->setCardRotation(0);

    double width = first->size().width();
    QRectF r = viewRect();
    const QPointF rightMiddle(r.right(), r.center().y());
    // The pull is 80 view units and the check asks for more than 10 board units. At zoom 2 the
    // pull is worth 40 board units, so the check leaves room for the camera.
    context.drag(rightMiddle, rightMiddle - QPointF(80, 0));
    context.check([&] { return first->size().width() < width - 10; },
        QStringLiteral("right midpoint handle can shrink"));
    if (!undo())
        return;
    // The undo may have put a fresh copy in the scene, so rotation and selection are set again.
    // Once rotated, the image's handles no longer lie on its upright bounds, so the points come
    // from the selection frame.
    first->setCardRotation(0.55);
    scene().selection = ItemIDSet{firstID};
    if (const auto frame = board.selectionFrame()) {
        // Frame coordinates start at the centre, with x along the image's own width. For a width
        // of 400 the drag runs from +200, the right midpoint, to -100, which pulls inwards along
        // the rotated axis.
        const QPointF p1 = board.viewPoint(frame->toBoard(QPointF(0.5 * frame->size.width(), 0)));
        const QPointF p2 = board.viewPoint(frame->toBoard(QPointF(-0.25 * frame->size.width(), 0)));
        width = first->size().width();
        context.drag(p1, p2);
        context.check([&] { return first->size().width() < width - 10; },
            QStringLiteral("rotated midpoint handle can shrink"));
    }
    if (!undo())
        return;
    first->setCardRotation(0);
    scene().selection = ItemIDSet{firstID};

    width = first->size().width();
    r = viewRect();
    // The check is relative to the starting width: an image 400 wide has to grow past 420.
    context.drag(r.bottomRight(), r.bottomRight() + QPointF(50, 40));
    context.check(
        [&] { return first->size().width() > 1.05 * width; }, QStringLiteral("green handle resizes image"));
    if (!undo())
        return;

    // Takes the first two items in scene order, which need not include the first image. With fewer
    // than two items the whole group case is skipped.
    if (scene().items.size() > 1) {
        const ItemID a = scene().items[0]->id();
        const ItemID b = scene().items[1]->id();
        scene().selection = ItemIDSet{a, b};
        const auto green = board.greenHandlePointForTesting();
        const auto frame = board.selectionFrame();
        if (green && frame) {
            context.check(
                [&] {
                    // Half the width and half the height from the centre is the frame's corner.
                    // The handle must lie within one view unit of it.
                    const QPointF corner = board.viewPoint(
                        frame->toBoard(QPointF(0.5 * frame->size.width(), 0.5 * frame->size.height())));
                    return QLineF(*green, corner).length() < 1;
                },
                QStringLiteral("multi-selection draws one green handle at the group corner"));
            const double widthA = scene().item(a)->size().width();
            const double widthB = scene().item(b)->size().width();
            context.drag(*green, *green + QPointF(70, 50));
            context.check(
                [&] {
                    return scene().item(a)->size().width() > 1.05 * widthA
                        && scene().item(b)->size().width() > 1.05 * widthB;
                },
                QStringLiteral("group green handle scales every selected image"));
            // Stays inside the branch because there is a resize to take back only when the handle
            // was found and dragged.
            controller.execute(QStringLiteral("undo"));
        }
        // Fetched after the undo, because pointers taken before it could refer to replaced items.
        // Both are then used across the double-click.
        const BoardItemPtr itemA = scene().item(a);
        const BoardItemPtr itemB = scene().item(b);
        if (!itemA || !itemB) {
            context.end(QStringLiteral("first image lost"));
            return;
        }
        // Zoom 2 and opposite offsets give each image something a reset has to change, so an image
        // that was left out would fail.
        itemA->setContentZoom(2);
        itemB->setContentZoom(2);
        itemA->setContentOffset(QPointF(20, 10));
        itemB->setContentOffset(QPointF(-20, -10));
        scene().selection = ItemIDSet{a, b};
        if (const auto handle = board.greenHandlePointForTesting()) {
            // One press and one release carrying a click count of 2 act as the double-click; no
            // single click is sent before them.
            context.input.mouse(UITestInput::Mouse::leftDown, *handle, 2);
            context.input.mouse(UITestInput::Mouse::leftUp, *handle, 2);
            context.check(
                [&] {
                    return std::abs(itemA->contentZoom() - 1) < 0.001
                        && itemA->contentOffset() == QPointF(0, 0)
                        && std::abs(itemB->contentZoom() - 1) < 0.001
                        && itemB->contentOffset() == QPointF(0, 0);
                },
                QStringLiteral("double-clicking the group green handle resets every selected image"));
            context.check(
                [&] {
                    return std::abs(itemA->size().width() - itemA->imageSize().width()) < 0.5
                        && std::abs(itemB->size().width() - itemB->imageSize().width()) < 0.5;
                },
                QStringLiteral("group green reset restores original image sizes"));
        }
        scene().selection = ItemIDSet{firstID};
        // The undo in the group case bypassed the helper, so the pointer is refreshed here before
        // it is used again.
        first = context.firstImage();
    }

    first->setRotation(0);
    first->setContentZoom(1);
    first->setContentOffset(QPointF(0, 0));
    scene().selection = ItemIDSet{firstID};
    // Four cases follow: setting on keeps the ratio and Shift frees it; setting off frees the
    // ratio and Shift keeps it. The setting is shared by the application, so the value set last
    // remains after this group.
    AppSettings::shared().setKeepAspectRatio(true);

    const auto cornerDrag = [&](Qt::KeyboardModifiers modifiers) {
        const QRectF rect = viewRect();
        // The press lands one unit inside the corner, and the uneven pull is what tells the two
        // modes apart. If the corner follows the pointer at zoom 1, a 400 by 200 image becomes 471
        // by 226, and its ratio falls from 2 to about 2.08, beyond the tolerance.
        dragWith(rect.bottomRight() - QPointF(1, 1), rect.bottomRight() + QPointF(70, 25), modifiers);
    };
    // The checks read this variable by reference, so it has to be set before each drag.
    double ratio = aspect(*first);
    cornerDrag(Qt::NoModifier);
    context.check([&] { return std::abs(aspect(*first) - ratio) <= aspectTolerance; },
        QStringLiteral("keep-ratio setting preserves aspect"));
    if (!undo())
        return;
    ratio = aspect(*first);
    cornerDrag(Qt::ShiftModifier);
    context.check([&] { return std::abs(aspect(*first) - ratio) > aspectTolerance; },
        QStringLiteral("Shift inverts the keep-ratio setting"));
    if (!undo())
        return;
    AppSettings::shared().setKeepAspectRatio(false);
    ratio = aspect(*first);
    cornerDrag(Qt::NoModifier);
    context.check([&] { return std::abs(aspect(*first) - ratio) > aspectTolerance; },
        QStringLiteral("free resize is the default"));
    if (!undo())
        return;
    ratio = aspect(*first);
    cornerDrag(Qt::ShiftModifier);
    context.check([&] { return std::abs(aspect(*first) - ratio) <= aspectTolerance; },
        QStringLiteral("Shift locks the aspect ratio when the setting is off"));
}

} // namespace mosaro::InteractionGroups
