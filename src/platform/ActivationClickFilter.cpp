/*
 * Tells by the time between them whether a double click includes the window's activating click.
 */
#include "platform/ActivationClickFilter.h"

#include "platform/ClickCounter.h"

#include <cmath>

namespace mosaro {

bool ActivationClickFilter::consumesDoubleClick(const PointerEvent& event)
{
    // A single click returns here and keeps the remembered time for a later double click.
    if (event.clickCount <= 1 || !(m_activationClickAt > 0))
        return false;
    const bool consumes = std::abs(event.timestamp - m_activationClickAt)
        < ClickCounter::doubleClickInterval() + extraInterval;
    m_activationClickAt = 0;
    return consumes;
}

} // namespace mosaro
