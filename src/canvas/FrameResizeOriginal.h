#pragma once

#include "board/BoardItem.h"

#include <QPointF>
#include <QSizeF>

namespace mosaro {

class Scene;

// One image's frame and Focus-view state, taken before a frame resize changes it, so a cancel can
// put every one of these fields back.
struct FrameResizeOriginal
{
    ItemID itemID;
    QPointF center;
    QSizeF size;
    QSizeF contentScale{1, 1};
    QPointF contentOffset;
    double focusZoom = 1;
    QPointF focusPan;
    double focusRotation = 0;
    bool focusFlipX = false;
    double focusFlipAxis = 0;

    static FrameResizeOriginal of(const BoardItem& item);
    // Writes the record back into its item; nothing when the item is gone.
    void restore(const Scene& scene) const;
};

} // namespace mosaro
