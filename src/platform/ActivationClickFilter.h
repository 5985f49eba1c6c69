#pragma once

#include "platform/PointerEvent.h"

namespace mosaro {

// Keeps the click that activated a window from forming a double click with the click after it.
// One per view that tells double clicks apart (the board canvas and the Focus view).
class ActivationClickFilter
{
public:
    // Time added to the system's double-click interval within which a double click counts as
    // formed with the activating click.
    static constexpr double extraInterval = 0.15;

    void noteActivationClick(const PointerEvent& event) { m_activationClickAt = event.timestamp; }
    // True for a double click to ignore; forgets the activating click either way, so it swallows
    // at most one double click.
    bool consumesDoubleClick(const PointerEvent& event);

    double activationClickAt() const { return m_activationClickAt; }

private:
    double m_activationClickAt = 0; // 0: none remembered
};

} // namespace mosaro
