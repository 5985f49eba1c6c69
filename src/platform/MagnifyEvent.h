#pragma once

#include "platform/ModifierFlags.h"

#include <QPointF>

namespace mosaro {

// One step of a pinch: the magnification is the change of scale this step adds (0.1 is 10 %
// larger, negative is smaller).
struct MagnifyEvent
{
    QPointF locationInWindow;
    QPointF location;
    double magnification = 0;
    ModifierFlags modifierFlags;
    double timestamp = 0;
};

} // namespace mosaro
