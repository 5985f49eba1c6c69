/*
 * Sends pointer and key events to a live board canvas and checks what becomes of a held gesture
 * when something else arrives before its release. The tests share a fixture whose controller
 * supplies the scene, the undo history and the canvas. Some of them call SetUp again for each
 * case, which replaces the controller, so items and event drivers have to be made after that call.
 * Outcomes are read from card positions, the camera, the undo depth and the edited mark.
 */
#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "focus/FocusView.h"
#include "platform/ClickCounter.h"
#include "platform/ModifierState.h"
#include "platform/SettingsStore.h"
#include "shell/BoardController.h"
#include "support/BoardFixtures.h"
#include "support/EventDriver.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace mosaro;

namespace {

// A board window whose canvas gets real toolkit events while a gesture is held: commands, other
// buttons and gesture keys that arrive in the middle of it.
class GestureInterruptionTest : public ::testing::Test
{
protected:
    // Runs once from the test framework and again from the case loops. The new controller replaces
    // the old one, so view is fetched again; the earlier pointer came from the controller just
    // dropped.
    void SetUp() override
    {
        SettingsStore::shared().usePrivateStore();
        ModifierState::setForTesting(ModifierFlags{});
        ClickCounter::shared().reset();
        controller = std::make_unique<BoardController>();
        view = controller->boardView();
        // With the camera on the origin at scale 1, board and view distances are equal, so a drag
        // of 30 points moves a card by 30.
        scene().camera = Camera{{0, 0}, 1};
    }
    void TearDown() override { ModifierState::setForTesting(std::nullopt); }

    Scene& scene() { return *controller->scene(); }
    QPointF at(QPointF board) const { return view->viewPoint(board); }
    BoardItemPtr addImage(QPointF center, QSizeF size = {100, 80})
    {
        return fixtures::addItem(scene(), ItemKind::image, size, center);
    }
    // The x of the item's centre, none once it is gone from the board.
    std::optional<double> xOf(const ItemID& id)
    {
        // Looked up by id on each call, so the answer comes from the object the scene holds now,
        // whatever undo or delete did before.
        const auto item = scene().item(id);
        return item ? std::optional(item->center().x()) : std::nullopt;
    }

    std::unique_ptr<BoardController> controller;
    BoardView* view = nullptr;
};

} // namespace

// The held drag is closed as an undo step where it has got to, and only then does the command run.
// Undo takes back that drag alone; delete and nudge add a step after it.
TEST_F(GestureInterruptionTest, ACommandDuringADragRunsAfterTheDragAsAStepOfItsOwn)
{
    struct Case
    {
        const char* name;
        Qt::Key key;
        QString text;
        Qt::KeyboardModifiers modifiers;
        std::optional<double> xAfterRelease;
        // The item's x after each undo, back to the state before the first move.
        std::vector<double> undoneXs;
    };
    const double nudged = 150 + BoardController::nudgeStep;
    // The first drag leaves the card at 100 and the second is caught at 150. Ctrl+Z ends the
    // second there and undoes it, giving 100 with one step left, back to 0. After a delete, the
    // undos bring the card back at 150, then 100, then 0.
    const Case cases[] = {
        {"undo", Qt::Key_Z, QStringLiteral("z"), Qt::ControlModifier, 100, {0}},
        {"delete", Qt::Key_Backspace, QString(), Qt::NoModifier, std::nullopt, {150, 100, 0}},
        {"nudge", Qt::Key_Right, QString(), Qt::NoModifier, nudged, {150, 100, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        const auto image = addImage({0, 0});
        const ItemID id = image->id();
        fixtures::EventDriver events(view);
        events.dragFromTo(at({0, 0}), at({100, 0}));
        ASSERT_EQ(xOf(id), 100.0);

        events.press(at({100, 0}));
        events.drag(at({125, 0}));
        events.drag(at({150, 0}));
        events.keyPress(k.key, k.text, k.modifiers);
        events.keyRelease(k.key, k.text, k.modifiers);
        // The rest of the drag belongs to a gesture that has ended.
        events.drag(at({180, 0}));
        events.release(at({180, 0}));

        EXPECT_EQ(xOf(id), k.xAfterRelease);
        std::vector<double> undone;
        // The cap of five ends the loop even if undo never runs out, and -1 records a missing
        // card, a value no case expects.
        while (controller->document().canUndo() && undone.size() < 5) {
            controller->undo();
            undone.push_back(xOf(id).value_or(-1));
        }
        EXPECT_EQ(undone, k.undoneXs);
        TearDown();
    }
}

// The left drag keeps the canvas until its own release. The moves made while the middle button is
// down still carry the card, so it goes from 0 to 90 in one undo step.
TEST_F(GestureInterruptionTest, AMiddlePressDuringALeftDragLeavesTheDragWhole)
{
    const auto image = addImage({0, 0});
    const Camera camera = scene().camera;
    fixtures::EventDriver events(view);

    events.press(at({0, 0}));
    events.drag(at({50, 0}));
    events.press(at({50, 0}), Qt::MiddleButton);
    events.drag(at({80, 0}));
    events.release(at({80, 0}), Qt::MiddleButton);
    events.drag(at({90, 0}));
    events.release(at({90, 0}));

    EXPECT_EQ(image->center(), QPointF(90, 0));
    EXPECT_EQ(scene().camera.center, camera.center) << "no pan started under the left drag";
    EXPECT_TRUE(std::holds_alternative<Interactions::None>(view->interaction()));
    EXPECT_TRUE(controller->document().isDirty());
    ASSERT_EQ(controller->document().undoDepth(), 1u);
    controller->undo();
    EXPECT_EQ(scene().item(image->id())->center(), QPointF(0, 0));

    // On its own the middle button still pans, and its release ends the pan.
    events.press(at({0, 0}), Qt::MiddleButton);
    // Panning moves the camera against the pointer: 30 to the right puts its centre at -30.
    events.drag(at({30, 0}));
    events.release(at({30, 0}), Qt::MiddleButton);
    EXPECT_EQ(scene().camera.center, QPointF(-30, 0));
    EXPECT_TRUE(std::holds_alternative<Interactions::None>(view->interaction()));
}

// The key goes down plain and comes up under a modifier. If the release were matched with its
// modifiers, the gesture would stay held and later drags would still pan or zoom.
TEST_F(GestureInterruptionTest, AGestureKeyReleasedUnderAModifierIsNoLongerHeld)
{
    struct Case
    {
        const char* name;
        bool focus;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {
        {"canvas, Ctrl", false, Qt::ControlModifier},
        {"canvas, Alt", false, Qt::AltModifier},
        {"canvas, Meta", false, Qt::MetaModifier},
        {"Focus, Ctrl", true, Qt::ControlModifier},
        {"Focus, Alt", true, Qt::AltModifier},
        {"Focus, Meta", true, Qt::MetaModifier},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        const auto image = addImage({0, 0});
        if (k.focus) {
            controller->setMode(2);
            FocusView* focus = controller->focusView();
            fixtures::EventDriver keys(focus);
            keys.keyPress(Qt::Key_Z, QStringLiteral("z"));
            ASSERT_TRUE(focus->gestureHeldForTesting(QStringLiteral("gestureZoom")));
            keys.keyRelease(Qt::Key_Z, QStringLiteral("z"), k.modifiers);
            EXPECT_FALSE(focus->gestureHeldForTesting(QStringLiteral("gestureZoom")));
            EXPECT_TRUE(focus->heldGestureBindingsForTesting().isEmpty());
        } else {
            fixtures::EventDriver events(view);
            events.keyPress(Qt::Key_Space, QStringLiteral(" "));
            ASSERT_TRUE(view->gestureHeldForTesting(QStringLiteral("gesturePan")));
            events.keyRelease(Qt::Key_Space, QStringLiteral(" "), k.modifiers);
            EXPECT_FALSE(view->gestureHeldForTesting(QStringLiteral("gesturePan")));
            // The next plain drag moves the image instead of panning.
            events.dragFromTo(at({0, 0}), at({40, 0}));
            EXPECT_EQ(image->center(), QPointF(40, 0));
            EXPECT_EQ(scene().camera.center, QPointF(0, 0));
        }
        TearDown();
    }
}

TEST_F(GestureInterruptionTest, AnAltDragThatCannotPanThePictureChangesNothingOfIt)
{
    fixtures::EventDriver events(view);
    const auto setFocusView = [](BoardItem& item) {
        item.setFocusZoom(3);
        item.setFocusRotation(0.5);
    };

    // A picture that fills its card: the press is a plain one and moves the card.
    const auto fitted = addImage({0, 0});
    setFocusView(*fitted);
    events.dragFromTo(at({0, 0}), at({20, 10}), Qt::AltModifier);
    EXPECT_EQ(fitted->contentOffset(), QPointF(0, 0));
    EXPECT_EQ(fitted->center(), QPointF(20, 10));
    EXPECT_EQ(fitted->focusZoom(), 3);
    EXPECT_EQ(fitted->focusRotation(), 0.5);

    // A zoomed picture already at its limit: dragging further against it is no edit at all.
    const auto zoomed = addImage({400, 0}, {100, 100});
    // At zoom 2 the picture is 200 wide in a card of 100, so it can shift by (200 - 100) / 2 = 50
    // either way. The zoom is set before the clamp, which works from it.
    zoomed->setContentZoom(2);
    zoomed->setContentOffset({50, 0});
    zoomed->clampContentOffset();
    ASSERT_EQ(zoomed->contentOffset(), QPointF(50, 0));
    setFocusView(*zoomed);
    // The fitted card's move has already left a step and the edited mark, so the count is taken
    // and the mark cleared before the next drag.
    const size_t steps = controller->document().undoDepth();
    controller->document().setDirty(false);
    events.dragFromTo(at({400, 0}), at({430, 0}), Qt::AltModifier);
    EXPECT_EQ(zoomed->contentOffset(), QPointF(50, 0));
    EXPECT_EQ(controller->document().undoDepth(), steps);
    EXPECT_FALSE(controller->document().isDirty());
    EXPECT_EQ(zoomed->focusZoom(), 3);
    EXPECT_EQ(zoomed->focusRotation(), 0.5);

    // Away from the limit the same drag pans, as one step.
    events.dragFromTo(at({400, 0}), at({370, 0}), Qt::AltModifier);
    EXPECT_EQ(zoomed->contentOffset(), QPointF(20, 0));
    EXPECT_EQ(controller->document().undoDepth(), steps + 1);
    EXPECT_TRUE(controller->document().isDirty());
}
