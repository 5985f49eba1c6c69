/*
 * Turns single presses into click counts: press compares each one with the stored previous press,
 * while reset and prime rewrite that stored state.
 */
#include "platform/ClickCounter.h"

#include <QGuiApplication>
#include <QLineF>
#include <QStyleHints>

namespace mosaro {

int ClickCounter::press(MouseButton button, QPointF globalPosition, double timestamp)
{
    const bool continues = m_count > 0 && button == m_button && timestamp >= m_time
        && timestamp - m_time <= doubleClickInterval()
        && QLineF(globalPosition, m_position).length() <= maxDistance;
    m_count = continues ? m_count + 1 : 1;
    m_button = button;
    m_position = globalPosition;
    m_time = timestamp;
    return m_count;
}

void ClickCounter::reset()
{
    m_button = MouseButton::none;
    m_count = 0;
    m_time = 0;
}

// Stores a series one click short: prime with 2 leaves m_count at 1, so a matching press returns
// 2. For 1 or less an empty series is enough.
void ClickCounter::prime(int clicks, MouseButton button, QPointF globalPosition, double timestamp)
{
    if (clicks <= 1) {
        reset();
        return;
    }
    m_count = clicks - 1;
    m_button = button;
    m_position = globalPosition;
    m_time = timestamp;
}

double ClickCounter::doubleClickInterval()
{
    return QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0;
}

ClickCounter& ClickCounter::shared()
{
    static ClickCounter counter;
    return counter;
}

} // namespace mosaro
