#include "platform/DecodingQueue.h"

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace mosaro;

// At the end of the program the queue lets go at once: what is queued never runs, the running
// decode is cancelled (so it publishes nothing), and shutting down does not wait for it.
TEST(DecodingQueue, ShutDownDropsQueuedWorkWithoutWaitingForTheRunningDecode)
{
    DecodingQueue queue(QStringLiteral("test decoding"));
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
