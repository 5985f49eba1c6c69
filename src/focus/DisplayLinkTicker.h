#pragma once

#include <QTimer>
#include <functional>

namespace mosaro {

// A tick source for one consumer on the main thread, at the display's pace (every 16 ms): each
// tick hands over the seconds since the previous one, never negative and never above 0.05, so the
// first tick after a stall moves little. It runs only between start() and stop(); the clock is the
// media clock unless a test sets another.
class DisplayLinkTicker
{
public:
    DisplayLinkTicker();
    ~DisplayLinkTicker();
    DisplayLinkTicker(const DisplayLinkTicker&) = delete;
    DisplayLinkTicker& operator=(const DisplayLinkTicker&) = delete;

    static constexpr int intervalMs = 16;
    static constexpr double maxElapsed = 0.05;

    std::function<void(double)> onTick;
    // Seconds on a monotonic clock.
    std::function<double()> clock;

    bool isRunning() const { return m_timer.isActive(); }
    void start();
    void stop();
    // Delivers one tick now, as the timer would.
    void tickNow();

private:
    QTimer m_timer;
    double m_lastTick = 0;
};

} // namespace mosaro
