/*
 * Sends mouse events to views and checks the PointerEvents that come out: click counts, types,
 * modifiers and locations. A recording view keeps what its handlers receive, in order of arrival.
 * The table test hands events straight to the widget with timestamps of its own, while the toolkit
 * test clicks through the window. Click counts come from one shared ClickCounter that outlives a
 * test, so each test resets it before its first event.
 */
#include "platform/ClickCounter.h"
#include "platform/View.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

using namespace mosaro;

namespace {

// A view that records the pointer events its responder methods receive.
class RecordingView : public View
{
public:
    using View::View;
    std::vector<PointerEvent> events;
    void mouseDown(const PointerEvent& e) override { events.push_back(e); }
    void mouseUp(const PointerEvent& e) override { events.push_back(e); }
    // Releases are recorded where they arrive at mouseUp. Should a right press end the series
    // without one, the pairing loop's bound of i + 1 < size() passes over it.
    void rightMouseDown(const PointerEvent& e) override { events.push_back(e); }
    void mouseDragged(const PointerEvent& e) override { events.push_back(e); }
    void mouseMoved(const PointerEvent& e) override { events.push_back(e); }

    std::vector<int> pressCounts() const
    {
        std::vector<int> counts;
        for (const auto& e : events)
            if (e.isPress())
                counts.push_back(e.clickCount);
        return counts;
    }
};

void send(QWidget* widget, QEvent::Type type, Qt::MouseButton button, QPointF pos, ulong timestampMs)
{
    // Qt's buttons() gives the state after the event, so a release of the one button leaves none
    // held.
    const Qt::MouseButtons held
        = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, held, Qt::NoModifier);
    event.setTimestamp(timestampMs);
    // Sent straight to the widget, a quick second press stays a plain press: Qt makes no
    // double-click event of it, and the count rests on our own counter.
    QApplication::sendEvent(widget, &event);
}

struct PressStep
{
    Qt::MouseButton button;
    QPointF position;
    // Counted from the press before, not from the start of the series.
    ulong timeMs;
    // When set, the counter is primed for this click count just before the press.
    int primed = 0;
};

struct ClickCase
{
    const char* name;
    std::vector<PressStep> presses;
    std::vector<int> expectedCounts;
};

} // namespace

class ClickCountTest : public ::testing::TestWithParam<ClickCase>
{
};

TEST_P(ClickCountTest, CountsSeriesOfPresses)
{
    ClickCounter::shared().reset();
    RecordingView view(QRectF(0, 0, 200, 100));
    const ulong interval = ulong(ClickCounter::doubleClickInterval() * 1000);
    ulong base = 1000000;
    for (const auto& step : GetParam().presses) {
        // The triple row presses at 1000000, 1000150 and 1000300. A late step with an interval of
        // 400 ms would come 450 ms after the press before it.
        const ulong t = base + (step.timeMs == ulong(-1) ? interval + 50 : step.timeMs);
        // Priming takes seconds and a global position, and gets the time and place of the very
        // press that follows. The button is fixed, so a primed step has to press the left one.
        if (step.primed)
            ClickCounter::shared().prime(
                step.primed, MouseButton::left, view.mapToGlobal(step.position), t / 1000.0);
        send(&view, QEvent::MouseButtonPress, step.button, step.position, t);
        send(&view, QEvent::MouseButtonRelease, step.button, step.position, t + 10);
        base = t;
    }
    EXPECT_EQ(view.pressCounts(), GetParam().expectedCounts);
    // The release reports the count of its press.
    for (size_t i = 0; i + 1 < view.events.size(); i += 2)
        EXPECT_EQ(view.events[i + 1].clickCount, view.events[i].clickCount);
}

// A marker rather than a delay: the test body swaps it for the interval plus 50 ms, as the table
// is built before the interval is read.
static const ulong late = ulong(-1); // just after the double-click interval

// In the last two rows the primed count wins over time and distance: a late press 80 pixels away
// counts 2, and one on the same spot after 100 ms counts 1.
INSTANTIATE_TEST_SUITE_P(Table, ClickCountTest,
    ::testing::Values(ClickCase{"single", {{Qt::LeftButton, {10, 10}, 0}}, {1}},
        ClickCase{"double", {{Qt::LeftButton, {10, 10}, 0}, {Qt::LeftButton, {10, 10}, 150}}, {1, 2}},
        ClickCase{"triple",
            {{Qt::LeftButton, {10, 10}, 0}, {Qt::LeftButton, {11, 10}, 150}, {Qt::LeftButton, {11, 11}, 150}},
            {1, 2, 3}},
        ClickCase{"too slow", {{Qt::LeftButton, {10, 10}, 0}, {Qt::LeftButton, {10, 10}, late}}, {1, 1}},
        ClickCase{"too far", {{Qt::LeftButton, {10, 10}, 0}, {Qt::LeftButton, {30, 10}, 100}}, {1, 1}},
        ClickCase{"other button", {{Qt::LeftButton, {10, 10}, 0}, {Qt::RightButton, {10, 10}, 100}}, {1, 1}},
        ClickCase{"primed double after a far slow press",
            {{Qt::LeftButton, {10, 10}, 0}, {Qt::LeftButton, {90, 10}, late, 2}}, {1, 2}},
        ClickCase{"primed single after a quick press",
            {{Qt::LeftButton, {10, 10}, 0}, {Qt::LeftButton, {10, 10}, 100, 1}}, {1, 1}}),
    [](const auto& info) {
        // Test names may hold letters, digits and underscores, so "too slow" becomes too_slow. Two
        // rows must not end up with the same name.
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// Through the window system the toolkit reports the second press of a double click as its own
// double-click event; it must count as the second click, not as a third.
TEST(ClickCount, ToolkitDoubleClickFoldsIntoOurCount)
{
    ClickCounter::shared().reset();
    RecordingView view(QRectF(0, 0, 200, 100));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QTest::mouseDClick(view.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_EQ(view.pressCounts(), (std::vector<int>{1, 2}));
    QTest::mouseClick(view.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    // The record still holds the 1 and 2 of the double click, so just the newest press is looked
    // at.
    EXPECT_EQ(view.pressCounts().back(), 1) << "a click after the interval starts a new series";
}

TEST(PointerTranslation, LocationsAndTypes)
{
    ClickCounter::shared().reset();
    View root(QRectF(0, 0, 300, 200));
    // The root owns the child as its Qt parent and deletes it; the test must not.
    auto* child = new RecordingView(QRectF(20, 30, 100, 50), &root); // y up: 30 from the bottom
    root.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
    // Widget pixel (10, 5) from the child's top-left is (10, 45) in its y-up coordinates.
    send(child, QEvent::MouseButtonPress, Qt::LeftButton, {10, 5}, 5000);
    // A move names no button of its own. The left button among those held is what makes this one a
    // drag and the later one a plain move.
    QMouseEvent drag(QEvent::MouseMove, QPointF(12, 5), child->mapToGlobal(QPointF(12, 5)), Qt::NoButton,
        Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier);
    QApplication::sendEvent(child, &drag);
    send(child, QEvent::MouseButtonRelease, Qt::LeftButton, {12, 5}, 5100);
    QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), child->mapToGlobal(QPointF(1, 1)), Qt::NoButton,
        Qt::NoButton, Qt::MetaModifier);
    QApplication::sendEvent(child, &move);
    // An ASSERT, because the indexing below would run past the end if an event were missing.
    ASSERT_EQ(child->events.size(), 4u);
    const auto& down = child->events[0];
    EXPECT_EQ(down.type, PointerEventType::leftMouseDown);
    EXPECT_EQ(down.location, QPointF(10, 45));
    // The child's bottom-left sits at (20, 30) of the root, which is the window's content.
    EXPECT_EQ(down.locationInWindow, QPointF(30, 75));
    EXPECT_DOUBLE_EQ(down.timestamp, 5.0);
    EXPECT_EQ(child->events[1].type, PointerEventType::leftMouseDragged);
    // Qt's Control arrives as cmd, and its Meta, further down, as ctrl.
    EXPECT_EQ(child->events[1].modifierFlags, ModifierFlags(ModifierFlag::shift | ModifierFlag::cmd));
    EXPECT_EQ(child->events[2].type, PointerEventType::leftMouseUp);
    EXPECT_EQ(child->events[3].type, PointerEventType::mouseMoved);
    EXPECT_EQ(child->events[3].modifierFlags, ModifierFlags(ModifierFlag::ctrl));
    // With no button held a move carries 0, not the count of the click just finished.
    EXPECT_EQ(child->events[3].clickCount, 0);
}
