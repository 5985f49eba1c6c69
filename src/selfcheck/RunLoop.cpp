#include "selfcheck/RunLoop.h"

#include <QDeadlineTimer>
#include <QEventLoop>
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

} // namespace mosaro::RunLoop
