#include "platform/DelayedWork.h"

#include <cmath>

namespace mosaro {

DelayedWork::DelayedWork()
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        // Taken out first: the work may schedule the next run of itself.
        auto work = std::move(m_work);
        m_work = nullptr;
        if (work)
            work();
    });
}

void DelayedWork::schedule(double seconds, std::function<void()> work)
{
    m_work = std::move(work);
    m_timer.start(std::max(0, int(std::lround(seconds * 1000))));
}

void DelayedWork::cancel()
{
    m_timer.stop();
    m_work = nullptr;
}

} // namespace mosaro
