#pragma once

#include <QTimer>
#include <functional>

namespace mosaro {

// One piece of work to run once after a delay on the main thread, which can be cancelled or
// rescheduled before it runs; scheduling again replaces the pending work.
class DelayedWork
{
public:
    DelayedWork();

    void schedule(double seconds, std::function<void()> work);
    void cancel();
    bool isPending() const { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_work;
};

} // namespace mosaro
