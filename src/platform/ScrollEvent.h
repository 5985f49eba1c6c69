#pragma once

#include "platform/ModifierFlags.h"

#include <QPointF>

namespace mosaro {

// One scroll: the delta in points when precise (touchpads, smooth scrolling), else in lines of
// a wheel (one notch is the desktop's wheel scroll lines, 3 by default); positive y scrolls up,
// positive x scrolls left.
struct ScrollEvent
{
    QPointF locationInWindow;
    QPointF location;
    double deltaX = 0;
    double deltaY = 0;
    bool hasPreciseDeltas = false;
    ModifierFlags modifierFlags;
    double timestamp = 0;
};

} // namespace mosaro
