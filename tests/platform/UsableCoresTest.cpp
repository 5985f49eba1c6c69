#include "platform/UsableCores.h"
#include "platform/ConcurrentWork.h"
#include "platform/DecodingQueue.h"

#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <set>
#include <thread>
#include <vector>

using namespace mosaro;

namespace {

// The cores this test process may use, lowest first.
std::vector<int> allowedCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cores;
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return cores;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set))
            cores.push_back(cpu);
    return cores;
}

struct Counts
{
    bool held = false; // the mask could be set
    int usable = 0;
    int background = 0;
    int queueWorkers = 0;
    size_t concurrentThreads = 0;
};

// What a thread held to `cores` finds, as `taskset -c` would hold a whole process: the thread is
// the one that starts the pools, and the threads it starts inherit its mask.
Counts countsOnCores(const std::vector<int>& cores)
{
    Counts counts;
    std::thread probe([&] {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int cpu : cores)
            CPU_SET(cpu, &set);
        if (pthread_setaffinity_np(pthread_self(), sizeof set, &set) != 0)
            return;
        counts.held = true;
        counts.usable = usableCoreCount();
        counts.background = backgroundWorkerCount();
        counts.queueWorkers = DecodingQueue(QStringLiteral("affinity test")).workerCount();
        std::mutex mutex;
        std::set<std::thread::id> threads;
        forEachConcurrently(64, [&](size_t) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::lock_guard lock(mutex);
            threads.insert(std::this_thread::get_id());
        });
        counts.concurrentThreads = threads.size();
    });
    probe.join();
    return counts;
}

} // namespace

TEST(UsableCoresTest, ThreadPoolsFollowTheAffinityMaskNotTheMachine)
{
    const std::vector<int> allowed = allowedCores();
    ASSERT_FALSE(allowed.empty());
    struct Case
    {
        int cores;
        int background;
    };
    const Case cases[] = {{1, 1}, {2, 1}, {3, 2}};
    for (const Case& c : cases) {
        if (size_t(c.cores) > allowed.size())
            continue; // a machine (or a test run) held to fewer cores
        SCOPED_TRACE(c.cores);
        const Counts counts = countsOnCores(std::vector<int>(allowed.begin(), allowed.begin() + c.cores));
        if (!counts.held)
            GTEST_SKIP() << "this system does not let a thread narrow its affinity";
        EXPECT_EQ(counts.usable, c.cores);
        EXPECT_EQ(counts.background, c.background);
        EXPECT_EQ(counts.queueWorkers, c.background);
        EXPECT_GE(counts.concurrentThreads, 1u);
        EXPECT_LE(counts.concurrentThreads, size_t(c.cores));
    }
    // Unrestricted, every allowed core counts.
    EXPECT_EQ(usableCoreCount(), int(allowed.size()));
}
