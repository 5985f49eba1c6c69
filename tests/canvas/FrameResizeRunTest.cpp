/*
 * Drives the frame-resize mode with mouse and key events and checks that ending it by Return
 * leaves one undo step, while Escape or another command leaves none. The fixture builds a
 * controller with one selected image; a test enters the mode through the resizeFrame command, then
 * reads the card width, undo depth and dirty flag. A second test presses an accessibility element
 * obtained before the mode began and expects no effect.
 */
#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "canvas/DrawnAccessibilityElement.h"
#include "platform/ClickCounter.h"
#include "platform/ModifierState.h"
#include "platform/SettingsStore.h"
#include "shell/BoardController.h"
#include "stores/AppSettings.h"
#include "support/BoardFixtures.h"
#include "support/EventDriver.h"

#include <gtest/gtest.h>

using namespace mosaro;

namespace {

// One image 200 x 100 at the origin, selected, in frame-resize mode, with its right handle
// dragged through real toolkit events.
class FrameResizeRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Settings, modifiers and the click count are shared beyond the fixture, so each gets a
        // known state before the controller is built; clicks of an earlier pass must not carry
        // over.
        SettingsStore::shared().usePrivateStore();
        AppSettings::shared().setKeepAspectRatio(false);
        ModifierState::setForTesting(ModifierFlags{});
        ClickCounter::shared().reset();
        controller = std::make_unique<BoardController>();
        view = controller->boardView();
        scene().camera = Camera{{0, 0}, 1};
        image = fixtures::addItem(scene(), ItemKind::image, {200, 100}, {0, 0});
        fixtures::selectItems(scene(), {image});
        controller->selectionDidChange();
        // Bound to the view just made, so it has to be rebuilt after every new controller.
        events.emplace(view);
    }
    void TearDown() override { ModifierState::setForTesting(std::nullopt); }

    Scene& scene() { return *controller->scene(); }
    QPointF at(double boardX) const { return view->viewPoint(QPointF(boardX, 0)); }
    double width() const { return controller->scene()->item(image->id())->size().width(); }
    size_t steps() const { return controller->document().undoDepth(); }
    // A whole drag of the right handle, which lies at the card's right edge, to a board x.
    void dragRightHandle(double toX)
    {
        // Taken from the card as it is now, so a second drag grips the moved handle: after a drag
        // to 80 the card spans -100 to 80, centre -10 plus half of 180.
        const double from = image->center().x() + image->size().width() / 2;
        events->dragFromTo(at(from), at(toX));
    }

    // Declared before events, so the driver is destroyed first.
    std::unique_ptr<BoardController> controller;
    BoardView* view = nullptr;
    BoardItemPtr image;
    std::optional<fixtures::EventDriver> events;
};

} // namespace

TEST_F(FrameResizeRunTest, EveryWayOfEndingTheRunEndsItsDragAndLeavesOneStepOrNone)
{
    enum class Stage { firstDrag, laterDrag, afterTwoDrags };
    struct Ending
    {
        const char* name;
        Qt::Key key;
        QString text;
        Qt::KeyboardModifiers modifiers;
        bool applies;
    };
    const Ending endings[] = {
        {"Return", Qt::Key_Return, QStringLiteral("\r"), Qt::NoModifier, true},
        {"Escape", Qt::Key_Escape, QString(QChar(0x1B)), Qt::NoModifier, false},
        {"a command (select all)", Qt::Key_A, QStringLiteral("a"), Qt::ControlModifier, false},
    };
    for (const Ending& ending : endings)
        for (const Stage stage : {Stage::firstDrag, Stage::laterDrag, Stage::afterTwoDrags}) {
            SCOPED_TRACE(testing::Message() << ending.name << ", stage " << int(stage));
            // Three endings by three stages make nine passes in one test body, so each pass builds
            // its own controller; the framework has already called SetUp once before the loop.
            SetUp();
            controller->execute(QStringLiteral("resizeFrame"));
            ASSERT_TRUE(view->frameResizeActive());

            // The handle reaches board x 60 (a card 160 wide) when the key comes.
            if (stage == Stage::firstDrag) {
                events->press(at(100));
                events->drag(at(80));
                events->drag(at(60));
            } else {
                dragRightHandle(80);
                if (stage == Stage::laterDrag) {
                    events->press(at(80));
                    events->drag(at(70));
                    events->drag(at(60));
                } else {
                    dragRightHandle(60);
                }
            }
            // The left edge stays at -100, so a handle at 60 gives 60 + 100 = 160, whether reached
            // in one drag or two.
            ASSERT_DOUBLE_EQ(width(), 160);
            EXPECT_FALSE(controller->document().isDirty()) << "nothing is announced while the mode runs";

            events->keyPress(ending.key, ending.text, ending.modifiers);
            events->keyRelease(ending.key, ending.text, ending.modifiers);
            // The button is still down in these stages. The late drag and release must not resize
            // the card any more: reaching 40 would make it 140 wide.
            if (stage != Stage::afterTwoDrags) {
                events->drag(at(40));
                events->release(at(40));
            }

            EXPECT_FALSE(view->frameResizeActive());
            EXPECT_FALSE(view->frameResizePendingForTesting());
            EXPECT_TRUE(std::holds_alternative<Interactions::None>(view->interaction()));
            EXPECT_DOUBLE_EQ(width(), ending.applies ? 160 : 200);
            // Two drags in one run still make a single step.
            EXPECT_EQ(steps(), ending.applies ? 1u : 0u);
            EXPECT_EQ(controller->document().isDirty(), ending.applies);

            // A later selection change leaves the outcome alone; undo brings back the whole card.
            controller->execute(QStringLiteral("clearSelection"));
            EXPECT_DOUBLE_EQ(width(), ending.applies ? 160 : 200);
            // A discarded run left no step to take back, so here the width simply has to stay 200.
            controller->undo();
            EXPECT_DOUBLE_EQ(width(), 200);
            TearDown();
        }
}

TEST_F(FrameResizeRunTest, TheHoverControlsCannotBePressedWhileTheModeRuns)
{
    // Fetched before the mode starts, since the list is empty while it runs.
    const std::vector<DrawnAccessibilityElement*> before = view->accessibilityImageControls();
    ASSERT_EQ(before.size(), 4u);
    controller->execute(QStringLiteral("resizeFrame"));
    ASSERT_TRUE(view->frameResizeActive());

    EXPECT_FALSE(view->controlOwnerID());
    // An assistive tool still holding the zoom element of before presses it.
    before.front()->accessibilityPerformPress();
    EXPECT_EQ(image->contentZoom(), 1);
    EXPECT_EQ(steps(), 0u);
    EXPECT_TRUE(view->frameResizeActive());
    EXPECT_TRUE(view->accessibilityImageControls().empty());

    // Once the mode ends the controls are back.
    events->keyPress(Qt::Key_Escape, QString(QChar(0x1B)));
    EXPECT_EQ(view->accessibilityImageControls().size(), 4u);
}
