#include "canvas/DrawDetailState.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

using namespace mosaro;

namespace {

// Runs the event loop until the condition holds or the time is up; returns the elapsed ms.
template <typename F> qint64 waitUntil(F condition, int timeoutMs = 2000)
{
    QElapsedTimer t;
    t.start();
    while (!condition() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return t.elapsed();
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
    s.updateZoomRefinement(2);
    EXPECT_TRUE(s.zoomRefinementPending());
    QTest::qWait(20);
    // A second change re-arms the one pending refinement rather than adding another.
    s.updateZoomRefinement(3);
    EXPECT_TRUE(s.zoomRefinementPending());
    QElapsedTimer t;
    t.start();
    waitUntil([&] { return !s.zoomRefinementPending(); });
    EXPECT_GE(t.elapsed(), DrawDetailState::zoomRefinementDelay * 1000 - 5);
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(s.lastDrawZoom(), 3);
    QTest::qWait(120);
    EXPECT_EQ(redraws, 1);
}

TEST(DrawDetailState, ResizeStepsHoldDetailUntilTheyStopForTheSettleDelay)
{
    DrawDetailState s;
    int redraws = 0;
    s.setRedraw([&] { ++redraws; });
    EXPECT_FALSE(s.detailHold());
    EXPECT_FALSE(s.detailSettlePending());

    // Resize steps every 40 ms keep the hold on the whole time.
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 5; ++i) {
        s.holdDetail();
        QTest::qWait(40);
        EXPECT_TRUE(s.detailHold());
        EXPECT_TRUE(s.detailSettlePending());
    }
    EXPECT_EQ(redraws, 0);
    waitUntil([&] { return !s.detailHold(); });
    EXPECT_FALSE(s.detailHold());
    EXPECT_FALSE(s.detailSettlePending());
    EXPECT_GE(t.elapsed(), 4 * 40 + DrawDetailState::detailSettleDelay * 1000 - 5);
    EXPECT_EQ(redraws, 1);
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
