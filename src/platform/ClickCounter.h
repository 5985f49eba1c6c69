#pragma once

#include "platform/PointerEvent.h"

#include <QPointF>

namespace mosaro {

// Counts clicks the way the described platform does: a press of the same button within the
// double-click interval and a few pixels of the previous press continues the series, anything
// else starts a new one. One counter serves the whole process, as there is one pointer.
class ClickCounter
{
public:
    static constexpr double maxDistance = 5; // pixels on the screen

    // The click count of a press at a global position and time (seconds).
    int press(MouseButton button, QPointF globalPosition, double timestamp);
    // The count of the current series, which the release reports.
    int current() const { return m_count; }
    void reset();
    // Makes the next press of this button at this place and time count as the given click, whatever
    // came before; only the interface check's synthetic input uses it, so its double clicks do not
    // depend on timing.
    void prime(int clicks, MouseButton button, QPointF globalPosition, double timestamp);

    // The system's double-click interval in seconds.
    static double doubleClickInterval();
    static ClickCounter& shared();

private:
    MouseButton m_button = MouseButton::none;
    QPointF m_position;
    double m_time = 0;
    int m_count = 0;
};

} // namespace mosaro
