#include "selfcheck/RunLoop.h"

#include "platform/DecodingQueue.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace mosaro::RunLoop {

void runFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

bool runUntil(const std::function<bool()>& condition, int timeoutMilliseconds, int stepMilliseconds)
{
    const QDeadlineTimer deadline(timeoutMilliseconds);
    while (!condition() && !deadline.hasExpired())
        runFor(stepMilliseconds);
    return condition();
}

bool settleDecodes(const std::function<void()>& draw, int timeoutMilliseconds)
{
    DecodingQueue& queue = DecodingQueue::shared();
    const QDeadlineTimer deadline(timeoutMilliseconds);
    for (;;) {
        const uint64_t queued = queue.addedCount();
        while (!queue.isIdle()) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(1);
        }
        // Only what the decodes published is delivered: timers and input stay queued, so the
        // state the check reads changes by the pictures alone.
        QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
        draw();
        // Nothing queued since the wait began: the draw had every picture it asked for.
        if (queue.addedCount() == queued)
            return true;
    }
}

} // namespace mosaro::RunLoop
