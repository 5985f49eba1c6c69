/*
 * Checks that waiting on the run loop ends with a result or at the deadline, and that timers
 * falling due meanwhile are delivered.
 */
#include "selfcheck/RunLoop.h"
#include "platform/HandOver.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <thread>

using namespace mosaro;

TEST(RunLoop, WaitsForAResultHandedOverFromAnotherThread)
{
    DecodeFlag flag;
    QObject receiver;
    std::thread worker([&receiver, callback = flag.callback()] {
        QThread::msleep(30);
        handOver(&receiver, callback);
    });
    EXPECT_FALSE(flag.isSet());
    EXPECT_TRUE(RunLoop::runUntil([&] { return flag.isSet(); }, 5000));
    // Joined before the end of the scope: destroying a std::thread that is still joinable ends the
    // process.
    worker.join();
}

TEST(RunLoop, GivesUpAtTheDeadline)
{
    DecodeFlag flag;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(RunLoop::runUntil([&] { return flag.isSet(); }, 60));
    EXPECT_GE(clock.elapsed(), 55);
    EXPECT_LT(clock.elapsed(), 2000);
}

TEST(RunLoop, RunForDeliversTimersFallingDueAndNoLaterOnes)
{
    bool early = false;
    bool late = false;
    QTimer::singleShot(5, [&] { early = true; });
    QTimer::singleShot(400, [&] { late = true; });
    RunLoop::runFor(50);
    EXPECT_TRUE(early);
    EXPECT_FALSE(late);
    // Both timers started before the first run, so 50 + 500 ms carries the loop past the 400 ms
    // one.
    RunLoop::runFor(500);
    EXPECT_TRUE(late);
}
