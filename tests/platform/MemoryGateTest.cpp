#include "platform/MemoryGate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace mosaro;

namespace {

using namespace std::chrono_literals;

// Whether the flag is set within the limit.
bool setWithin(const std::atomic<bool>& flag, std::chrono::milliseconds limit = 10s)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!flag && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    return flag;
}

} // namespace

TEST(MemoryGate, PassesWaitOnlyWhileTheyWouldGoOverTheBudget)
{
    // Every pass is taken on a thread of its own, and what the threads touch is on the heap: a
    // thread still waiting at the gate when a deadline passes is left there with it, and the test
    // fails instead of waiting for ever.
    struct Shared
    {
        MemoryGate gate{100};
        std::atomic<bool> hugeIn{false};
        std::atomic<bool> firstIn{false};
        std::atomic<bool> releaseFirst{false};
        std::atomic<bool> smallIn{false};
        std::atomic<bool> largeIn{false};
        std::atomic<bool> stop{false};
    };
    auto* shared = new Shared;
    std::vector<std::thread> threads;
    auto giveUp = [&](const char* what) {
        ADD_FAILURE() << what;
        shared->stop = true;
        for (std::thread& thread : threads)
            thread.detach();
    };

    // Alone, even a pass over the whole budget goes at once, and gives its cost back.
    threads.emplace_back([shared] {
        const MemoryGate::Pass huge(shared->gate, 500);
        shared->hugeIn = true;
    });
    if (!setWithin(shared->hugeIn))
        return giveUp("a pass alone goes at once, whatever its cost");
    threads.back().join();
    threads.pop_back();
    if (shared->gate.inUse() != 0)
        return giveUp("a pass gives its cost back when it ends");

    threads.emplace_back([shared] {
        const MemoryGate::Pass first(shared->gate, 60);
        shared->firstIn = true;
        while (!shared->releaseFirst && !shared->stop)
            std::this_thread::yield();
    });
    if (!setWithin(shared->firstIn))
        return giveUp("a pass goes into an empty gate");
    threads.emplace_back([shared] {
        const MemoryGate::Pass pass(shared->gate, 40);
        shared->smallIn = true;
        while (!shared->largeIn && !shared->stop)
            std::this_thread::yield();
    });
    threads.emplace_back([shared] {
        while (!shared->smallIn && !shared->stop)
            std::this_thread::yield();
        if (shared->stop)
            return;
        const MemoryGate::Pass pass(shared->gate, 50);
        shared->largeIn = true;
    });
    // 60 and 40 fit together; 50 more wait until the 60 have left.
    if (!setWithin(shared->smallIn))
        return giveUp("a pass that fits the budget beside another goes at once");
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(shared->largeIn);
    EXPECT_EQ(shared->gate.inUse(), 100u);
    shared->releaseFirst = true;
    if (!setWithin(shared->largeIn))
        return giveUp("a waiting pass goes once the memory it waits for is given back");
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(shared->gate.inUse(), 0u);
    delete shared;
}
