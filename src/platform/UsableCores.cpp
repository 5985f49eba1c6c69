#include "platform/UsableCores.h"

#include <algorithm>
#include <cerrno>
#include <sched.h>
#include <thread>

namespace mosaro {

int usableCoreCount()
{
    // Masks are sized for the machine's core count; a fixed cpu_set_t would fail on machines
    // with more than 1024 of them.
    const int configured = std::max(1, int(std::thread::hardware_concurrency()));
    for (int size = std::max(configured, 1024); size <= (1 << 20); size *= 2) {
        cpu_set_t* set = CPU_ALLOC(size);
        if (!set)
            break;
        const size_t bytes = CPU_ALLOC_SIZE(size);
        CPU_ZERO_S(bytes, set);
        const int result = sched_getaffinity(0, bytes, set);
        const int count = result == 0 ? CPU_COUNT_S(bytes, set) : 0;
        CPU_FREE(set);
        if (result == 0)
            return std::max(1, count);
        if (errno != EINVAL)
            break;
    }
    return configured;
}

int backgroundWorkerCount()
{
    return std::max(1, usableCoreCount() - 1);
}

} // namespace mosaro
