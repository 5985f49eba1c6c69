/*
 * Feeds keys, wheel turns and pointer drags to the Focus view and checks the zoom, pan, rotation
 * and flip they leave on the current image. Input takes two routes: Qt events sent through
 * QApplication or QTest, and PointerEvents handed straight to the handlers of the view or its drag
 * buttons. Several tests take the geometry before and after a gesture and require that one image
 * point has stayed under the same view point. Order matters throughout, since a held key changes
 * what the next drag does, and changes to the gesture, shortcut and settings stores affect the
 * input that follows them.
 */
#include "FocusFixtures.h"

#include "focus/DragButton.h"
#include "stores/AppSettings.h"
#include "stores/GestureStore.h"
#include "stores/ShortcutStore.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <numbers>

using namespace mosaro;
using mosaro::FocusFixtures::FocusWindowTest;

namespace {

// The event is delivered synchronously, so a test can check the result on the next line and the
// event can live on the stack. No release is implied: the key counts as held until keyUp or
// clearHeldGestures. Passing repeat marks the press as the keyboard's auto-repeat.
void keyDown(QWidget* view, Qt::Key key, const QString& text = {}, bool repeat = false)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text, repeat);
    QApplication::sendEvent(view, &event);
}

void keyUp(QWidget* view, Qt::Key key, const QString& text = {})
{
    QKeyEvent event(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(view, &event);
}

void wheel(QWidget* view, QPointF at, QPoint pixelDelta, QPoint angleDelta)
{
    QWheelEvent event(at, view->mapToGlobal(at), pixelDelta, angleDelta, Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &event);
}

// The click count is given by the caller, so a double click needs no real timing. The point is in
// the coordinates of the view passed in, which for a button is the button itself.
PointerEvent pointer(
    PointerEventType type, const View& view, QPointF at, int clicks = 1, ModifierFlags flags = {})
{
    return PointerEvent::make(type, view, at, clicks, flags);
}

} // namespace

class FocusInputTest : public FocusWindowTest
{
protected:
    // Worked out from the image's state at the time of the call, so a result kept from before a
    // gesture still describes the old state.
    FocusGeometry geometry() { return view->geometry(*current()); }
    // The image point under a view point now.
    QPointF under(QPointF at) { return *geometry().imageLocal(at); }
};

TEST_F(FocusInputTest, WheelZoomsAboutThePointer)
{
    struct Row
    {
        const char* name;
        QPoint pixel;
        QPoint angle;
        double factor;
    };
    // One notch is the desktop's wheel scroll lines (3 by default); precise deltas stay in points.
    QApplication::setWheelScrollLines(3);
    // One notch is an angle of 120 and scrolls 3 lines at 0.06 each: e^0.18, about 1.197, takes
    // zoom 2 to about 2.39. Half a notch counts as 1.5 lines, not rounded to whole ones. The
    // trackpad row carries both deltas, and its factor of e^0.012 shows that the pixel delta is
    // the one used.
    const Row rows[] = {
        {"one wheel notch in", {}, {0, 120}, std::exp(3 * 0.06)},
        {"one notch out", {}, {0, -120}, std::exp(-3 * 0.06)},
        {"half a notch of a fine wheel", {}, {0, 60}, std::exp(1.5 * 0.06)},
        {"trackpad point", {0, 1}, {0, 1}, std::exp(0.012)},
    };
    const QPointF at(520, 230);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts again from zoom 2 without pan; otherwise the factors would multiply from
        // row to row.
        current()->setFocusZoom(2);
        current()->setFocusPan({});
        const QPointF before = under(at);
        wheel(view, at, row.pixel, row.angle);
        EXPECT_NEAR(current()->focusZoom(), 2 * row.factor, 1e-9);
        const QPointF after = under(at);
        EXPECT_NEAR(after.x(), before.x(), 1e-6);
        EXPECT_NEAR(after.y(), before.y(), 1e-6);
    }
    // Zoom and pan are ways of looking at the image, so they must not mark the board as edited.
    EXPECT_FALSE(controller->document().isDirty());
}

TEST_F(FocusInputTest, LeftDragPansWithinTheLimitsAndMiddleDragPansToo)
{
    current()->setFocusZoom(3);
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(400, 300));
    QTest::mouseMove(view, QPoint(440, 320));
    EXPECT_EQ(current()->focusPan(), QPointF(40, 20));
    // This asks for 3600 points of travel from the press, far beyond the limit, so the pan stops
    // exactly at the limit.
    QTest::mouseMove(view, QPoint(4000, 300));
    EXPECT_NEAR(current()->focusPan().x(), view->panLimitsForTesting().width(), 1e-9);
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(4000, 300));
    EXPECT_DOUBLE_EQ(current()->focusZoom(), 3);

    // Clearing the clamped pan lets the middle drag be read as its own travel: 290 - 300 = -10 and
    // 330 - 300 = 30.
    current()->setFocusPan({});
    QTest::mousePress(view, Qt::MiddleButton, {}, QPoint(300, 300));
    QTest::mouseMove(view, QPoint(290, 330));
    QTest::mouseRelease(view, Qt::MiddleButton, {}, QPoint(290, 330));
    EXPECT_EQ(current()->focusPan(), QPointF(-10, 30));
    EXPECT_DOUBLE_EQ(current()->focusZoom(), 3);
    EXPECT_FALSE(controller->document().isDirty());
}

TEST_F(FocusInputTest, ShrinkingTheViewReappliesThePanLimit)
{
    current()->setFocusZoom(4);
    current()->setFocusPan(QPointF(5000, 0));
    // Brings the pan of 5000 down to the limit at full width, so the comparison below is between
    // two limits and not with the arbitrary 5000.
    view->clampPanForTesting();
    const double wide = current()->focusPan().x();
    view->setFrame(QRectF(0, 0, 500, view->frame().height()));
    EXPECT_LT(current()->focusPan().x(), wide);
    EXPECT_NEAR(current()->focusPan().x(), view->panLimitsForTesting().width(), 1e-9);
}

TEST_F(FocusInputTest, DoubleClickResetsZoomAndPanOnly)
{
    BoardItem& item = *current();
    // A whole single click comes first, then a second press with count 2 that moves to the release
    // point before letting go. How far that second press travels decides between a reset and a
    // pan.
    const auto doubleClick = [&](QPointF release) {
        view->mouseDown(pointer(PointerEventType::leftMouseDown, *view, {300, 300}, 1));
        view->mouseUp(pointer(PointerEventType::leftMouseUp, *view, {300, 300}, 1));
        view->mouseDown(pointer(PointerEventType::leftMouseDown, *view, {300, 300}, 2));
        view->mouseDragged(pointer(PointerEventType::leftMouseDragged, *view, release, 2));
        view->mouseUp(pointer(PointerEventType::leftMouseUp, *view, release, 2));
    };
    item.setFocusZoom(2.5);
    item.setFocusRotation(0.7);
    item.setFocusFlipX(true);
    // The release is about 2.2 points from the press, within the 4 that still count as a double
    // click. Rotation and flip were set beforehand to show that the reset leaves them alone.
    doubleClick({302, 301});
    EXPECT_EQ(item.focusZoom(), 1);
    EXPECT_EQ(item.focusPan(), QPointF(0, 0));
    EXPECT_EQ(item.focusRotation(), 0.7);
    EXPECT_TRUE(item.focusFlipX());

    // A second press dragged more than 4 points pans and does not reset.
    item.setFocusZoom(2.5);
    doubleClick({310, 300});
    EXPECT_EQ(item.focusZoom(), 2.5);
    EXPECT_NE(item.focusPan(), QPointF(0, 0));
}

TEST_F(FocusInputTest, HeldZoomKeyArmsAZoomDragThatKeepsThePressedPoint)
{
    const QPointF press(450, 260);
    keyDown(view, Qt::Key_Z, QStringLiteral("z"));
    EXPECT_TRUE(view->gestureHeldForTesting(QStringLiteral("gestureZoom")));
    EXPECT_EQ(view->gestureCursorKindForTesting(press), "zoom");
    // Taken before the press, while the image is still unzoomed, as the reference for the point
    // that has to stay put.
    const QPointF anchor = under(press);
    view->mouseDown(pointer(PointerEventType::leftMouseDown, *view, press));
    view->mouseDragged(pointer(PointerEventType::leftMouseDragged, *view, press + QPointF(100, 40)));
    // Travel of 100 right and 40 down gives e^0.4, about 1.49. The zoom button reaches the same
    // factor in 50 points.
    EXPECT_NEAR(current()->focusZoom(), std::exp(0.4), 1e-9);
    const QPointF kept = under(press);
    EXPECT_NEAR(kept.x(), anchor.x(), 1e-6);
    EXPECT_NEAR(kept.y(), anchor.y(), 1e-6);
    view->mouseDragged(pointer(PointerEventType::leftMouseDragged, *view, press + QPointF(5000, 0)));
    EXPECT_EQ(current()->focusZoom(), FocusGeometry::maxZoom);
    view->mouseUp(pointer(PointerEventType::leftMouseUp, *view, press));

    keyUp(view, Qt::Key_Z, QStringLiteral("z"));
    // With the key released the cursor returns to the open hand over the view, and a point outside
    // it, here at x = -5, gets the arrow.
    EXPECT_EQ(view->gestureCursorKindForTesting(press), "openHand");
    EXPECT_EQ(view->gestureCursorKindForTesting({-5, 10}), "arrow");

    // A gesture bound to a modifier shows its cursor as long as the modifier is down.
    GestureStore::setBinding(QStringLiteral("alt"), QStringLiteral("gestureZoom"));
    EXPECT_EQ(view->gestureCursorKindForTesting(press, ModifierFlags(ModifierFlag::alt)), "zoom");
    EXPECT_EQ(view->gestureCursorKindForTesting(press, ModifierFlags()), "openHand");
}

TEST_F(FocusInputTest, RotateDragTurnsAboutTheImageAndShiftSnaps)
{
    keyDown(view, Qt::Key_R, QStringLiteral("r"));
    const QPointF origin = geometry().origin();
    // Pressing level with the origin makes the starting angle 0, so the rotation equals the
    // pointer's own angle: atan2(60, 100), about 31 degrees.
    view->mouseDown(pointer(PointerEventType::leftMouseDown, *view, origin + QPointF(100, 0)));
    view->mouseDragged(pointer(PointerEventType::leftMouseDragged, *view, origin + QPointF(100, 60)));
    const double free = std::atan2(60.0, 100.0);
    EXPECT_NEAR(current()->focusRotation(), free, 1e-9);
    view->mouseDragged(pointer(PointerEventType::leftMouseDragged, *view, origin + QPointF(100, 60), 1,
        ModifierFlags(ModifierFlag::shift)));
    // The same pointer position with shift goes to 45 degrees, the multiple of 45 nearest to 31.
    // The angle is measured from the press, so the earlier drag is not added to it.
    EXPECT_NEAR(current()->focusRotation(), std::numbers::pi / 4, 1e-9);
    view->mouseUp(pointer(PointerEventType::leftMouseUp, *view, origin));
    keyUp(view, Qt::Key_R, QStringLiteral("r"));
    // Losing the keyboard forgets held keys.
    keyDown(view, Qt::Key_Z, QStringLiteral("z"));
    view->clearHeldGestures();
    EXPECT_FALSE(view->gestureHeldForTesting(QStringLiteral("gestureZoom")));
}

TEST_F(FocusInputTest, FFlipsOncePerPressAndFollowsTheFlipShortcut)
{
    keyDown(view, Qt::Key_F, QStringLiteral("f"));
    // A repeat that flipped again would cancel the first flip and leave the image unmirrored.
    keyDown(view, Qt::Key_F, QStringLiteral("f"), true);
    keyUp(view, Qt::Key_F, QStringLiteral("f"));
    EXPECT_TRUE(current()->focusFlipX());

    // Once the flip has another key, F does nothing and G turns the mirror back off. With the
    // shortcut cleared further down, F flips again.
    ShortcutStore::setCombo(QStringLiteral("g"), QStringLiteral("flipH"));
    keyDown(view, Qt::Key_F, QStringLiteral("f"));
    EXPECT_TRUE(current()->focusFlipX());
    keyDown(view, Qt::Key_G, QStringLiteral("g"));
    EXPECT_FALSE(current()->focusFlipX());

    ShortcutStore::setCombo(std::nullopt, QStringLiteral("flipH"));
    keyDown(view, Qt::Key_F, QStringLiteral("f"));
    EXPECT_TRUE(current()->focusFlipX());
    EXPECT_FALSE(controller->document().isDirty());
}

TEST_F(FocusInputTest, FlipAboutThePointerKeepsThatEdgeInPlace)
{
    AppSettings::shared().setFocusFlipPivot(FlipPivot::cursor);
    const FocusGeometry before = geometry();
    const double s = before.displayScale();
    const QPointF rightEdge = before.origin() + QPointF(200 * s, 0);
    // The flip takes no position, so the pointer must be moved there first. Staying 0.001 inside
    // the edge keeps the point on the image, and the axis still comes out as 1 within the
    // tolerance; 0 stands for the centre.
    view->mouseMoved(pointer(PointerEventType::mouseMoved, *view, rightEdge - QPointF(0.001, 0)));
    view->toggleCurrentImageFlip();
    EXPECT_NEAR(current()->focusFlipAxis(), 1, 1e-4);
    // The image point that sat at the right edge is still drawn there: the mirror swung the rest.
    const FocusGeometry after = geometry();
    // Mirroring about the right edge moves the origin to the other side of that edge, and the
    // flipped vector points back left by the same length, so the sum lands on the edge again.
    const QPointF drawn = after.origin() + after.displayVector(QPointF(200, 0), after.displayScale());
    EXPECT_NEAR(drawn.x(), rightEdge.x(), 1e-2);

    view->toggleCurrentImageFlip();
    EXPECT_FALSE(current()->focusFlipX());
    EXPECT_NEAR(current()->focusFlipAxis(), 1, 1e-4); // flipping back keeps the axis stored

    AppSettings::shared().setFocusFlipPivot(FlipPivot::center);
    view->toggleCurrentImageFlip();
    EXPECT_EQ(current()->focusFlipAxis(), 0);
}

TEST_F(FocusInputTest, ZoomAndRotateButtonsClickInStepsAndDragFromTheirStart)
{
    DragButton* zoom = view->zoomButton();
    // The press wanders by one point each way, about 1.4 in all, and must still count as a click.
    const auto click = [&](DragButton* button, ModifierFlags flags = {}) {
        button->mouseDown(pointer(PointerEventType::leftMouseDown, *button, {13, 13}, 1, flags));
        button->mouseDragged(pointer(PointerEventType::leftMouseDragged, *button, {14, 14}, 1, flags));
        button->mouseUp(pointer(PointerEventType::leftMouseUp, *button, {14, 14}, 1, flags));
    };
    click(zoom);
    EXPECT_NEAR(current()->focusZoom(), 1.25, 1e-9);
    // Shift undoes a step by dividing: 1.25 / 1.25 = 1.
    click(zoom, ModifierFlags(ModifierFlag::shift));
    EXPECT_NEAR(current()->focusZoom(), 1.0, 1e-9);

    // 100 points right and back to 50: measured from the press, so e^(50 x 0.008).
    zoom->mouseDown(pointer(PointerEventType::leftMouseDown, *zoom, {13, 13}));
    zoom->mouseDragged(pointer(PointerEventType::leftMouseDragged, *zoom, {113, 13}));
    zoom->mouseDragged(pointer(PointerEventType::leftMouseDragged, *zoom, {63, 13}));
    EXPECT_NEAR(current()->focusZoom(), std::exp(0.4), 1e-6);
    // Back at the start: still a drag, never a click.
    zoom->mouseDragged(pointer(PointerEventType::leftMouseDragged, *zoom, {13, 13}));
    zoom->mouseUp(pointer(PointerEventType::leftMouseUp, *zoom, {13, 13}));
    // A click here would have left a zoom of 1.25.
    EXPECT_NEAR(current()->focusZoom(), 1.0, 1e-6);

    DragButton* rotate = view->rotateButton();
    click(rotate);
    EXPECT_NEAR(current()->focusRotation(), std::numbers::pi / 4, 1e-9);
    click(rotate, ModifierFlags(ModifierFlag::shift));
    EXPECT_NEAR(current()->focusRotation(), 0, 1e-9);
    EXPECT_FALSE(controller->document().isDirty());
}
