#pragma once

#include "board/BoardItem.h"

#include <QPointF>
#include <QSizeF>

namespace mosaro {

// One image's card and Focus-view state, taken when a frame resize begins, so a cancel can put it
// back exactly.
struct FrameResizeOriginal {
    ItemID itemID;
    QPointF center;
    QSizeF size;
    QSizeF contentScale;
    QPointF contentOffset;
    double focusZoom = 1;
    QPointF focusPan;
    double focusRotation = 0;
    bool focusFlipX = false;
    double focusFlipAxis = 0;

    static FrameResizeOriginal of(const BoardItem& item)
    {
        return FrameResizeOriginal{item.id(),          item.center(),        item.size(),
                                   item.contentScale(), item.contentOffset(), item.focusZoom(),
                                   item.focusPan(),     item.focusRotation(), item.focusFlipX(),
                                   item.focusFlipAxis()};
    }
};

} // namespace mosaro
