#include "platform/WaitHandlingEvents.h"

#include "platform/HandOver.h"
#include "platform/NestedEventLoop.h"

#include <thread>

namespace mosaro {

void waitHandlingEvents(const std::function<void()>& work, QEventLoop::ProcessEventsFlags flags)
{
    QEventLoop loop;
    std::thread worker([&] {
        work();
        // Queued: posted before the loop runs, it is handled as soon as it does.
        handOver(&loop, [&loop] { loop.quit(); });
    });
    {
        const NestedEventLoop::Scope nested;
        loop.exec(flags);
    }
    // The loop only ends early when the application is quitting; the work is waited for then.
    worker.join();
}

} // namespace mosaro
