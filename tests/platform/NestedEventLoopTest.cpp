/*
 * Checks that work handed over for later runs from the event loop, and only once no nested loop
 * scope is alive. The test opens two scopes by hand, one within the other, and processes events at
 * each stage to see whether the pending release has run.
 */
#include "platform/NestedEventLoop.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <gtest/gtest.h>

using namespace mosaro;

TEST(NestedEventLoop, ReleasesWaitUntilTheOutermostNestedLoopHasReturned)
{
    int released = 0;
    NestedEventLoop::whenNoneRuns([&] { ++released; });
    EXPECT_EQ(released, 0) << "never at once: the caller is still on the stack";
    {
        const NestedEventLoop::Scope outer;
        {
            const NestedEventLoop::Scope inner;
            QCoreApplication::processEvents();
            EXPECT_EQ(released, 0);
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(released, 0) << "the outer loop still runs";
        EXPECT_EQ(NestedEventLoop::depth(), 1);
    }
    EXPECT_EQ(released, 0) << "what called the outermost loop unwinds first";
    QCoreApplication::processEvents();
    EXPECT_EQ(released, 1);

    // With no nested loop running, a release waits only for the event being handled.
    auto* object = new QObject;
    // QPointer turns null when its object is destroyed, so it shows the deletion without touching
    // freed memory.
    QPointer<QObject> watched(object);
    NestedEventLoop::deleteWhenNoneRuns(object);
    EXPECT_TRUE(watched);
    QCoreApplication::processEvents();
    EXPECT_FALSE(watched);
    QCoreApplication::processEvents();
    EXPECT_EQ(released, 1) << "each release runs once";
}
