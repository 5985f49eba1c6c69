/*
 * Drives a real board controller and its canvas with synthetic toolkit events, then reads back the
 * hovered item and control, tooltip, cursor, accessible buttons and frame resize state. The
 * pointer helpers deliver events synchronously through QApplication::sendEvent, so a test can
 * check the result on its next line. Edits are judged twice: by the values left on the image and
 * by how far the undo depth of the controller's document moved. Settings and modifier state are
 * shared beyond one test, so the fixture switches to a private store first and drops the modifier
 * override at the end. Two plain tests cover the drawn cursors and the drawn accessibility element
 * without a board.
 */
#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "canvas/CanvasCursors.h"
#include "platform/KeyCodes.h"
#include "platform/ModifierState.h"
#include "platform/SettingsStore.h"
#include "shell/BoardController.h"
#include "stores/AppSettings.h"
#include "stores/GestureStore.h"
#include "support/BoardFixtures.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QMouseEvent>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>

using namespace mosaro;

namespace {

// A board window with one large image in the middle of its canvas, selected, and a note beside it.
// Pointer events reach the canvas as the toolkit's own mouse events.
class HoverTest : public ::testing::Test
{
protected:
    // The order matters: the store is switched before the controller is built, and add() and
    // select() both go through the controller, so it must exist before either runs. In board units
    // the image spans -150 to 150 across and -100 to 100 down, which is where the 150 and 100
    // offsets in the tests come from.
    void SetUp() override
    {
        SettingsStore::shared().usePrivateStore();
        controller = std::make_unique<BoardController>();
        board = controller->board();
        image = add(ItemKind::image, {300, 200}, {0, 0});
        note = add(ItemKind::note, {100, 80}, {300, 0});
        select({image});
    }
    // The modifier override is held outside the fixture, so an Alt key left down by one test would
    // still be down in the next one.
    void TearDown() override { ModifierState::setForTesting(std::nullopt); }

    Scene& scene() { return *controller->scene(); }
    BoardItemPtr add(ItemKind kind, QSizeF size, QPointF center)
    {
        return fixtures::addItem(scene(), kind, size, center);
    }
    // Writing the selection into the scene does not go through the canvas, so the controller is
    // told by hand. That notice also clears a hovered control and ends frame resize mode, which
    // tests relying on either must allow for.
    void select(std::initializer_list<BoardItemPtr> items)
    {
        fixtures::selectItems(scene(), items);
        controller->selectionDidChange();
    }
    // No button is reported as held, which makes this a hover and not a drag.
    void move(QPointF p)
    {
        QMouseEvent event(
            QEvent::MouseMove, p, board->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(board, &event);
    }
    // The rectangle is looked up at the time of the call because the bar can shift, for example
    // below an overlay. ASSERT_TRUE returns from this helper alone, so after a failure here the
    // calling test still goes on.
    void moveOver(ItemControl control)
    {
        const auto rect = board->controlRectForTesting(control, *image);
        ASSERT_TRUE(rect);
        move(rect->center());
    }
    // Follows the toolkit's convention for mouse events: a move names no changed button but lists
    // the left one as held, and a release names the left button but no longer lists it as held.
    void mouse(QEvent::Type type, QPointF p, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, p, board->mapToGlobal(p), button, held, modifiers);
        QApplication::sendEvent(board, &event);
    }
    // A press, a drag through the given points and a release at the last one.
    void drag(std::initializer_list<QPointF> points, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The list must not be empty, since its first and last points are read without a check.
        // Points equal to the first are skipped in the loop, so a single point gives a press and a
        // release with no move between, which is what click() relies on. A path that returns to
        // its start would lose that move as well.
        mouse(QEvent::MouseButtonPress, *points.begin(), modifiers);
        for (QPointF p : points)
            if (p != *points.begin())
                mouse(QEvent::MouseMove, p, modifiers);
        mouse(QEvent::MouseButtonRelease, *(points.end() - 1), modifiers);
    }
    void click(QPointF p, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { drag({p}, modifiers); }
    // The optional is dereferenced unchecked, so the control must be showing: asking for the move
    // button needs a zoomed picture first.
    QPointF controlCenter(ItemControl control)
    {
        return board->controlRectForTesting(control, *image)->center();
    }
    // Tests compare this with an earlier reading and do not rely on an absolute depth.
    size_t undoSteps() const { return controller->document().undoDepth(); }
    void leave()
    {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(board, &event);
    }
    QPointF viewOf(const BoardItemPtr& item) { return board->viewPoint(item->center()); }

    // The controller is owned here, while board is a plain pointer obtained from it and is not
    // deleted by the fixture.
    std::unique_ptr<BoardController> controller;
    BoardView* board = nullptr;
    BoardItemPtr image;
    BoardItemPtr note;
};

} // namespace

TEST_F(HoverTest, PointerMovesTrackTheImageAndItsControls)
{
    move(viewOf(note));
    EXPECT_FALSE(board->hoveredItemIDForTesting()) << "notes are never hovered";
    move(viewOf(image));
    EXPECT_EQ(board->hoveredItemIDForTesting(), image->id());
    EXPECT_FALSE(board->hoverControl());

    moveOver(ItemControl::zoom);
    EXPECT_EQ(board->hoverControl(), ItemControl::zoom);
    EXPECT_EQ(board->hoveredItemIDForTesting(), image->id());
    EXPECT_EQ(board->toolTip(), QStringLiteral("Drag/click to zoom image"));
    EXPECT_EQ(board->cursor().shape(), Qt::ArrowCursor);

    // The reset button has nothing to reset: pointing at it hovers nothing.
    moveOver(ItemControl::resetImage);
    EXPECT_FALSE(board->hoverControl());
    EXPECT_EQ(board->toolTip(), QString());

    moveOver(ItemControl::flip);
    EXPECT_EQ(board->toolTip(), QStringLiteral("Flip image horizontally"));
    // Back over the image, off the bar: the control goes, the image stays hovered.
    move(viewOf(image) + QPointF(0, 60));
    EXPECT_FALSE(board->hoverControl());
    EXPECT_EQ(board->hoveredItemIDForTesting(), image->id());

    // Hovers a control first, so that leaving the canvas has an item, a control and a tooltip to
    // clear.
    moveOver(ItemControl::rotate);
    leave();
    EXPECT_FALSE(board->hoveredItemIDForTesting());
    EXPECT_FALSE(board->hoverControl());
    EXPECT_EQ(board->toolTip(), QString());
}

TEST_F(HoverTest, MoveButtonOnlyForAPannablePicture)
{
    // At the initial zoom of 1 the picture has nothing to pan to, so no rectangle is returned;
    // zooming to 2 below brings the button up in the centre of the card.
    EXPECT_FALSE(board->controlRectForTesting(ItemControl::move, *image));
    image->setContentZoom(2);
    const auto rect = board->controlRectForTesting(ItemControl::move, *image);
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->size(), QSizeF(30, 30));
    EXPECT_EQ(rect->center(), viewOf(image));
    moveOver(ItemControl::move);
    EXPECT_EQ(board->hoverControl(), ItemControl::move);
    EXPECT_EQ(board->cursor().shape(), Qt::OpenHandCursor);
    EXPECT_EQ(board->toolTip(), QStringLiteral("Drag to pan zoomed image content"));
    // The reset button is live now.
    EXPECT_TRUE(board->controlActiveForTesting(ItemControl::resetImage, *image));
}

TEST_F(HoverTest, ControlsBelongToASingleUnlockedImage)
{
    // The point is kept once and probed again after each change, so a miss comes from the
    // selection, the suppression or the lock and not from a different spot.
    const QPointF zoomButton = board->controlRectForTesting(ItemControl::zoom, *image)->center();
    ASSERT_TRUE(board->controlHit(zoomButton));
    EXPECT_EQ(board->controlHit(zoomButton)->control, ItemControl::zoom);
    EXPECT_EQ(board->controlHit(zoomButton)->itemID, image->id());

    auto other = add(ItemKind::image, {100, 100}, {-300, 0});
    select({image, other});
    EXPECT_FALSE(board->controlHit(zoomButton)) << "two images";
    select({note});
    EXPECT_FALSE(board->controlHit(zoomButton)) << "a note";
    // Goes back to the single image, which would show its controls, so that the suppression is the
    // one reason left for the miss.
    select({image});
    board->setSuppressImageControls(true);
    EXPECT_FALSE(board->controlHit(zoomButton)) << "suppressed";
    board->setSuppressImageControls(false);
    moveOver(ItemControl::zoom);
    ASSERT_EQ(board->hoverControl(), ItemControl::zoom);

    // Locking drops the highlight and the tooltip, and the controls with it.
    board->setBoardLocked(true);
    EXPECT_FALSE(board->hoverControl());
    EXPECT_EQ(board->toolTip(), QString());
    EXPECT_FALSE(board->controlHit(zoomButton)) << "locked";
    // The hand replaces the arrow because a drag on a locked board pans it.
    EXPECT_EQ(board->cursor().shape(), Qt::OpenHandCursor);
}

TEST_F(HoverTest, TooltipsFollowTheSetting)
{
    AppSettings::shared().setShowTooltips(false);
    // Hover tracking does not depend on the setting: the control is still found, and just its text
    // is withheld.
    moveOver(ItemControl::zoom);
    EXPECT_EQ(board->hoverControl(), ItemControl::zoom);
    EXPECT_EQ(board->toolTip(), QString());

    AppSettings::shared().setShowTooltips(true);
    // Refreshes the text for the control already under the pointer, with no mouse move needed.
    board->tooltipsSettingChanged();
    EXPECT_EQ(board->toolTip(), QStringLiteral("Drag/click to zoom image"));

    AppSettings::shared().setShowTooltips(false);
    board->tooltipsSettingChanged();
    EXPECT_EQ(board->toolTip(), QString());
    // AppSettings is a shared object, so the setting is put back for whatever runs next. It also
    // gives the hovered control its tooltip again, without which the selection check below would
    // have nothing to clear.
    AppSettings::shared().setShowTooltips(true);

    // A selection change clears the hovered control and its tooltip.
    board->tooltipsSettingChanged();
    controller->selectionDidChange();
    EXPECT_FALSE(board->hoverControl());
    EXPECT_EQ(board->toolTip(), QString());
}

TEST_F(HoverTest, AnOverlayUnderThePointerHidesTheControls)
{
    moveOver(ItemControl::zoom);
    ASSERT_EQ(board->hoverControl(), ItemControl::zoom);
    // The panel covers heights 0 to 100, so the bar has to start at 108 or lower to keep its gap
    // of 8. The pointer is then moved to (450, 50), the panel's centre.
    const QRectF overlay(0, 0, 900, 100);
    // Over a panel lying on the canvas the pointer hovers nothing.
    board->setHoverOverlayRect(overlay);
    move(QPointF(450, 50));
    EXPECT_FALSE(board->hoverControl());
    EXPECT_FALSE(board->hoveredItemIDForTesting());
    // The bar stepped below the panel.
    EXPECT_GE(board->controlBarRectForTesting(*image).top(), overlay.bottom() + 8);
}

TEST_F(HoverTest, HeldGestureKeysChooseTheCursor)
{
    const auto z = KeyEvent::keyDown(QStringLiteral("z"), KeyCodes::z);
    board->keyDown(z);
    EXPECT_TRUE(board->gestureHeldForTesting(QStringLiteral("gestureZoom")));
    // Drawn cursors all report the same bitmap shape, so shape() cannot tell zoom from rotate. The
    // cache key identifies the pixmap itself, which works as long as zoomCursor() hands out the
    // same pixmap on each call.
    EXPECT_EQ(board->cursor().pixmap().cacheKey(), BoardView::zoomCursor().pixmap().cacheKey());
    board->keyUp(KeyEvent::keyUp(QStringLiteral("z"), KeyCodes::z));
    EXPECT_FALSE(board->gestureHeldForTesting(QStringLiteral("gestureZoom")));
    EXPECT_EQ(board->cursor().shape(), Qt::ArrowCursor);

    // With Command down a key is a shortcut, never a gesture; unbound keys are passed on.
    EXPECT_FALSE(
        board->trackGestureKey(KeyEvent::keyDown(QStringLiteral("z"), KeyCodes::z, ModifierFlag::cmd), true));
    EXPECT_FALSE(board->trackGestureKey(KeyEvent::keyDown(QStringLiteral("a"), KeyCodes::a), true));
    // Neither refused key may leave a trace, or a later key-up that does not come would keep the
    // gesture held.
    EXPECT_TRUE(board->heldGestureBindings().isEmpty());

    // The cases fix the precedence when several keys are held: pan wins over zoom, and zoom wins
    // over rotate. On a locked board the open hand is shown even with the rotate key down.
    struct Case
    {
        const char* name;
        std::vector<const char*> keys;
        ModifierFlags flags;
        bool locked;
        int expected; // 0 arrow, 1 open hand, 2 zoom, 3 rotate
    } cases[] = {
        {"nothing held", {}, {}, false, 0},
        {"pan and zoom", {"space", "z"}, {}, false, 1},
        {"rotate and zoom", {"r", "z"}, {}, false, 2},
        {"rotate", {"r"}, {}, false, 3},
        {"rotate on a locked board", {"r"}, {}, true, 1},
    };
    for (const auto& c : cases) {
        // Keys are pressed without being released, so the held set is emptied before each case to
        // keep the cases independent.
        board->clearHeldGestures();
        board->setBoardLocked(c.locked);
        // Space is sent as a blank with its own key code, while the letters carry an unknown code,
        // so they have to be recognised by their text.
        for (const char* key : c.keys)
            board->trackGestureKey(
                KeyEvent::keyDown(
                    QString::fromLatin1(key) == "space" ? QStringLiteral(" ") : QString::fromLatin1(key),
                    QString::fromLatin1(key) == "space" ? KeyCodes::space : KeyCodes::unknown),
                true);
        const QCursor cursor = board->cursor();
        switch (c.expected) {
        case 0:
            EXPECT_EQ(cursor.shape(), Qt::ArrowCursor) << c.name;
            break;
        case 1:
            EXPECT_EQ(cursor.shape(), Qt::OpenHandCursor) << c.name;
            break;
        case 2:
            EXPECT_EQ(cursor.pixmap().cacheKey(), BoardView::zoomCursor().pixmap().cacheKey()) << c.name;
            break;
        case 3:
            EXPECT_EQ(cursor.pixmap().cacheKey(), BoardView::rotateCursor().pixmap().cacheKey()) << c.name;
            break;
        }
    }
    // The last case leaves its rotate key held on purpose: the focus check below needs a held key
    // to forget, so just the lock is undone here.
    board->setBoardLocked(false);

    // Losing the focus forgets held keys, so none stays stuck.
    ASSERT_FALSE(board->heldGestureBindings().isEmpty());
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(board, &out);
    EXPECT_TRUE(board->heldGestureBindings().isEmpty());

    // A gesture bound to a modifier is held while the modifier is down, without any key recorded.
    GestureStore::setBinding(QStringLiteral("alt"), QStringLiteral("gesturePan"));
    // The modifier state is set before the event is sent, so the state and the event agree when
    // the canvas picks its cursor.
    ModifierState::setForTesting(ModifierFlags(ModifierFlag::alt));
    board->flagsChanged(KeyEvent::flagsChanged(ModifierFlag::alt));
    EXPECT_EQ(board->cursor().shape(), Qt::OpenHandCursor);
    // This list holds recorded keys, so a gesture held through a modifier does not appear in it
    // although the cursor already shows the pan.
    EXPECT_TRUE(board->heldGestureBindings().isEmpty());
}

TEST(CanvasCursors, HandleCursorsAndDiscs)
{
    // Handles run around the frame with corners on even numbers and sides on odd ones, so a handle
    // and its opposite, such as 0 and 4, share a cursor. The 9 lies outside 0 to 7 and checks the
    // fallback, a horizontal resize cursor.
    const std::pair<int, Qt::CursorShape> cases[] = {{0, Qt::SizeFDiagCursor}, {4, Qt::SizeFDiagCursor},
        {2, Qt::SizeBDiagCursor}, {6, Qt::SizeBDiagCursor}, {1, Qt::SizeVerCursor}, {5, Qt::SizeVerCursor},
        {3, Qt::SizeHorCursor}, {7, Qt::SizeHorCursor}, {9, Qt::SizeHorCursor}};
    for (const auto& [handle, shape] : cases)
        EXPECT_EQ(BoardView::cursorForHandle(handle).shape(), shape) << handle;

    // The drawn cursors: a white disc, outlined, with a dark symbol in the middle, hot spot centred.
    const QImage disc = CanvasCursors::discImage(QStringLiteral("magnifyingglass"));
    EXPECT_EQ(disc.size(), QSize(20, 20));
    EXPECT_EQ(qAlpha(disc.pixel(0, 0)), 0);
    // Pixel (3, 10) lies on the middle row between the outline and the symbol, so it must show the
    // disc's plain white.
    EXPECT_EQ(qRed(disc.pixel(3, 10)), 255);
    int dark = 0;
    // Looks at the central 10 × 10 pixels and adds one for each whose red value is below 128. More
    // than 5 out of 100 is enough to prove a symbol was drawn, without depending on its exact
    // rendering.
    for (int y = 5; y < 15; ++y)
        for (int x = 5; x < 15; ++x)
            dark += qRed(disc.pixel(x, y)) < 128;
    EXPECT_GT(dark, 5);
    // The image is 20 pixels wide and high, so (10, 10) is its centre.
    EXPECT_EQ(BoardView::rotateCursor().hotSpot(), QPoint(10, 10));
}

TEST_F(HoverTest, AccessibleHoverButtons)
{
    QAccessibleInterface* canvas = QAccessible::queryAccessibleInterface(board);
    ASSERT_TRUE(canvas);
    // Counts the children that are not image buttons. The buttons come after these, so button i is
    // child base + i, and the count must fall back to base once no image is selected.
    const int base = canvas->childCount() - int(board->accessibilityImageControls().size());
    image->setContentZoom(2); // the move button shows, but has no element
    image->setContentZoom(1);
    auto elements = board->accessibilityImageControls();
    ASSERT_EQ(elements.size(), size_t(4));
    EXPECT_EQ(canvas->childCount(), base + 4);
    const QString labels[]
        = {QStringLiteral("Drag/click to zoom image"), QStringLiteral("Drag/click to rotate image"),
            QStringLiteral("Flip image horizontally"), QStringLiteral("Reset image")};
    // Checks the tree in both directions: from index to element and from element back to the same
    // index. A screen reader that walks the tree needs the two to agree.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(canvas->child(base + int(i)), elements[i]);
        EXPECT_EQ(elements[i]->text(QAccessible::Name), labels[i]);
        EXPECT_EQ(elements[i]->role(), QAccessible::Button);
        EXPECT_EQ(canvas->indexOfChild(elements[i]), base + int(i));
    }
    EXPECT_FALSE(elements[3]->isEnabled) << "nothing to reset yet";
    EXPECT_FALSE(elements[3]->accessibilityPerformPress());

    // Two presses of zoom: two steps of 1.25, two undo steps; the same elements come back.
    const size_t steps = controller->document().undoDepth();
    auto* action = elements[0]->actionInterface();
    ASSERT_TRUE(action);
    // One press goes through the toolkit's action interface and the next straight to the element;
    // both must take the same path and each add an undo step. From 1, two steps give 1.25 × 1.25 =
    // 1.5625.
    action->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(elements[0]->accessibilityPerformPress());
    EXPECT_NEAR(image->contentZoom(), 1.5625, 1e-12);
    EXPECT_EQ(controller->document().undoDepth(), steps + 2);
    // The element pointers must stay the same after an edit, because an assistive client may still
    // hold the earlier ones.
    EXPECT_EQ(board->accessibilityImageControls(), elements);
    EXPECT_TRUE(board->accessibilityImageControls()[3]->isEnabled);
    EXPECT_TRUE(controller->document().isDirty());

    image->setContentZoom(8);
    // The zoom is already at its limit of 8, so another step in leaves it there.
    elements[0]->accessibilityPerformPress();
    EXPECT_EQ(image->contentZoom(), 8);
    elements[1]->accessibilityPerformPress();
    EXPECT_NEAR(image->rotation(), std::numbers::pi / 4, 1e-12);
    elements[2]->accessibilityPerformPress();
    EXPECT_TRUE(image->flipX());
    // The list is requested again before reset is pressed: this button was disabled when the
    // elements were first fetched, and a disabled element ignores a press.
    board->accessibilityImageControls()[3]->accessibilityPerformPress();
    EXPECT_FALSE(image->hasImageTransformChanges());

    select({note});
    EXPECT_TRUE(board->accessibilityImageControls().empty());
    EXPECT_EQ(canvas->childCount(), base);
}

TEST(DrawnAccessibilityElement, DefaultsAndPress)
{
    QWidget parent;
    auto element = DrawnAccessibilityElement::make(&parent);
    EXPECT_EQ(element->accessibilityRole(), QAccessible::Button);
    EXPECT_EQ(element->accessibilityLabel(), QString());
    EXPECT_FALSE(element->accessibilityHelp());
    EXPECT_TRUE(element->isEnabled);
    EXPECT_TRUE(element->accessibilityActionNames().isEmpty());
    // With no handler set there is nothing to run, so the press reports failure even though the
    // element is enabled.
    EXPECT_FALSE(element->accessibilityPerformPress());
    EXPECT_EQ(element->accessibilityParent(), &parent);

    int presses = 0;
    element->onPress = [&] { ++presses; };
    EXPECT_EQ(element->accessibilityActionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    // Being disabled outweighs having a handler: the press returns false and the handler is not
    // called, so the count stays at 0.
    element->isEnabled = false;
    EXPECT_FALSE(element->accessibilityPerformPress());
    EXPECT_EQ(presses, 0);
    element->isEnabled = true;
    EXPECT_TRUE(element->accessibilityPerformPress());
    EXPECT_EQ(presses, 1);

    // Never shown: no place on the screen. Shown: the rectangle moves with the view.
    element->frameInView = QRectF(10, 20, 30, 40);
    EXPECT_EQ(element->accessibilityFrame(), QRect());
    parent.setGeometry(100, 100, 200, 200);
    parent.show();
    EXPECT_EQ(element->accessibilityFrame().size(), QSize(30, 40));
    // Compared with the parent's own mapping and not with a fixed (110, 120), because the window
    // system may place the window somewhere else than asked.
    EXPECT_EQ(element->accessibilityFrame().topLeft(), parent.mapToGlobal(QPoint(10, 20)));
}

TEST_F(HoverTest, FrameResizeModeEntersOnlyForOneImage)
{
    select({image, note});
    board->beginFrameResize();
    EXPECT_FALSE(board->frameResizeActiveForTesting()) << "two items: a beep";
    select({note});
    board->beginFrameResize();
    EXPECT_FALSE(board->frameResizeActiveForTesting()) << "a note";

    select({image});
    // Hovers a control first, so that entering the mode can be seen to drop it.
    moveOver(ItemControl::zoom);
    controller->execute(QStringLiteral("resizeFrame"));
    EXPECT_TRUE(board->frameResizeActiveForTesting());
    EXPECT_FALSE(board->frameResizePendingForTesting());
    EXPECT_FALSE(board->hoverControl());
    EXPECT_FALSE(board->frameConfirmBarRectForTesting()) << "no bar before a change";

    // Moving in the mode shows resize cursors over the handles and no hover controls.
    const auto corner = board->frameResizeHandlePointForTesting(4, *image);
    ASSERT_TRUE(corner);
    // Handle 4 is the bottom right corner, half of 300 × 200 away from the centre. Index 8 is one
    // past the last handle and yields no point.
    EXPECT_EQ(*corner, viewOf(image) + QPointF(150, 100));
    EXPECT_FALSE(board->frameResizeHandlePointForTesting(8, *image));
    // Three points off in both directions still counts as on the handle.
    move(*corner + QPointF(3, 3));
    EXPECT_EQ(board->cursor().shape(), Qt::SizeFDiagCursor);
    moveOver(ItemControl::zoom);
    EXPECT_FALSE(board->hoverControl());
    EXPECT_EQ(board->cursor().shape(), Qt::ArrowCursor);
    // Feeds the point of handle 7 back into the hit test, which must return the same index.
    EXPECT_EQ(board->frameResizeHandleIndex(*board->frameResizeHandlePointForTesting(7, *image)), 7);

    // Keys other than Escape and Return do nothing; Return without a change leaves without a step.
    const size_t steps = controller->document().undoDepth();
    board->keyDown(KeyEvent::keyDown(QStringLiteral("z"), KeyCodes::z));
    EXPECT_TRUE(board->frameResizeActiveForTesting());
    // The z key would normally start the zoom gesture; in this mode it must not be recorded, or it
    // would still be held after leaving.
    EXPECT_TRUE(board->heldGestureBindings().isEmpty());
    board->keyDown(KeyEvent::keyDown(QStringLiteral("\r"), KeyCodes::returnKey));
    EXPECT_FALSE(board->frameResizeActiveForTesting());
    EXPECT_EQ(controller->document().undoDepth(), steps);

    // Any other command, or a selection change, ends the mode.
    controller->execute(QStringLiteral("resizeFrame"));
    ASSERT_TRUE(board->frameResizeActiveForTesting());
    controller->execute(QStringLiteral("selectAll"));
    EXPECT_FALSE(board->frameResizeActiveForTesting());

    // On a locked board nothing happens.
    select({image});
    // With the single image selected the mode would otherwise open, so the lock is the one thing
    // that refuses it.
    board->setBoardLocked(true);
    board->beginFrameResize();
    EXPECT_FALSE(board->frameResizeActiveForTesting());
}

TEST_F(HoverTest, ClicksOnTheControlsStepThePicture)
{
    // A click scales by 1.25 or, with Shift, by its inverse 1 / 1.25 = 0.8, and turns by an eighth
    // of a circle either way. Starting from a reset image, the other two values in each row must
    // stay at their defaults.
    struct Case
    {
        const char* name;
        ItemControl control;
        Qt::KeyboardModifiers modifiers;
        double zoom;
        double rotation;
        bool flipped;
    } cases[] = {
        {"zoom in", ItemControl::zoom, Qt::NoModifier, 1.25, 0, false},
        {"zoom out with Shift", ItemControl::zoom, Qt::ShiftModifier, 0.8, 0, false},
        {"turn right", ItemControl::rotate, Qt::NoModifier, 1, std::numbers::pi / 4, false},
        {"turn left with Shift", ItemControl::rotate, Qt::ShiftModifier, 1, -std::numbers::pi / 4, false},
        {"flip", ItemControl::flip, Qt::NoModifier, 1, 0, true},
    };
    for (const auto& c : cases) {
        image->resetImageTransform();
        // Read after the reset, so that the comparison counts the click alone.
        const size_t steps = undoSteps();
        click(controlCenter(c.control), c.modifiers);
        EXPECT_NEAR(image->contentZoom(), c.zoom, 1e-12) << c.name;
        EXPECT_NEAR(image->rotation(), c.rotation, 1e-12) << c.name;
        EXPECT_EQ(image->flipX(), c.flipped) << c.name;
        EXPECT_EQ(undoSteps(), steps + 1) << c.name;
        EXPECT_EQ(scene().selection, ItemIDSet{image->id()}) << c.name;
    }
    EXPECT_TRUE(controller->document().isDirty());

    // Reset is live after a change and puts everything back in one step.
    click(controlCenter(ItemControl::zoom));
    const size_t steps = undoSteps();
    click(controlCenter(ItemControl::resetImage));
    EXPECT_FALSE(image->hasImageTransformChanges());
    EXPECT_EQ(undoSteps(), steps + 1);
    // A click on the reset button with nothing to reset, or on the bar between buttons, is swallowed.
    click(controlCenter(ItemControl::resetImage));
    const QRectF bar = board->controlBarRectForTesting(*image);
    // Two points in from the left edge lies on the bar's background, before the first button.
    click(QPointF(bar.left() + 2, bar.center().y()));
    // The depth is still the one left by the reset, so neither swallowed click added a step. The
    // unchanged selection shows that they did not fall through to the canvas either.
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(scene().selection, ItemIDSet{image->id()});

    // At the zoom limit a click leaves the zoom at 8.
    image->setContentZoom(8);
    click(controlCenter(ItemControl::zoom));
    EXPECT_EQ(image->contentZoom(), 8);
}

TEST_F(HoverTest, DraggingTheControlsFollowsThePointer)
{
    // Zoom: only horizontal travel beyond 2 points counts; the release adds no click step.
    const QPointF zoom = controlCenter(ItemControl::zoom);
    size_t steps = undoSteps();
    // The first move goes 2 points sideways and 30 down, which does not yet start a zoom. The last
    // one is 50 to the right of the press, and the full 50 count, not 48: exp(0.008 × 50) is about
    // 1.49. A click step added on release would multiply this by a further 1.25.
    drag({zoom, zoom + QPointF(2, 30), zoom + QPointF(50, 0)});
    EXPECT_NEAR(image->contentZoom(), std::exp(0.008 * 50), 1e-9);
    EXPECT_EQ(undoSteps(), steps + 1);

    // Rotate with Shift lands on a multiple of 45 degrees.
    image->resetImageTransform();
    const QPointF rotate = controlCenter(ItemControl::rotate);
    steps = undoSteps();
    drag({rotate, rotate + QPointF(40, 90), rotate + QPointF(80, 170)}, Qt::ShiftModifier);
    // Expresses the angle in units of 45 degrees, so that a snapped rotation is a whole number.
    // Zero would pass that test too, hence the separate check that the picture turned at all.
    const double steps45 = image->rotation() / (std::numbers::pi / 4);
    EXPECT_NEAR(steps45, std::round(steps45), 1e-9);
    EXPECT_NE(image->rotation(), 0);
    EXPECT_EQ(undoSteps(), steps + 1);

    // The move button pans a zoomed picture inside its card.
    image->resetImageTransform();
    image->setContentZoom(2);
    // This local hides the fixture's move() for the rest of the test.
    const QPointF move = controlCenter(ItemControl::move);
    drag({move, move + QPointF(30, 20)});
    EXPECT_EQ(image->contentOffset(), QPointF(30, 20));
    EXPECT_EQ(image->center(), QPointF(0, 0)) << "the card stays";
}

TEST_F(HoverTest, FrameResizeRunIsOneStep)
{
    image->setFocusZoom(2.5);
    image->setFocusRotation(1);
    const QSizeF size = image->size();
    const QPointF right = viewOf(image) + QPointF(150, 0);
    controller->execute(QStringLiteral("resizeFrame"));
    const size_t steps = undoSteps();

    // Dragging the right handle 100 points left narrows the card; the picture stays on the board.
    drag({right, right - QPointF(50, 0), right - QPointF(100, 0)});
    EXPECT_TRUE(board->frameResizePendingForTesting());
    // The left edge stays at -150 while the right one goes from 150 to 50, which gives a width of
    // 200 and a centre at -50. To keep the picture where it was, its scale becomes 300 / 200 = 1.5
    // and its offset 50, cancelling the card's shift.
    EXPECT_EQ(image->size(), QSizeF(200, 200));
    EXPECT_EQ(image->center(), QPointF(-50, 0));
    EXPECT_NEAR(image->contentScale().width(), 1.5, 1e-12);
    EXPECT_EQ(image->contentOffset(), QPointF(50, 0));
    EXPECT_EQ(undoSteps(), steps) << "no step before Apply";
    ASSERT_TRUE(board->frameConfirmBarRectForTesting());
    // The bar sits 14 points under the card, centred on it.
    const QPointF origin = board->viewPoint({0, 0});
    // The card's centre is 50 left of the origin and half the bar's width is 94. The card reaches
    // 100 below the origin, and the gap of 14 makes 114.
    EXPECT_EQ(
        *board->frameConfirmBarRectForTesting(), QRectF(origin.x() - 50 - 94, origin.y() + 114, 188, 30));

    // Shift keeps the proportions for a second drag from the bottom handle.
    const QPointF bottom = board->frameResizeHandlePointForTesting(5, *image).value();
    // The card is 200 × 200 by now, so pulling the bottom up by 100 halves the height, and Shift
    // makes the width follow to 100.
    drag({bottom, bottom - QPointF(0, 100)}, Qt::ShiftModifier);
    EXPECT_EQ(image->size(), QSizeF(100, 100));
    EXPECT_TRUE(board->frameResizeActiveForTesting());

    // The Apply button ends the run as one step; undo brings back the frame from before it.
    click(board->frameConfirmBarRectForTesting()->topLeft() + QPointF(20, 15));
    EXPECT_FALSE(board->frameResizeActiveForTesting());
    // Two separate drags were made since the mode began, yet the depth rises by just one.
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_TRUE(controller->document().isDirty());
    controller->undo();
    // Looked up by id after the undo and not read through the fixture's pointer, so the check
    // applies to the item the scene holds now.
    const BoardItemPtr restored = scene().item(image->id());
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->size(), size);
    EXPECT_EQ(restored->contentScale(), QSizeF(1, 1));
}

TEST_F(HoverTest, FrameResizeCancelRestoresEverything)
{
    // The focus values are moved off their defaults, so that a cancel which reset them, and did
    // not preserve them, would show.
    image->setFocusZoom(2.5);
    image->setFocusPan({4, 5});
    image->setFocusFlipX(true);
    // Read once before the loop, so an extra step left by one way of leaving is caught. The handle
    // position below is shared by the cases too, which holds because each cancel has to restore
    // the original frame.
    const size_t steps = undoSteps();
    const QPointF right = viewOf(image) + QPointF(150, 0);

    // The lambdas ask for the confirm bar when they run, after the drags, since there is no bar
    // before the frame has changed. Twenty points in from its right end is the Cancel button,
    // while (2, 2) from its corner is background.
    struct Case
    {
        const char* name;
        std::function<void()> leave;
    } cases[] = {
        {"Escape", [&] { board->keyDown(KeyEvent::keyDown(QStringLiteral("\x1b"), KeyCodes::escape)); }},
        {"a press on empty board", [&] { click(QPointF(20, 500)); }},
        {"a press on the confirm bar's background",
            [&] { click(board->frameConfirmBarRectForTesting()->topLeft() + QPointF(2, 2)); }},
        {"the Cancel button",
            [&] { click(board->frameConfirmBarRectForTesting()->topRight() + QPointF(-20, 15)); }},
        {"a selection change", [&] { controller->execute(QStringLiteral("selectAll")); }},
    };
    for (const auto& c : cases) {
        // A case may have changed the selection, as selecting all does, and the mode opens for a
        // single image only.
        select({image});
        controller->execute(QStringLiteral("resizeFrame"));
        // This drag takes the width from 300 to 240 and the next one the height from 200 to 160,
        // so a cancel has to bring back both sides, the centre and the picture's scale and offset.
        drag({right, right - QPointF(60, 0)});
        const QPointF bottom = board->frameResizeHandlePointForTesting(5, *image).value();
        drag({bottom, bottom - QPointF(0, 40)});
        // The bar exists while a change is pending, so stopping here keeps the cases from
        // dereferencing an empty rectangle.
        ASSERT_TRUE(board->frameResizePendingForTesting()) << c.name;
        c.leave();
        EXPECT_FALSE(board->frameResizeActiveForTesting()) << c.name;
        EXPECT_EQ(image->size(), QSizeF(300, 200)) << c.name;
        EXPECT_EQ(image->center(), QPointF(0, 0)) << c.name;
        EXPECT_EQ(image->contentScale(), QSizeF(1, 1)) << c.name;
        EXPECT_EQ(image->contentOffset(), QPointF(0, 0)) << c.name;
        EXPECT_EQ(image->focusZoom(), 2.5) << c.name;
        EXPECT_EQ(image->focusPan(), QPointF(4, 5)) << c.name;
        EXPECT_TRUE(image->focusFlipX()) << c.name;
        EXPECT_EQ(undoSteps(), steps) << c.name;
    }
}

TEST_F(HoverTest, GizmoTooltipsAndCursors)
{
    // Well below the bar: the rotation zone under the bottom edge, the green handle, a side handle.
    const QPointF c = viewOf(image);
    // The card's bottom edge is 100 below its centre, so this point lies 26 outside it.
    move(c + QPointF(0, 100 + 26));
    EXPECT_EQ(board->toolTip(), QStringLiteral("Double-click to reset rotation"));
    EXPECT_EQ(board->cursor().pixmap().cacheKey(), BoardView::rotateCursor().pixmap().cacheKey());
    EXPECT_TRUE(board->rotationHitForTesting(c + QPointF(0, 100 + 26)));
    EXPECT_EQ(board->rotationHandlePointsForTesting().size(), size_t(6));

    // Three points inside the bottom right corner, which is close enough to hit the green handle
    // there.
    move(c + QPointF(150 - 3, 100 - 3));
    EXPECT_EQ(board->toolTip(), QStringLiteral("Double-click to reset resize"));
    EXPECT_EQ(board->cursor().shape(), Qt::SizeFDiagCursor);
    EXPECT_EQ(board->greenHandlePointForTesting(), c + QPointF(150, 100));

    // Near the middle of the left edge, 4 points off its handle. Side handles have a resize cursor
    // but no double-click hint.
    move(c + QPointF(-150, 4));
    EXPECT_EQ(board->toolTip(), QString());
    EXPECT_EQ(board->cursor().shape(), Qt::SizeHorCursor);
    // Still on the left edge, but 60 below its middle handle and 40 above the corner, so no handle
    // is hit and the outline answers. The next point lies well inside the card, where the plain
    // arrow returns.
    move(c + QPointF(-150, 60));
    EXPECT_EQ(board->cursor().shape(), Qt::OpenHandCursor) << "on the outline band";
    move(c + QPointF(-60, 60));
    EXPECT_EQ(board->cursor().shape(), Qt::ArrowCursor);

    // With a note in the selection there are no rotation zones; on a locked board no green tooltip.
    select({image, note});
    EXPECT_TRUE(board->rotationHandlePointsForTesting().empty());
    select({image});
    board->setBoardLocked(true);
    // The same spot gave the resize hint before, so the lock is what removes it.
    move(c + QPointF(150 - 3, 100 - 3));
    EXPECT_EQ(board->toolTip(), QString());
    EXPECT_TRUE(board->rotationHandlePointsForTesting().empty());
}
