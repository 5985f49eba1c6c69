#include "platform/MemoryGate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

using namespace mosaro;

TEST(MemoryGate, PassesWaitOnlyWhileTheyWouldGoOverTheBudget)
{
    MemoryGate gate(100);
    {
        // Alone, even a pass over the whole budget goes at once.
        const MemoryGate::Pass huge(gate, 500);
        EXPECT_EQ(gate.inUse(), 500u);
    }
    std::optional<MemoryGate::Pass> first;
    first.emplace(gate, 60);
    std::atomic<bool> smallIn{false};
    std::atomic<bool> largeIn{false};
    std::thread small([&] {
        const MemoryGate::Pass pass(gate, 40);
        smallIn = true;
        while (!largeIn)
            std::this_thread::yield();
    });
    std::thread large([&] {
        while (!smallIn)
            std::this_thread::yield();
        const MemoryGate::Pass pass(gate, 50);
        largeIn = true;
    });
    // 60 and 40 fit together; 50 more wait until the 60 have left.
    while (!smallIn)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(largeIn);
    EXPECT_EQ(gate.inUse(), 100u);
    first.reset();
    large.join();
    small.join();
    EXPECT_TRUE(largeIn);
    EXPECT_EQ(gate.inUse(), 0u);
}
