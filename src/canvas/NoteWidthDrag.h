#pragma once

#include "board/BoardItem.h"

#include <QPointF>
#include <QSizeF>

namespace mosaro {

// The press on a side handle of the note being edited: what a drag of it needs to widen or narrow
// the note about its opposite edge. `side` is the handle index, 3 for the right handle and 7 for
// the left one.
struct NoteWidthDrag
{
    ItemID itemID;
    QPointF startBoard;
    QSizeF startSize;
    QPointF startCenter;
    int side = 3;

    static constexpr int rightHandle = 3;
    static constexpr int leftHandle = 7;
};

} // namespace mosaro
