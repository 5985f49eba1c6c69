#include "canvas/DrawDetailState.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

using namespace mosaro;

namespace {

// Runs the event loop until the condition holds or the generous time is up; returns whether it
// holds.
template <typename F> bool waitUntil(F condition, int timeoutMs = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!condition() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return condition();
}

} // namespace

TEST(DrawDetailState, FirstFrameOnlyRecordsTheZoom)
{
    DrawDetailState s;
    EXPECT_FALSE(s.lastDrawZoom().has_value());
    s.updateZoomRefinement(1.5);
    EXPECT_FALSE(s.zoomRefinementPending());
    EXPECT_EQ(s.lastDrawZoom(), 1.5);
    s.updateZoomRefinement(1.5);
    EXPECT_FALSE(s.zoomRefinementPending());
}

TEST(DrawDetailState, ZoomChangeArmsOneRefinementThatRedrawsOnce)
{
    DrawDetailState s;
    int redraws = 0;
    s.setRedraw([&] { ++redraws; });
    s.updateZoomRefinement(1);
    const double delayMs = DrawDetailState::zoomRefinementDelay * 1000;
    // Started before each arming, so it never reads less than the delay armed after it.
    QElapsedTimer sinceArmed;
    sinceArmed.start();
    s.updateZoomRefinement(2);
    EXPECT_TRUE(s.zoomRefinementPending());
    QTest::qWait(20);
    // A second change re-arms the one pending refinement rather than adding another. A loaded
    // machine may come back too late for that, when the first has run already.
    if (sinceArmed.elapsed() < delayMs) {
        EXPECT_EQ(redraws, 0);
    }
    const int beforeRearming = redraws;
    sinceArmed.start();
    s.updateZoomRefinement(3);
    EXPECT_TRUE(s.zoomRefinementPending());
    EXPECT_TRUE(waitUntil([&] { return !s.zoomRefinementPending(); }));
    EXPECT_GE(sinceArmed.elapsed(), delayMs);
    EXPECT_EQ(redraws, beforeRearming + 1);
    EXPECT_EQ(s.lastDrawZoom(), 3);
    const int after = redraws;
    QTest::qWait(120);
    EXPECT_EQ(redraws, after);
}

TEST(DrawDetailState, ResizeStepsHoldDetailUntilTheyStopForTheSettleDelay)
{
    DrawDetailState s;
    int redraws = 0;
    s.setRedraw([&] { ++redraws; });
    EXPECT_FALSE(s.detailHold());
    EXPECT_FALSE(s.detailSettlePending());

    // Resize steps every 40 ms keep the hold on the whole time. A loaded machine may let a step
    // come later than the delay; what follows such a gap is not asked of the hold.
    const double delayMs = DrawDetailState::detailSettleDelay * 1000;
    bool stepsInTime = true;
    QElapsedTimer sinceStep;
    for (int i = 0; i < 5; ++i) {
        // Started first, so it never reads less than the delay armed after it.
        sinceStep.start();
        s.holdDetail();
        QTest::qWait(40);
        if (sinceStep.elapsed() >= delayMs) {
            stepsInTime = false;
            continue;
        }
        EXPECT_TRUE(s.detailHold());
        EXPECT_TRUE(s.detailSettlePending());
    }
    if (stepsInTime) {
        EXPECT_EQ(redraws, 0);
    }
    EXPECT_TRUE(waitUntil([&] { return !s.detailHold(); }));
    EXPECT_FALSE(s.detailSettlePending());
    EXPECT_GE(sinceStep.elapsed(), delayMs);
    if (stepsInTime) {
        EXPECT_EQ(redraws, 1);
    }
}

TEST(DrawDetailState, PendingItemsDieWithTheirOwner)
{
    int redraws = 0;
    {
        DrawDetailState s;
        s.setRedraw([&] { ++redraws; });
        s.holdDetail();
        s.updateZoomRefinement(1);
        s.updateZoomRefinement(2);
    }
    QTest::qWait(200);
    EXPECT_EQ(redraws, 0);
}
