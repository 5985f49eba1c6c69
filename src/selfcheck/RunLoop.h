#pragma once

#include <functional>
#include <memory>

namespace mosaro {

// The only way the check modes let time pass: they run the event loop for short fixed intervals,
// which delivers timers and results handed over from the decoding thread.
namespace RunLoop {

// Runs the current thread's event loop for the given time.
void runFor(int milliseconds);

// Runs the event loop in steps of stepMilliseconds while the condition is false and the
// timeout has not passed; returns the condition's last value.
bool runUntil(const std::function<bool()>& condition, int timeoutMilliseconds, int stepMilliseconds = 10);

// Pictures are decoded for the views on the decoding queue and drawn when they arrive. For a check
// that reads what a view draws: waits for the queue, delivers what it published (and nothing else:
// no timer or input event runs), draws (`draw`), and again until a draw queues nothing. False
// when that takes longer than the timeout.
bool settleDecodes(const std::function<void()>& draw, int timeoutMilliseconds = 10000);

} // namespace RunLoop

// A shared flag a redraw callback raises; the check reads it after letting the event loop run.
class DecodeFlag
{
public:
    DecodeFlag()
        : m_box(std::make_shared<bool>(false))
    {
    }

    bool isSet() const { return *m_box; }
    // The callback holds the box itself, so it may outlive the flag object.
    std::function<void()> callback() const
    {
        return [box = m_box] { *box = true; };
    }

private:
    std::shared_ptr<bool> m_box;
};

} // namespace mosaro
