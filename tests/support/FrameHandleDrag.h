#pragma once

#include "board/BoardItem.h"
#include "canvas/FrameResizeGeometry.h"
#include "canvas/FrameResizeOriginal.h"
#include "canvas/HandleScaling.h"

#include <QPointF>

namespace mosaro::fixtures {

// One frame handle pressed on the item's card and dragged by `move` board points, as the canvas
// does it in frame-resize mode.
struct HandleDrag
{
    const char* name;
    int handle;
    QPointF move;
    bool keepAspect = false;
};

// Returns false when the drag gives no factors.
inline bool dragHandle(BoardItem& item, const HandleDrag& drag)
{
    const FrameResizeOriginal original = FrameResizeOriginal::of(item);
    const QPointF anchor = FrameResizeGeometry::anchor(item, drag.handle);
    const QPointF start = FrameResizeGeometry::handleBoardPoint(item, drag.handle);
    const auto factors = HandleScaling::factors(
        drag.handle, anchor, item.cardRotation(), start, start + drag.move, drag.keepAspect);
    return factors && FrameResizeGeometry::applyDrag(item, original, anchor, item.cardRotation(), *factors);
}

} // namespace mosaro::fixtures
