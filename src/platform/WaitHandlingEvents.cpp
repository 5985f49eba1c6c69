#include "platform/WaitHandlingEvents.h"

#include "platform/NestedEventLoop.h"

#include <QMetaObject>
#include <thread>

namespace mosaro {

void waitHandlingEvents(const std::function<void()>& work, QEventLoop::ProcessEventsFlags flags)
{
    QEventLoop loop;
    std::thread worker([&] {
        work();
        // Queued: posted before the loop runs, it is handled as soon as it does.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    {
        const NestedEventLoop::Scope nested;
        loop.exec(flags);
    }
    // The loop only ends early when the application is quitting; the work is waited for then.
    worker.join();
}

} // namespace mosaro
