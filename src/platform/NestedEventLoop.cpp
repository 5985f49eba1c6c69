#include "platform/NestedEventLoop.h"

#include <QCoreApplication>
#include <QPointer>
#include <vector>

namespace mosaro::NestedEventLoop {

namespace {

// Main thread only, like every event loop that shows windows.
int running = 0;

std::vector<std::function<void()>>& waiting()
{
    static std::vector<std::function<void()>> releases;
    return releases;
}

// A posted call is handled only once the loop that handles it is reached again. With no nested
// loop running that is the main loop with nothing of ours below it; a nested loop that has
// started meanwhile keeps the release until the last one returns.
void post(std::function<void()> release)
{
    QObject* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app,
        [release = std::move(release)] {
            if (running > 0)
                waiting().push_back(release);
            else
                release();
        },
        Qt::QueuedConnection);
}

} // namespace

Scope::Scope()
{
    ++running;
}

Scope::~Scope()
{
    if (--running > 0 || waiting().empty())
        return;
    std::vector<std::function<void()>> releases;
    releases.swap(waiting());
    for (auto& release : releases)
        post(std::move(release));
}

int depth()
{
    return running;
}

void whenNoneRuns(std::function<void()> release)
{
    post(std::move(release));
}

void deleteWhenNoneRuns(QObject* object)
{
    if (!object)
        return;
    whenNoneRuns([guarded = QPointer<QObject>(object)] { delete guarded.data(); });
}

} // namespace mosaro::NestedEventLoop
