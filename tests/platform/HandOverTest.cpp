#include "platform/HandOver.h"

#include <QCoreApplication>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

using namespace mosaro;

// Calls made on a worker run on the receiver's thread, in the order they were made, and see what
// the worker wrote before making them. The main thread takes the posted calls without waiting in
// the event loop, so nothing but the calls themselves orders the two threads for ThreadSanitizer.
TEST(HandOver, CallsRunOnTheReceiversThreadInOrderWithWhatTheSenderWrote)
{
    constexpr int count = 50;
    QObject receiver;
    std::vector<int> received;
    std::vector<std::thread::id> threads;
    std::thread worker([&] {
        for (int i = 0; i < count; ++i) {
            auto payload = std::make_shared<std::vector<int>>(64, i);
            handOver(&receiver, [&received, &threads, payload] {
                received.push_back(payload->back());
                threads.push_back(std::this_thread::get_id());
            });
        }
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (received.size() < size_t(count) && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::sendPostedEvents(&receiver);
    worker.join();
    ASSERT_EQ(received.size(), size_t(count));
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(received[size_t(i)], i);
        EXPECT_EQ(threads[size_t(i)], std::this_thread::get_id());
    }

    // A receiver gone before its call was delivered takes the call with it.
    bool ran = false;
    {
        QObject gone;
        handOver(&gone, [&ran] { ran = true; });
    }
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(ran);
}
