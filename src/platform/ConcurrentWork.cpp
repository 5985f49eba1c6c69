#include "platform/ConcurrentWork.h"

#include "platform/UsableCores.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace mosaro {

void forEachConcurrently(std::size_t count, const std::function<void(std::size_t)>& work)
{
    if (count == 0)
        return;
    // Indexes are taken one at a time, so one slow file does not hold back a whole share.
    std::atomic<std::size_t> next{0};
    const auto drain = [&] {
        for (std::size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1))
            work(i);
    };
    const std::size_t cores = std::size_t(usableCoreCount());
    const std::size_t helpers = std::min(count, cores) - 1;
    std::vector<std::jthread> threads;
    threads.reserve(helpers);
    for (std::size_t t = 0; t < helpers; ++t)
        threads.emplace_back(drain);
    drain();
}

} // namespace mosaro
