/*
 * Drives the zoom and rotate drag gestures with synthetic keys and pointer events, then rebinds
 * the rotate key and tries the board lock. It begins by undoing the last edit of the group before
 * it, and further undos separate its own stages. After each undo the first image is fetched again
 * by id, since the old pointer would refer to a replaced copy. The stages depend on their order:
 * the rotate binding is saved, changed, used and put back before the lock is tested, and the board
 * is unlocked at the end.
 */
#include "interaction_checks/InteractionContext.h"

#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "shell/BoardController.h"
#include "stores/GestureStore.h"

#include <cmath>
#include <numbers>

namespace mosaro::InteractionGroups {

namespace {

// π/4 radians, about 0.785 or 45°, the angle the snapped card rotation is compared with.
constexpr double quarterTurn = std::numbers::pi / 4;
constexpr double snapTolerance = 0.05;
const QPointF rotatePress{120, 0};
const QPointF rotateTarget{103.92304845413264, 59.99999999999999};

} // namespace

void dragGestures(InteractionContext& context)
{
    BoardController& controller = context.controller;
    BoardView& board = context.board();
    const auto scene = [&]() -> Scene& { return context.scene(); };
    // Dereferenced without a test: the first board-edit group must have stored the id before this
    // one runs.
    const ItemID firstID = *context.state.firstImageID;
    BoardItemPtr first;
    // Returns false after ending the sequence when the image is gone, so each caller has to return
    // at once and not touch the null pointer.
    const auto undo = [&] {
        controller.execute(QStringLiteral("undo"));
        first = context.firstImage();
        if (!first)
            context.end(QStringLiteral("first image lost"));
        return first != nullptr;
    };
    const auto keyDown
        = [&](Qt::Key key, const char* text) { context.input.key(key, QString::fromLatin1(text)); };
    const auto keyUp
        = [&](Qt::Key key, const char* text) { context.input.keyUp(key, QString::fromLatin1(text)); };

    if (!undo())
        return;
    scene().camera.center = QPointF(0, 0);
    scene().camera.zoom = 1;
    // The point is deliberately away from the camera centre. Zooming to 1.2 about the centre would
    // leave board point (83.3, 41.7) under it instead of (100, 50), and the anchor check would
    // fail.
    const QPointF p = board.viewPoint(QPointF(100, 50));
    const QPointF anchor = board.boardPoint(p);
    const double zoom = scene().camera.zoom;
    keyDown(Qt::Key_Z, "z");
    context.drag(p, p + QPointF(120, 0));
    keyUp(Qt::Key_Z, "z");
    context.check([&] { return scene().camera.zoom > 1.2 * zoom; }, QStringLiteral("Z+drag zooms board"));
    context.check(
        [&] {
            const QPointF now = board.boardPoint(p);
            return std::abs(now.x() - anchor.x()) < 0.5 && std::abs(now.y() - anchor.y()) < 0.5;
        },
        QStringLiteral("Z+drag keeps cursor anchor"));

    scene().camera.zoom = 1;
    scene().selection = ItemIDSet{firstID};
    // Starting from zero makes the final card rotation equal to the turn made by the drag.
    first->setRotation(0);
    first->setCardRotation(0);
    const QPointF c = first->center();
    const QPointF s = c + rotatePress;
    const QPointF t = c + rotateTarget;
    // The press is plain and Shift is held for the drag and the release. The lambda reads s and t,
    // which stay usable after an undo because they are board points and not tied to an item.
    const auto shiftRotateDrag = [&] {
        context.input.mouse(UITestInput::Mouse::leftDown, board.viewPoint(s));
        context.input.mouse(UITestInput::Mouse::leftDragged, board.viewPoint(t), 1, Qt::ShiftModifier);
        context.input.mouse(UITestInput::Mouse::leftUp, board.viewPoint(t), 1, Qt::ShiftModifier);
    };
    const auto snapped = [&] { return std::abs(first->cardRotation() - quarterTurn) < snapTolerance; };
    keyDown(Qt::Key_R, "r");
    shiftRotateDrag();
    keyUp(Qt::Key_R, "r");
    context.check(snapped, QStringLiteral("R+drag rotates cards with 45° snap"));

    if (!undo())
        return;
    // Read before the rebind, so that the earlier key can be handed back after the custom one has
    // been tried.
    const std::optional<QString> r0 = GestureStore::effectiveBinding(QStringLiteral("gestureRotate"));
    GestureStore::setBinding(QStringLiteral("x"), QStringLiteral("gestureRotate"));
    context.check(
        [] { return GestureStore::effectiveBinding(QStringLiteral("gestureRotate")) == QStringLiteral("x"); },
        QStringLiteral("rotate drag gesture can be rebound"));
    scene().selection = ItemIDSet{firstID};
    first->setCardRotation(0);
    keyDown(Qt::Key_X, "x");
    // Has to run between key down and key up; the matching check after the release expects the
    // opposite.
    context.check([&] { return board.gestureHeldForTesting(QStringLiteral("gestureRotate")); },
        QStringLiteral("custom rotate key arms the drag gesture"));
    shiftRotateDrag();
    keyUp(Qt::Key_X, "x");
    context.check(snapped, QStringLiteral("custom rotate key rotates cards while dragging"));
    context.check([&] { return !board.gestureHeldForTesting(QStringLiteral("gestureRotate")); },
        QStringLiteral("custom rotate key releases the gesture"));

    // The board lock.
    if (!undo())
        return;
    GestureStore::setBinding(r0 ? r0 : std::optional<QString>(QString()), QStringLiteral("gestureRotate"));
    // Something must be selected before locking, otherwise the check that locking clears the
    // selection would prove nothing.
    scene().selection = ItemIDSet{firstID};
    controller.toggleBoardLock();
    context.check([&] { return controller.boardLocked() && board.boardLocked(); },
        QStringLiteral("board lock enables"));
    context.check(
        [&] { return scene().selection.isEmpty(); }, QStringLiteral("locking clears image selection"));
    const QPointF camera = scene().camera.center;
    const double startX = first->center().x();
    const QPointF at = board.viewPoint(first->center());
    context.press(at);
    context.dragTo(at + QPointF(40, 20));
    // The centre is converted again after the drag. If that drag panned the view by (40, 20), the
    // card's view point has moved along and the release lands at (80, 40) from the press.
    context.release(board.viewPoint(first->center()) + QPointF(40, 20));
    context.check([&] { return std::abs(first->center().x() - startX) < 0.5; },
        QStringLiteral("locked board prevents image moving"));
    context.check(
        [&] {
            // The board follows the pointer, so the camera moves against the drag; NaN is no pan.
            const QPointF now = scene().camera.center;
            return std::isfinite(now.x()) && std::isfinite(now.y()) && now.x() < camera.x()
                && now.y() < camera.y();
        },
        QStringLiteral("locked board allows panning"));
    controller.toggleBoardLock();
    context.check([&] { return !controller.boardLocked() && !board.boardLocked(); },
        QStringLiteral("board unlock disables lock"));
}

} // namespace mosaro::InteractionGroups
