/*
 * Drives a repeating precise timer and turns each timeout into an onTick call with the clamped
 * time since the last one.
 */
#include "focus/DisplayLinkTicker.h"

#include <algorithm>
#include <chrono>

namespace mosaro {

DisplayLinkTicker::DisplayLinkTicker()
    : clock([] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    })
{
    m_timer.setInterval(intervalMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { tickNow(); });
}

DisplayLinkTicker::~DisplayLinkTicker()
{
    stop();
}

void DisplayLinkTicker::start()
{
    if (m_timer.isActive())
        return;
    // Taken afresh so that the time spent stopped is not counted in the first tick.
    m_lastTick = clock();
    m_timer.start();
}

void DisplayLinkTicker::stop()
{
    m_timer.stop();
}

void DisplayLinkTicker::tickNow()
{
    const double now = clock();
    // A gap of 0.2 seconds is delivered as 0.05, and the rest is dropped, not carried over.
    const double dt = std::clamp(now - m_lastTick, 0.0, maxElapsed);
    m_lastTick = now;
    if (onTick)
        onTick(dt);
}

} // namespace mosaro
