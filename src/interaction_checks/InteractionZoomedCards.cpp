/*
 * Checks how drags act on cards whose content is zoomed in. A plain drag moves the card, or the
 * whole selection, while an Option drag or a drag on the Move control shifts the picture inside a
 * frame that stays put. The steps run in order on the live scene and mostly share one image, so
 * they set the zoom, offset and selection they rely on and measure from a position read just
 * before the drag.
 */
#include "interaction_checks/InteractionContext.h"

#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "selfcheck/UITestLookups.h"
#include "shell/BoardController.h"

#include <cmath>

namespace mosaro::InteractionGroups {

namespace {

// The bound is exclusive: with tolerance 1.5, a move of 36.4 is near 35 and one of 36.5 is not. A
// NaN compares false, so it fails the check.
bool near(double a, double b, double tolerance)
{
    return std::abs(a - b) < tolerance;
}

} // namespace

void zoomedCards(InteractionContext& context)
{
    BoardController& controller = context.controller;
    BoardView& board = context.board();
    const auto scene = [&]() -> Scene& { return context.scene(); };
    // Needs the first image's id to be set before this group runs.
    const ItemID firstID = *context.state.firstImageID;
    BoardItemPtr first = context.firstImage();
    // Worked out from the item on each call, so it follows a card that has moved.
    const auto viewCentre = [&](const BoardItemPtr& item) { return board.viewPoint(item->center()); };
    // Option is held from press to release, with a single drag step straight to the end point.
    const auto optionDrag = [&](QPointF from, QPointF to) {
        context.input.mouse(UITestInput::Mouse::leftDown, from, 1, Qt::AltModifier);
        context.input.mouse(UITestInput::Mouse::leftDragged, to, 1, Qt::AltModifier);
        context.input.mouse(UITestInput::Mouse::leftUp, to, 1, Qt::AltModifier);
    };

    // At camera zoom 1 a distance dragged in the view can be compared directly with the distance
    // moved on the board.
    scene().camera.zoom = 1;
    first->setRotation(0);
    first->setFlipX(false);

    const BoardItemPtr bottom = scene().items.front();
    // With one item on the board both names mean the same card, and the selection below holds a
    // single id.
    const BoardItemPtr next = scene().items.size() > 1 ? scene().items[1] : bottom;
    // Zoom 2 gives the content room to pan, so a group drag that panned by mistake would show in
    // the offsets.
    for (const BoardItemPtr& card : {bottom, next}) {
        card->setContentZoom(2);
        card->setContentOffset(QPointF(0, 0));
    }
    scene().selection = ItemIDSet{bottom->id(), next->id()};
    const double bottomX = bottom->center().x();
    const double nextX = next->center().x();
    const QPointF bottomOffset = bottom->contentOffset();
    const QPointF nextOffset = next->contentOffset();
    const QPointF pressAt = viewCentre(bottom);
    context.press(pressAt);
    context.dragTo(pressAt + QPointF(35, 0));
    context.release(viewCentre(bottom) + QPointF(35, 0));
    context.check(
        [&] {
            return near(bottom->center().x() - bottomX, 35, 1.5) && near(next->center().x() - nextX, 35, 1.5);
        },
        QStringLiteral("dragging zoomed multi-selection moves the group"));
    context.check(
        [&] { return bottom->contentOffset() == bottomOffset && next->contentOffset() == nextOffset; },
        QStringLiteral("group drag does not pan image content"));

    // The item held from before the undo is not relied on: the image is looked up again, and if it
    // is gone the remaining checks are left out.
    controller.execute(QStringLiteral("undo"));
    first = context.firstImage();
    if (!first) {
        context.end(QStringLiteral("first image lost"));
        return;
    }
    first->setContentZoom(2);
    first->setContentOffset(QPointF(0, 0));
    first->setRotation(0);
    first->setFlipX(false);
    scene().selection = ItemIDSet{firstID};

    double startX = first->center().x();
    // Both points are computed before the first event, so the end stays 40 right and 24 down of
    // the press even if the card moves.
    optionDrag(viewCentre(first), viewCentre(first) + QPointF(40, 24));
    context.check([&] { return first->contentOffset().x() > 1 && first->contentOffset().y() > 1; },
        QStringLiteral("option-drag pans zoomed content"));
    context.check([&] { return near(first->center().x(), startX, 0.5); },
        QStringLiteral("content pan keeps the frame fixed"));
    context.check([&] { return first->focusPan() == QPointF(0, 0); },
        QStringLiteral("board content pan refreshes the Focus image"));

    first->setContentOffset(QPointF(0, 0));
    // Another card is selected first, so a selection wrongly passing to the dragged image would
    // show. A board without another item skips this check.
    if (const BoardItemPtr other = UITestLookups::firstItemOutside(scene().items, {firstID})) {
        scene().selection = ItemIDSet{other->id()};
        optionDrag(viewCentre(first), viewCentre(first) + QPointF(30, 20));
        context.check([&] { return scene().selection == ItemIDSet{other->id()}; },
            QStringLiteral("option-drag does not select the image"));
    }

    scene().selection = ItemIDSet{firstID};
    first->setContentOffset(QPointF(0, 0));
    startX = first->center().x();
    // Pressed away from the centre, because the Move control sits there and would pan the content
    // instead of moving the card.
    const QPointF p = viewCentre(first) + QPointF(26, 22);
    context.drag(p, p + QPointF(35, 20));
    context.check([&] { return near(first->center().x() - startX, 35, 1.5); },
        QStringLiteral("plain drag moves zoomed card"));
    context.check([&] { return first->contentOffset() == QPointF(0, 0); },
        QStringLiteral("card drag leaves content offset"));

    // Read after the previous drag, so it is the card's present place. The press point is 5 in
    // from the left edge and 70% down: a rectangle at (100, 50) with height 200 gives (105, 190).
    const QRectF r = board.viewRect(first->bounds());
    const QPointF border(r.left() + 5, r.top() + 0.7 * r.height());
    startX = first->center().x();
    context.drag(border, border + QPointF(25, 0));
    context.check([&] { return near(first->center().x() - startX, 25, 1.5); },
        QStringLiteral("frame border moves zoomed card"));

    first->setContentZoom(1);
    // The pointer is put over the card as in the later step that expects the control, so its
    // absence here comes from the zoom of 1.
    context.input.mouse(UITestInput::Mouse::moved, viewCentre(first));
    context.check([&] { return !board.controlRectForTesting(ItemControl::move, *first); },
        QStringLiteral("pan control hides when there is nothing to pan"));

    first->setContentZoom(2);
    first->setContentOffset(QPointF(0, 0));
    startX = first->center().x();
    context.input.mouse(UITestInput::Mouse::moved, viewCentre(first));
    const auto move = board.controlRectForTesting(ItemControl::move, *first);
    if (!move)
        return;
    context.drag(move->center(), move->center() + QPointF(30, 12));
    context.check(
        [&] {
            // A NaN offset is no pan: it must be a finite shift.
            const QPointF offset = first->contentOffset();
            // NaN differs from zero, so the inequality alone would let it pass.
            return std::isfinite(offset.x()) && std::isfinite(offset.y()) && offset != QPointF(0, 0);
        },
        QStringLiteral("Move control pans image content"));
    context.check([&] { return near(first->center().x(), startX, 1.5); },
        QStringLiteral("Move control keeps the card fixed"));
    context.check(
        [&] {
            // The control's rectangle dates from before the pan, while this centre is read now;
            // they can be compared because the card stays fixed.
            const QPointF now = board.viewRect(first->bounds()).center();
            return near(move->center().x(), now.x(), 2) && near(move->center().y(), now.y(), 2);
        },
        QStringLiteral("pan control sits at the image center"));
    const auto zoom = board.controlRectForTesting(ItemControl::zoom, *first);
    if (!zoom)
        return;
    // The zoom control stands for the floating bar: the two rectangles must not overlap.
    context.check([&] { return !zoom->intersects(*move); },
        QStringLiteral("pan control is not part of the floating control bar"));
}

} // namespace mosaro::InteractionGroups
