#include "platform/DecodingQueue.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

using namespace mosaro;
using namespace std::chrono_literals;

namespace {

// Holds jobs until opened, and counts how many were held at once.
struct Gate
{
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int inside = 0;
    int mostInside = 0;

    void pass()
    {
        std::unique_lock lock(mutex);
        ++inside;
        mostInside = std::max(mostInside, inside);
        changed.notify_all();
        changed.wait_for(lock, 10s, [this] { return open; });
        --inside;
    }
    // True once `count` jobs are waiting inside together.
    bool waitForInside(int count)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 10s, [&] { return inside >= count; });
    }
    void release()
    {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
};

DecodingQueue::Work through(Gate& gate)
{
    return [&gate](const DecodeJob&) -> DecodingQueue::Publish {
        gate.pass();
        return {};
    };
}

} // namespace

TEST(DecodingQueueTest, RunsAsManyJobsAtOnceAsItHasWorkers)
{
    DecodingQueue queue(QStringLiteral("test"), 3);
    Gate gate;
    for (int i = 0; i < 5; ++i)
        queue.add(through(gate));
    EXPECT_TRUE(gate.waitForInside(3));
    std::this_thread::sleep_for(50ms);
    gate.release();
    queue.waitUntilIdle();
    EXPECT_EQ(gate.mostInside, 3);
}

TEST(DecodingQueueTest, MostUrgentJobRunsFirstAndEqualOnesInOrder)
{
    DecodingQueue queue(QStringLiteral("test"), 1);
    Gate gate;
    queue.add(through(gate)); // occupies the only worker while the others queue up
    ASSERT_TRUE(gate.waitForInside(1));
    std::mutex mutex;
    std::vector<int> order;
    const std::pair<int, double> jobs[] = {{1, 50}, {2, 2}, {3, 9}, {4, 2}, {5, 0}};
    for (const auto& [tag, urgency] : jobs) {
        queue.add(
            [&, tag = tag](const DecodeJob&) -> DecodingQueue::Publish {
                std::lock_guard lock(mutex);
                order.push_back(tag);
                return {};
            },
            {urgency, 0});
    }
    gate.release();
    queue.waitUntilIdle();
    EXPECT_EQ(order, (std::vector<int>{5, 2, 4, 3, 1}));
}

TEST(DecodingQueueTest, RunningJobsStayWithinTheMemoryBudget)
{
    struct Case
    {
        const char* name;
        std::vector<size_t> costs;
        int mostAtOnce;
    };
    const Case cases[] = {
        {"two fit, the third waits", {40, 40, 40}, 2},
        {"each alone fills the budget", {60, 60, 60}, 1},
        // A job larger than the whole budget still runs, alone, instead of waiting forever.
        {"oversized job runs alone", {500, 10}, 1},
        {"costless jobs use every worker", {0, 0, 0, 0, 0}, 4},
    };
    for (const Case& c : cases) {
        DecodingQueue queue(QStringLiteral("test"), 4, 100);
        std::mutex mutex;
        std::condition_variable changed;
        int running = 0, most = 0, finished = 0;
        const int total = int(c.costs.size());
        for (size_t cost : c.costs) {
            queue.add(
                [&](const DecodeJob&) -> DecodingQueue::Publish {
                    std::unique_lock lock(mutex);
                    most = std::max(most, ++running);
                    changed.notify_all();
                    // Each job stays until as many run as may (or all that are left do), however
                    // slowly a loaded machine starts them; then a little longer, so that one too
                    // many would be seen.
                    changed.wait_for(
                        lock, 10s, [&] { return running >= std::min(c.mostAtOnce, total - finished); });
                    lock.unlock();
                    std::this_thread::sleep_for(30ms);
                    lock.lock();
                    --running;
                    ++finished;
                    changed.notify_all();
                    return {};
                },
                {0, cost});
        }
        queue.waitUntilIdle();
        EXPECT_EQ(most, c.mostAtOnce) << c.name;
    }
}

// The memory a job declared is given back when it finishes: after several budgets' worth of
// jobs have run, two that fit the budget together still run together.
TEST(DecodingQueueTest, FinishedJobsGiveTheirMemoryBack)
{
    DecodingQueue queue(QStringLiteral("test"), 2, 100);
    for (int i = 0; i < 10; ++i)
        queue.add([](const DecodeJob&) -> DecodingQueue::Publish { return {}; }, {0, 40});
    queue.waitUntilIdle();
    Gate gate;
    for (int i = 0; i < 2; ++i)
        queue.add(through(gate), {0, 40});
    EXPECT_TRUE(gate.waitForInside(2)) << "the second job waits for memory that finished jobs hold";
    gate.release();
    queue.waitUntilIdle();
    EXPECT_EQ(gate.mostInside, 2);
}

TEST(DecodingQueueTest, CancelledJobsNeitherRunNorPublish)
{
    DecodingQueue queue(QStringLiteral("test"), 1);
    Gate gate;
    std::atomic<bool> cancelledJobRan{false};
    bool published = false, delivered = false;
    DecodeJobRef running = queue.add([&](const DecodeJob&) -> DecodingQueue::Publish {
        gate.pass();
        return [&published] { published = true; };
    });
    ASSERT_TRUE(gate.waitForInside(1));
    const DecodeJobRef waiting = queue.add([&](const DecodeJob&) -> DecodingQueue::Publish {
        cancelledJobRan = true;
        return {};
    });
    waiting->cancel();
    // A job cancelled while it runs finishes its work but publishes nothing.
    running->cancel();
    DecodeJobRef kept
        = queue.add([&](const DecodeJob&) -> DecodingQueue::Publish { return [&] { delivered = true; }; });
    gate.release();
    queue.waitUntilIdle();
    QCoreApplication::processEvents();
    EXPECT_FALSE(cancelledJobRan);
    EXPECT_FALSE(published);
    EXPECT_TRUE(delivered); // the control: an uncancelled job does publish on the main thread
}

// At the end of the program the queue lets go at once: what is queued never runs, the running
// decode is cancelled (so it publishes nothing), and shutting down does not wait for it.
TEST(DecodingQueueTest, ShutDownDropsQueuedWorkWithoutWaitingForTheRunningDecode)
{
    DecodingQueue queue(QStringLiteral("test decoding"), 1);
    std::atomic<bool> started{false}, release{false}, laterRan{false}, published{false};
    const DecodeJobRef running = queue.add([&](const DecodeJob&) -> DecodingQueue::Publish {
        started = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return [&] { published = true; };
    });
    const DecodeJobRef later = queue.add([&](const DecodeJob&) -> DecodingQueue::Publish {
        laterRan = true;
        return {};
    });
    while (!started)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    const auto before = std::chrono::steady_clock::now();
    EXPECT_TRUE(queue.shutDown()) << "a decode is still running";
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
    EXPECT_TRUE(running->isCancelled());
    EXPECT_TRUE(later->isCancelled());

    release = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (queue.shutDown() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(queue.shutDown()) << "nothing runs any more";
    QCoreApplication::processEvents();
    EXPECT_FALSE(published);
    EXPECT_FALSE(laterRan);
}

// A frame's decodes are queued together when its batch closes: none starts before, each runs
// once, nearest first among the jobs already waiting (equal ones in the order they were asked
// for), and one cancelled meanwhile never runs. Jobs for another queue go straight through.
TEST(DecodingQueueTest, BatchQueuesItsJobsTogetherWhenItCloses)
{
    DecodingQueue queue(QStringLiteral("test"), 1);
    DecodingQueue other(QStringLiteral("other"), 1);
    Gate gate;
    queue.add(through(gate)); // occupies the only worker while the others queue up
    ASSERT_TRUE(gate.waitForInside(1));
    std::mutex mutex;
    std::vector<int> order;
    auto record = [&](int tag) {
        return [&, tag](const DecodeJob&) -> DecodingQueue::Publish {
            std::lock_guard lock(mutex);
            order.push_back(tag);
            return {};
        };
    };
    queue.add(record(1), {4, 0});
    std::atomic<bool> otherRan{false};
    {
        DecodingQueue::Batch batch(queue);
        const std::pair<int, double> jobs[] = {{2, 50}, {3, 2}, {4, 9}, {5, 2}, {6, 0}};
        for (const auto& [tag, urgency] : jobs)
            queue.add(record(tag), {urgency, 0});
        queue.add(record(7), {1, 0})->cancel();
        other.add([&](const DecodeJob&) -> DecodingQueue::Publish {
            otherRan = true;
            return {};
        });
        other.waitUntilIdle();
        EXPECT_TRUE(otherRan);
        // With the worker free, the queue runs dry of what was queued before the batch alone.
        gate.release();
        queue.waitUntilIdle();
        std::lock_guard lock(mutex);
        EXPECT_EQ(order, (std::vector<int>{1}));
        EXPECT_EQ(queue.addedCount(), 2u);
    }
    queue.waitUntilIdle();
    EXPECT_EQ(order, (std::vector<int>{1, 6, 3, 5, 4, 2}));
    EXPECT_EQ(queue.addedCount(), 8u);
}
