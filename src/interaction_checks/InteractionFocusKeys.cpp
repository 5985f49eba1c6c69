/*
 * Drives Focus with simulated keys and pointer moves and checks flipping, resetting, arrow
 * navigation, held gestures and gesture cursors by reading the current item's focus values back.
 * The flip pivot, the shortcuts and the gesture bindings are reached through static calls, so a
 * changed one would outlive its block; each is saved first and put back afterwards. The flip state
 * runs on from step to step, which is why the key checks compare with a value read just before the
 * key is sent.
 */
#include "interaction_checks/InteractionContext.h"

#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "focus/FocusGeometry.h"
#include "focus/FocusView.h"
#include "platform/Image.h"
#include "shell/BoardController.h"
#include "stores/AppSettings.h"
#include "stores/GestureStore.h"
#include "stores/ShortcutStore.h"

#include <cmath>

namespace mosaro::InteractionGroups {

namespace {

constexpr int boardMode = 1;
constexpr int focusMode = 2;

// The comparison is strict, so a difference equal to the tolerance fails. NaN fails too, because
// it is not less than anything.
bool near(double a, double b, double tolerance = 0.001)
{
    return std::abs(a - b) < tolerance;
}

} // namespace

void focusKeys(InteractionContext& context)
{
    BoardController& controller = context.controller;
    FocusView& focus = *controller.focusView();
    BoardView& board = context.board();
    BoardItemPtr current = focus.currentItem();
    // The checks below read and write this item's focus values, so the group ends here without
    // one.
    if (!current) {
        context.end(QStringLiteral("Focus has no current item"));
        return;
    }
    // Keys go straight to the Focus view; the Space check further down names the board as its
    // target instead.
    const auto send = [&](Qt::Key key, const QString& text, Qt::KeyboardModifiers modifiers = {},
                          bool repeat = false) { context.input.key(key, text, &focus, modifiers, repeat); };
    const auto sendF = [&](bool repeat = false) { send(Qt::Key_F, QStringLiteral("f"), {}, repeat); };

    const bool f0 = current->focusFlipX();
    sendF();
    context.check([&] { return current->focusFlipX() != f0; }, QStringLiteral("Focus F flips image"));
    context.check([&] { return !controller.document().isDirty(); },
        QStringLiteral("Focus flip does not mark the document edited"));

    // Where the mirror axis lies.
    const FlipPivot pivot = AppSettings::shared().focusFlipPivot();
    const double zoom = current->focusZoom();
    const QPointF pan = current->focusPan();
    const double rotation = current->focusRotation();
    // The probe position below is worked out from the source size alone, which needs an upright,
    // unpanned picture at zoom 1. The flip is turned off as well, so that the first toggle in the
    // block turns it on.
    current->setFocusZoom(1);
    current->setFocusPan(QPointF(0, 0));
    current->setFocusRotation(0);
    if (current->focusFlipX())
        focus.toggleCurrentImageFlip();
    if (const ImageRef source = current->focusSourceImage(std::nullopt)) {
        const QRectF area = focus.imageAreaForTesting();
        const double inset = 2 * FocusGeometry::imageAreaInset;
        const double w = source->width();
        const double h = source->size().height();
        // The tighter ratio decides the fit. A 400 by 200 source with 800 by 600 left after the
        // inset gives ratios 2 and 3, so the scale is 2 and the picture is 800 wide. The probe
        // then lies 400 * 2 * 0.25 = 200 to the right of the centre, half of the half width of
        // 400, which is the axis of 0.5 expected below.
        const double scale = std::min((area.width() - inset) / w, (area.height() - inset) / h);
        const QPointF probe(area.center().x() + w * scale * 0.25, area.center().y());
        AppSettings::shared().setFocusFlipPivot(FlipPivot::cursor);
        context.input.focusMouseMoved(probe);
        focus.toggleCurrentImageFlip();
        context.check([&] { return current->focusFlipX() && near(current->focusFlipAxis(), 0.5, 0.02); },
            QStringLiteral("Focus cursor pivot mirrors around the pointer"));
        // Turns the flip off again, so the next toggle switches it on with the pointer at its new
        // place. The check needs both the flip and the axis.
        focus.toggleCurrentImageFlip();
        // Just inside the corner of the area rather than on the picture, so the axis is expected
        // to be 0, the centre.
        context.input.focusMouseMoved(area.topLeft() + QPointF(2, 2));
        focus.toggleCurrentImageFlip();
        context.check([&] { return current->focusFlipX() && near(current->focusFlipAxis(), 0); },
            QStringLiteral("Focus cursor pivot falls back to center outside the image"));
        focus.toggleCurrentImageFlip();
        AppSettings::shared().setFocusFlipPivot(FlipPivot::center);
        // This is the position that gave 0.5 with the cursor pivot, so an axis of 0 here comes
        // from the pivot setting and not from the pointer.
        context.input.focusMouseMoved(probe);
        focus.toggleCurrentImageFlip();
        context.check([&] { return current->focusFlipX() && near(current->focusFlipAxis(), 0); },
            QStringLiteral("Focus center pivot ignores the pointer"));
        focus.toggleCurrentImageFlip();
    }
    // Placed after the block because the view was changed before the source image was tested. The
    // flip is not put back: it is off on both paths, and the next check reads it afresh.
    AppSettings::shared().setFocusFlipPivot(pivot);
    current->setFocusZoom(zoom);
    current->setFocusPan(pan);
    current->setFocusRotation(rotation);

    const bool f1 = current->focusFlipX();
    sendF();
    context.check([&] { return current->focusFlipX() != f1; }, QStringLiteral("Focus F flips once"));
    // An auto-repeat press must leave the state that the first press gave; a second toggle would
    // bring back f1 and fail the check.
    sendF(true);
    context.check(
        [&] { return current->focusFlipX() != f1; }, QStringLiteral("held flip shortcut does not repeat"));
    // F is a toggle, so it is sent only when the state still differs from f1.
    if (current->focusFlipX() != f1)
        sendF();

    const bool locked = controller.boardLocked();
    send(Qt::Key_L, QStringLiteral("l"), Qt::ControlModifier);
    context.check([&] { return controller.boardLocked() == locked; },
        QStringLiteral("menu-disabled shortcut does not run in Focus"));

    controller.setMode(boardMode);
    // No key release follows, so it is the switch to Focus that has to end the held gesture.
    context.input.key(Qt::Key_Space, QStringLiteral(" "), &board);
    context.check([&] { return board.gestureHeldForTesting(QStringLiteral("gesturePan")); },
        QStringLiteral("Space arms the board pan gesture"));
    controller.setMode(focusMode);
    context.check([&] { return !board.gestureHeldForTesting(QStringLiteral("gesturePan")); },
        QStringLiteral("mode switch clears a held board gesture"));

    // Kept as an optional, so that having no combo can be handed back to the store as well.
    const std::optional<QString> flipCombo = ShortcutStore::effectiveCombo(QStringLiteral("flipH"));
    ShortcutStore::setCombo(QStringLiteral("x"), QStringLiteral("flipH"));
    // One reference value serves both checks: the old key must leave it alone and the new key must
    // change it.
    const bool f2 = current->focusFlipX();
    sendF();
    context.check([&] { return current->focusFlipX() == f2; },
        QStringLiteral("Focus F stops flipping after Flip Image is rebound"));
    send(Qt::Key_X, QStringLiteral("x"));
    context.check([&] { return current->focusFlipX() != f2; },
        QStringLiteral("Focus rebound Flip Image key flips image"));
    ShortcutStore::setCombo(flipCombo, QStringLiteral("flipH"));

    const std::optional<QString> resetCombo = ShortcutStore::effectiveCombo(QStringLiteral("resetImage"));
    const double zoom25 = current->focusZoom();
    const double rotation25 = current->focusRotation();
    const QPointF pan25 = current->focusPan();
    const bool flip25 = current->focusFlipX();
    // All four values are moved off their defaults, so a reset that misses one of them fails the
    // check.
    current->setFocusZoom(2);
    current->setFocusRotation(0.5);
    current->setFocusPan(QPointF(12, 12));
    current->setFocusFlipX(true);
    ShortcutStore::setCombo(QStringLiteral("y"), QStringLiteral("resetImage"));
    send(Qt::Key_Y, QStringLiteral("y"));
    context.check(
        [&] {
            return near(current->focusZoom(), 1) && near(current->focusRotation(), 0)
                && current->focusPan() == QPointF(0, 0) && !current->focusFlipX();
        },
        QStringLiteral("Focus bare Reset Image shortcut resets image"));
    ShortcutStore::setCombo(resetCombo, QStringLiteral("resetImage"));
    context.check([&] { return !controller.document().isDirty(); },
        QStringLiteral("Focus reset does not mark the document edited"));
    // The shortcut left the view at its defaults, so the values saved before the test are written
    // back by hand.
    current->setFocusZoom(zoom25);
    current->setFocusRotation(rotation25);
    current->setFocusPan(pan25);
    current->setFocusFlipX(flip25);

    // A content command has to mark the document edited, which shows that the clean results above
    // do not come from a flag that stays false.
    controller.execute(QStringLiteral("grayscaleImages"));
    context.check([&] { return controller.document().isDirty(); },
        QStringLiteral("content edits still mark the document edited"));
    controller.execute(QStringLiteral("grayscaleImages"));

    const std::vector<BoardItemPtr> listed = focus.images();
    // With three or more images, index 1 differs from both the first and the last, so each arrow
    // has to move the selection to pass.
    if (listed.size() > 2) {
        focus.select(listed[1]->id());
        send(Qt::Key_Up, QString());
        context.check([&] { return focus.currentID() == listed.front()->id(); },
            QStringLiteral("Focus up arrow jumps to the first image"));
        send(Qt::Key_Down, QString());
        context.check([&] { return focus.currentID() == listed.back()->id(); },
            QStringLiteral("Focus down arrow jumps to the last image"));
        focus.select(current->id());
    }
}

// Reads the cursor kind at the centre of the image area, first for gestures held by a key and then
// for gestures bound to a modifier. In the second half no key is sent; the modifiers are passed in
// with the query.
void focusGestureCursors(InteractionContext& context)
{
    FocusView& focus = *context.controller.focusView();
    const QPointF c = focus.imageAreaForTesting().center();
    const auto kind = [&](std::optional<ModifierFlags> modifiers = ModifierFlags()) {
        return focus.gestureCursorKindForTesting(c, modifiers);
    };

    context.input.key(Qt::Key_Z, QStringLiteral("z"), &focus);
    context.check(
        [&] { return kind() == QStringLiteral("zoom"); }, QStringLiteral("zooming shows the zoom cursor"));
    // Z is released before R goes down, so one gesture is held at a time and the cursor has a
    // single cause.
    context.input.keyUp(Qt::Key_Z, QStringLiteral("z"), &focus);
    context.input.key(Qt::Key_R, QStringLiteral("r"), &focus);
    context.check([&] { return kind() == QStringLiteral("rotate"); },
        QStringLiteral("rotating shows the rotate cursor"));
    context.input.keyUp(Qt::Key_R, QStringLiteral("r"), &focus);
    context.check([&] { return kind() == QStringLiteral("openHand"); },
        QStringLiteral("releasing the gesture restores the pan cursor"));

    // Both bindings are read before either is changed, so the values restored at the end are the
    // ones from before the test.
    const std::optional<QString> zoomBinding = GestureStore::effectiveBinding(QStringLiteral("gestureZoom"));
    const std::optional<QString> rotateBinding
        = GestureStore::effectiveBinding(QStringLiteral("gestureRotate"));
    GestureStore::setBinding(QStringLiteral("cmd"), QStringLiteral("gestureZoom"));
    GestureStore::setBinding(QStringLiteral("ctrl"), QStringLiteral("gestureRotate"));
    context.check([&] { return kind(ModifierFlags(ModifierFlag::cmd)) == QStringLiteral("zoom"); },
        QStringLiteral("modifier zoom gesture shows the zoom cursor"));
    context.check([&] { return kind(ModifierFlags(ModifierFlag::ctrl)) == QStringLiteral("rotate"); },
        QStringLiteral("modifier rotate gesture shows the rotate cursor"));
    GestureStore::setBinding(zoomBinding, QStringLiteral("gestureZoom"));
    GestureStore::setBinding(rotateBinding, QStringLiteral("gestureRotate"));
}

} // namespace mosaro::InteractionGroups
