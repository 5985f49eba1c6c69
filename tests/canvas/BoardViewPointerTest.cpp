#include "board/NoteStyle.h"
#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "platform/ClickCounter.h"
#include "platform/ModifierState.h"
#include "platform/SettingsStore.h"
#include "shell/BoardController.h"
#include "stores/AppSettings.h"
#include "support/BoardFixtures.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace mosaro;

namespace {

constexpr double pi = std::numbers::pi;

// A board window whose canvas gets real toolkit mouse and wheel events, each a fresh click unless
// asked to continue a double click.
class PointerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SettingsStore::shared().usePrivateStore();
        ModifierState::setForTesting(ModifierFlags{});
        ClickCounter::shared().reset();
        controller = std::make_unique<BoardController>();
        view = controller->boardView();
        scene().camera = Camera{{0, 0}, 1};
    }
    void TearDown() override { ModifierState::setForTesting(std::nullopt); }

    Scene& scene() { return *controller->scene(); }
    size_t undoSteps() const { return controller->document().undoDepth(); }

    BoardItemPtr add(ItemKind kind, QSizeF size, QPointF center)
    {
        return fixtures::addItem(scene(), kind, size, center);
    }
    void select(std::initializer_list<BoardItemPtr> items)
    {
        fixtures::selectItems(scene(), items);
        controller->selectionDidChange();
    }

    void mouse(QEvent::Type type, QPointF viewPoint, Qt::MouseButton button, Qt::MouseButtons buttons,
        Qt::KeyboardModifiers modifiers)
    {
        const QPointF global = view->mapToGlobal(viewPoint);
        QMouseEvent event(type, viewPoint, global, button, buttons, modifiers);
        event.setTimestamp(ulong(clock));
        QApplication::sendEvent(view, &event);
    }
    // A new press far in time from the last one, or the second click of a double click.
    void press(QPointF p, Qt::KeyboardModifiers modifiers = {}, bool continuesClick = false,
        Qt::MouseButton button = Qt::LeftButton)
    {
        clock += continuesClick ? 100 : 5000;
        mouse(QEvent::MouseButtonPress, p, button, button, modifiers);
        held = button;
    }
    void drag(QPointF p, Qt::KeyboardModifiers modifiers = {})
    {
        clock += 16;
        mouse(QEvent::MouseMove, p, Qt::NoButton, held, modifiers);
    }
    void release(QPointF p, Qt::KeyboardModifiers modifiers = {})
    {
        clock += 16;
        mouse(QEvent::MouseButtonRelease, p, held, Qt::NoButton, modifiers);
        held = Qt::NoButton;
    }
    void dragFromTo(QPointF from, QPointF to, Qt::KeyboardModifiers modifiers = {}, int steps = 4)
    {
        press(from, modifiers);
        for (int i = 1; i <= steps; ++i)
            drag(from + (to - from) * (double(i) / steps), modifiers);
        release(to, modifiers);
    }
    void wheel(QPointF p, QPoint angleDelta, QPoint pixelDelta = {})
    {
        QWheelEvent event(p, view->mapToGlobal(p), pixelDelta, angleDelta, Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &event);
    }

    void key(QEvent::Type type, Qt::Key key, const QString& text)
    {
        QKeyEvent event(type, key, Qt::NoModifier, text);
        QApplication::sendEvent(view, &event);
    }
    void doubleClick(QPointF p)
    {
        press(p);
        release(p);
        press(p, {}, true);
    }

    QPointF at(QPointF board) const { return view->viewPoint(board); }

    std::unique_ptr<BoardController> controller;
    BoardView* view = nullptr;
    double clock = 100000;
    Qt::MouseButton held = Qt::NoButton;
};

} // namespace

TEST_F(PointerTest, DraggingAnItemSelectsAndMovesItAsOneUndoStep)
{
    auto a = add(ItemKind::image, {100, 80}, {0, 0});
    auto b = add(ItemKind::image, {100, 80}, {300, 0});

    dragFromTo(at({0, 0}), at({50, 20}));
    EXPECT_EQ(scene().selection, ItemIDSet{a->id()});
    EXPECT_EQ(a->center(), QPointF(50, 20));
    EXPECT_EQ(b->center(), QPointF(300, 0));
    EXPECT_EQ(scene().items.back(), a); // raised to the top
    EXPECT_EQ(undoSteps(), size_t(1));
    EXPECT_TRUE(controller->document().isDirty());
    EXPECT_TRUE(std::holds_alternative<Interactions::None>(view->interaction()));

    controller->undo();
    EXPECT_EQ(scene().item(a->id())->center(), QPointF(0, 0));
    EXPECT_EQ(scene().items.back()->id(), b->id());
}

TEST_F(PointerTest, AClickOnTheTopSelectedItemLeavesNoUndoStep)
{
    add(ItemKind::image, {100, 80}, {300, 0});
    auto a = add(ItemKind::image, {100, 80}, {0, 0});
    select({a});
    press(at({10, 10}));
    release(at({10, 10}));
    EXPECT_EQ(undoSteps(), size_t(0));
    EXPECT_FALSE(controller->document().isDirty());
}

TEST_F(PointerTest, ModifierClicksAddAndRemoveAtTheReleaseUnlessTheyDrag)
{
    auto a = add(ItemKind::image, {100, 80}, {0, 0});
    auto b = add(ItemKind::image, {100, 80}, {300, 0});
    select({a});

    press(at({300, 0}), Qt::ShiftModifier);
    EXPECT_EQ(view->pendingSelection().kind, PendingSelection::Kind::add);
    EXPECT_EQ(scene().selection.size(), 1);
    release(at({300, 0}), Qt::ShiftModifier);
    EXPECT_EQ(scene().selection, (ItemIDSet{a->id(), b->id()}));

    // Command (the Ctrl key here) on a selected item removes it at the release: no step, no mark.
    press(at({0, 0}), Qt::ControlModifier);
    release(at({0, 0}), Qt::ControlModifier);
    EXPECT_EQ(scene().selection, ItemIDSet{b->id()});
    EXPECT_EQ(undoSteps(), size_t(0));
    EXPECT_FALSE(controller->document().isDirty());

    // A drag of more than 2 points cancels the deferred removal and moves the whole selection.
    select({a, b});
    dragFromTo(at({0, 0}), at({0, 30}), Qt::ShiftModifier);
    EXPECT_EQ(scene().selection, (ItemIDSet{a->id(), b->id()}));
    EXPECT_EQ(a->center(), QPointF(0, 30));
    EXPECT_EQ(b->center(), QPointF(300, 30));
    EXPECT_EQ(undoSteps(), size_t(1));
}

TEST_F(PointerTest, AMarqueeSelectsWhatItTouchesAndLeavesNoStep)
{
    auto a = add(ItemKind::image, {100, 80}, {0, 0});
    auto b = add(ItemKind::note, {100, 80}, {200, 0});
    auto c = add(ItemKind::image, {100, 80}, {0, 400});
    select({c});

    press(at({-100, -100}));
    EXPECT_TRUE(scene().selection.isEmpty());
    drag(at({160, 0}));
    EXPECT_EQ(scene().selection, (ItemIDSet{a->id(), b->id()}));
    ASSERT_TRUE(view->marqueeRect());
    EXPECT_EQ(*view->marqueeRect(), QRectF(-100, -100, 260, 100));
    drag(at({40, 0}));
    EXPECT_EQ(scene().selection, ItemIDSet{a->id()}); // follows the rectangle live
    release(at({40, 0}));
    EXPECT_FALSE(view->marqueeRect());
    EXPECT_EQ(undoSteps(), size_t(0));

    // With Shift the marquee adds to what was selected and never removes from it.
    select({c});
    dragFromTo(at({160, -100}), at({260, 0}), Qt::ShiftModifier);
    EXPECT_EQ(scene().selection, (ItemIDSet{b->id(), c->id()}));
}

TEST_F(PointerTest, HandlesScaleAboutTheOppositeAnchor)
{
    AppSettings::shared().setKeepAspectRatio(false);
    auto a = add(ItemKind::image, {200, 100}, {0, 0});
    select({a});

    // The right handle doubles the width about the left edge; the card's Focus zoom starts over.
    a->setFocusZoom(2);
    dragFromTo(at({100, 0}), at({300, 0}));
    EXPECT_EQ(a->size(), QSizeF(400, 100));
    EXPECT_NEAR(a->focusZoom(), 1, 0.001);
    EXPECT_EQ(a->center(), QPointF(100, 0));
    EXPECT_EQ(undoSteps(), size_t(1));

    // Shift inverts keep-aspect: the bottom-right corner keeps the proportions.
    dragFromTo(at({300, 50}), at({700, 50}), Qt::ShiftModifier);
    EXPECT_EQ(a->size(), QSizeF(800, 200));
    EXPECT_EQ(a->center(), QPointF(300, 50));
    EXPECT_EQ(undoSteps(), size_t(2));

    // The green handle (on the bottom-right corner) scales too; pressing it twice resets the size.
    a->setCenter({0, 0});
    a->setSize({200, 100});
    ASSERT_TRUE(view->greenHandleInfo());
    press(at({100, 50}));
    release(at({100, 50}));
    press(at({100, 50}), {}, true);
    release(at({100, 50}));
    EXPECT_EQ(a->size(), a->imageSize());
}

TEST_F(PointerTest, RotationZonesTurnTheCardsAndShiftSnapsTo45Degrees)
{
    auto a = add(ItemKind::image, {200, 100}, {0, 0});
    select({a});
    const auto frame = view->selectionFrame();
    ASSERT_TRUE(frame);
    const QPointF top = view->rotationHandlePoints(*frame)[0].point;
    EXPECT_EQ(top, at({0, -76}));

    // From straight above to straight right is a quarter turn clockwise.
    press(top);
    drag(at({40, -40}));
    drag(at({200, 0}));
    release(at({200, 0}));
    EXPECT_NEAR(a->cardRotation(), pi / 2, 1e-9);
    EXPECT_EQ(undoSteps(), size_t(1));

    a->setCardRotation(0.1);
    const auto turned = view->selectionFrame();
    const QPointF zone = view->rotationHandlePoints(*turned)[0].point;
    press(zone, Qt::ShiftModifier);
    drag(zone + QPointF(30, 0), Qt::ShiftModifier);
    release(zone + QPointF(30, 0), Qt::ShiftModifier);
    const double steps = a->cardRotation() / (pi / 4);
    EXPECT_NEAR(steps, std::round(steps), 1e-9);

    // A double click in a zone straightens the card, as one more step.
    a->setCardRotation(0.3);
    const QPointF again = view->rotationHandlePoints(*view->selectionFrame())[2].point;
    const size_t before = undoSteps();
    press(again);
    release(again);
    press(again, {}, true);
    release(again);
    EXPECT_EQ(a->cardRotation(), 0);
    EXPECT_EQ(a->center(), QPointF(0, 0));
    EXPECT_EQ(undoSteps(), before + 1);
}

TEST_F(PointerTest, ShiftMoveSnapsToANeighboursEdge)
{
    auto a = add(ItemKind::image, {100, 100}, {0, 0});
    add(ItemKind::image, {100, 100}, {200, 0}); // its left edge at x = 150
    select({a});
    // Moving right by 95 leaves our right edge 5 short of it: Shift pulls it on, without Shift not.
    dragFromTo(at({0, 0}), at({95, 0}));
    EXPECT_EQ(a->center(), QPointF(95, 0));
    a->setCenter({0, 0});
    dragFromTo(at({0, 0}), at({95, 0}), Qt::ShiftModifier);
    EXPECT_EQ(a->center(), QPointF(100, 0));
}

TEST_F(PointerTest, WheelZoomKeepsThePointUnderThePointer)
{
    add(ItemKind::image, {100, 100}, {0, 0});
    const QPointF p(200, 150);
    const QPointF under = view->boardPoint(p);
    // One notch scrolls the desktop's wheel lines; a touchpad's point delta stays in points.
    QApplication::setWheelScrollLines(3);
    wheel(p, QPoint(0, 120));
    EXPECT_NEAR(scene().camera.zoom, std::exp(3 * 0.06), 1e-9);
    EXPECT_NEAR(view->boardPoint(p).x(), under.x(), 1e-9);
    EXPECT_NEAR(view->boardPoint(p).y(), under.y(), 1e-9);
    wheel(p, QPoint(0, 0), QPoint(0, -1));
    EXPECT_NEAR(scene().camera.zoom, std::exp(3 * 0.06 - 0.012), 1e-9);
    QApplication::setWheelScrollLines(1);
    wheel(p, QPoint(0, -120));
    EXPECT_NEAR(scene().camera.zoom, std::exp(2 * 0.06 - 0.012), 1e-9);
    QApplication::setWheelScrollLines(3);

    // The limits hold and an empty board does not zoom at all.
    view->zoom(1e9, p);
    EXPECT_EQ(scene().camera.zoom, Camera::maxZoom);
    scene().items.clear();
    const Camera before = scene().camera;
    view->zoom(0.5, p);
    EXPECT_EQ(scene().camera, before);
    EXPECT_FALSE(controller->document().isDirty());
}

TEST_F(PointerTest, MiddleButtonAndLockedBoardPanWithoutEditing)
{
    auto a = add(ItemKind::image, {100, 100}, {0, 0});
    press(at({0, 0}), {}, false, Qt::MiddleButton);
    drag(at({0, 0}) + QPointF(40, 10));
    release(at({0, 0}) + QPointF(40, 10));
    EXPECT_EQ(scene().camera.center, QPointF(-40, -10));
    EXPECT_TRUE(scene().selection.isEmpty());

    controller->toggleBoardLock();
    const QPointF centre = scene().camera.center;
    press(at({0, 0}));
    drag(at({0, 0}) + QPointF(-20, 0));
    release(at({0, 0}) + QPointF(-20, 0));
    EXPECT_EQ(scene().camera.center, centre + QPointF(20, 0));
    EXPECT_EQ(a->center(), QPointF(0, 0));
    EXPECT_TRUE(scene().selection.isEmpty());
    EXPECT_EQ(undoSteps(), size_t(0));
    EXPECT_FALSE(controller->document().isDirty());
}

TEST_F(PointerTest, ARightClickSelectsAnUnselectedItemOnly)
{
    auto a = add(ItemKind::image, {100, 100}, {0, 0});
    auto b = add(ItemKind::image, {100, 100}, {300, 0});
    auto c = add(ItemKind::image, {100, 100}, {600, 0});
    select({a, b});
    // The context menu of the offscreen check platform returns at once.
    press(at({300, 0}), {}, false, Qt::RightButton);
    release(at({300, 0}));
    EXPECT_EQ(scene().selection, (ItemIDSet{a->id(), b->id()}));
    EXPECT_EQ(view->contextBoardPoint(), QPointF(300, 0));
    press(at({600, 0}), {}, false, Qt::RightButton);
    release(at({600, 0}));
    EXPECT_EQ(scene().selection, ItemIDSet{c->id()});
}

TEST_F(PointerTest, ADoubleClickFramesAnImageAtTheReleaseUnlessThePointerMoved)
{
    auto a = add(ItemKind::image, {100, 100}, {0, 0});
    add(ItemKind::image, {100, 100}, {2000, 0});
    const Camera before = scene().camera;

    // Moving more than 4 points before the release drops the framing.
    doubleClick(at({0, 0}));
    EXPECT_TRUE(view->pendingDoubleClickArmed());
    drag(at({0, 0}) + QPointF(5, 0));
    EXPECT_FALSE(view->pendingDoubleClickArmed());
    release(at({0, 0}) + QPointF(5, 0));
    EXPECT_EQ(scene().camera.zoom, before.zoom);

    a->setCenter({0, 0});
    doubleClick(at({0, 0}));
    drag(at({0, 0}) + QPointF(4, 0)); // exactly 4 keeps it
    release(at({0, 0}) + QPointF(4, 0));
    EXPECT_NE(scene().camera, before);
    EXPECT_EQ(scene().selection, ItemIDSet{a->id()});
}

TEST_F(PointerTest, DoubleClicksAddAndOpenNotes)
{
    add(ItemKind::image, {100, 100}, {0, 0});
    doubleClick(at({400, 0}));
    release(at({400, 0}));
    ASSERT_EQ(scene().items.size(), size_t(2));
    auto note = scene().items.back();
    EXPECT_EQ(note->kind(), ItemKind::note);
    EXPECT_EQ(view->editingNoteID(), note->id());
    view->commitNoteEditing(); // empty, so it goes again
    EXPECT_EQ(scene().items.size(), size_t(1));

    auto kept = add(ItemKind::note, {200, 80}, {0, 300});
    kept->setText(QStringLiteral("kept"));
    doubleClick(at({0, 300}));
    release(at({0, 300}));
    EXPECT_EQ(view->editingNoteID(), kept->id());
    EXPECT_EQ(scene().selection, ItemIDSet{kept->id()});

    // On a locked board a double click on a note neither edits it nor selects it.
    view->commitNoteEditing();
    controller->toggleBoardLock();
    doubleClick(at({0, 300}));
    release(at({0, 300}));
    EXPECT_FALSE(view->editingNoteID());
    EXPECT_TRUE(scene().selection.isEmpty());
}

TEST_F(PointerTest, HeldGestureKeysPanZoomAndRotate)
{
    auto a = add(ItemKind::image, {100, 100}, {0, 0});
    auto b = add(ItemKind::image, {100, 100}, {300, 0});

    // Space pans the board, whatever lies under the press.
    key(QEvent::KeyPress, Qt::Key_Space, QStringLiteral(" "));
    dragFromTo(at({0, 0}), at({0, 0}) + QPointF(30, 0));
    key(QEvent::KeyRelease, Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(scene().camera.center, QPointF(-30, 0));
    EXPECT_EQ(a->center(), QPointF(0, 0));

    // Z zooms with the horizontal travel about the pressed point: 173 points right about doubles.
    const QPointF p = at({300, 0});
    key(QEvent::KeyPress, Qt::Key_Z, QStringLiteral("z"));
    dragFromTo(p, p + QPointF(173, 40));
    key(QEvent::KeyRelease, Qt::Key_Z, QStringLiteral("z"));
    EXPECT_NEAR(scene().camera.zoom, std::exp(0.004 * 173), 1e-9);
    EXPECT_NEAR(view->boardPoint(p).x(), 300, 1e-9);
    EXPECT_EQ(undoSteps(), size_t(0));

    // R turns the unselected item pressed, alone, about its own centre.
    select({a});
    const QPointF above = at({300, -40});
    key(QEvent::KeyPress, Qt::Key_R, QStringLiteral("r"));
    press(above);
    drag(at({340, 0}));
    release(at({340, 0}));
    key(QEvent::KeyRelease, Qt::Key_R, QStringLiteral("r"));
    EXPECT_EQ(scene().selection, ItemIDSet{b->id()});
    EXPECT_NEAR(b->cardRotation(), pi / 2, 1e-9);
    EXPECT_EQ(b->center(), QPointF(300, 0));
    EXPECT_EQ(a->cardRotation(), 0);
    EXPECT_EQ(undoSteps(), size_t(1));

    // Pressing empty board with nothing selected rotates nothing and records nothing.
    scene().selection.clear();
    key(QEvent::KeyPress, Qt::Key_R, QStringLiteral("r"));
    dragFromTo(at({1000, 1000}), at({1100, 1000}));
    key(QEvent::KeyRelease, Qt::Key_R, QStringLiteral("r"));
    EXPECT_EQ(undoSteps(), size_t(1));
}

TEST_F(PointerTest, OptionDragPansThePictureInsideItsCard)
{
    auto a = add(ItemKind::image, {100, 100}, {0, 0});
    a->setContentZoom(2);
    // Alt is the Option key here.
    dragFromTo(at({0, 0}), at({10, -5}), Qt::AltModifier);
    EXPECT_EQ(a->center(), QPointF(0, 0));
    EXPECT_NE(a->contentOffset(), QPointF(0, 0));
    EXPECT_EQ(undoSteps(), size_t(1));
}

TEST_F(PointerTest, LargeBoardsSnapThroughAnIndexBuiltOncePerMove)
{
    for (const size_t count : {size_t(120), size_t(121)}) {
        SCOPED_TRACE(count);
        scene().items.clear();
        auto moving = add(ItemKind::image, {50, 50}, {0, 0});
        for (size_t i = 1; i < count; ++i)
            add(ItemKind::image, {50, 50}, {double(i % 20) * 300 + 300, double(i / 20) * 300});
        select({moving});
        press(at({0, 0}), Qt::ShiftModifier);
        drag(at({10, 0}), Qt::ShiftModifier);
        const SnapIndex* index = view->snapIndexForTesting();
        EXPECT_EQ(index != nullptr, count == 121);
        drag(at({20, 0}), Qt::ShiftModifier);
        EXPECT_EQ(view->snapIndexForTesting(), index); // not rebuilt during the gesture
        release(at({20, 0}), Qt::ShiftModifier);
        EXPECT_EQ(view->snapIndexForTesting(), nullptr);
    }
}

TEST_F(PointerTest, PressingASelectedItemRaisesTheWholeSelectionInItsOrder)
{
    auto a = add(ItemKind::image, {100, 100}, {0, 0});
    auto b = add(ItemKind::image, {100, 100}, {300, 0});
    auto c = add(ItemKind::image, {100, 100}, {600, 0});
    select({a, b});
    press(at({0, 0}));
    release(at({0, 0}));
    ASSERT_EQ(scene().items.size(), size_t(3));
    EXPECT_EQ(scene().items[0], c);
    EXPECT_EQ(scene().items[1], a);
    EXPECT_EQ(scene().items[2], b);
    EXPECT_EQ(scene().selection, (ItemIDSet{a->id(), b->id()}));
    // The raise changed the order, so it is an edit of its own.
    EXPECT_EQ(undoSteps(), size_t(1));
    EXPECT_TRUE(controller->document().isDirty());
}

TEST_F(PointerTest, GridSnapPutsTheNearerEdgeOnTheGrid)
{
    scene().grid.snap = true; // a cell of 100 is drawn every 50 points at zoom 1
    auto a = add(ItemKind::image, {100, 100}, {0, 0});
    select({a});
    dragFromTo(at({0, 0}), at({23, 4}));
    EXPECT_EQ(a->center(), QPointF(0, 0));
    dragFromTo(at({0, 0}), at({30, 0}));
    EXPECT_EQ(a->center(), QPointF(50, 0)); // both edges 20 off: the minimum edge wins
}

TEST_F(PointerTest, ScalingANoteKeepsItsFontAndFitsItsHeightToTheText)
{
    AppSettings::shared().setKeepAspectRatio(false);
    auto image = add(ItemKind::image, {200, 200}, {0, 0});
    auto note = add(ItemKind::note, {200, 100}, {0, 300});
    note->setFontSize(16);
    note->setText(QStringLiteral("A few words that wrap once the card gets narrow enough"));
    select({image, note});
    const auto frame = view->selectionFrame();
    ASSERT_TRUE(frame);

    // The bottom handle never changes the note's width; its height follows the text.
    const QPointF bottom = view->handleViewPoint(*frame, 5);
    dragFromTo(bottom, bottom + QPointF(0, 300));
    EXPECT_EQ(note->size().width(), 200);
    EXPECT_EQ(note->fontSize(), 16);
    const double oneLineish = note->size().height();

    // The right handle narrows both: the note wraps to more lines and grows taller.
    const auto after = view->selectionFrame();
    const QPointF right = view->handleViewPoint(*after, 3);
    dragFromTo(right, right - QPointF(150, 0));
    EXPECT_LT(note->size().width(), 200);
    EXPECT_GE(note->size().width(), NoteStyle::minWidth);
    EXPECT_GT(note->size().height(), oneLineish);
    EXPECT_EQ(note->fontSize(), 16);
    EXPECT_EQ(undoSteps(), size_t(2));
}
