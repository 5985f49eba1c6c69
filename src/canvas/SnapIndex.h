#pragma once

#include "board/BoardItem.h"
#include "canvas/SnapCell.h"

#include <QHash>
#include <QRectF>
#include <vector>

namespace mosaro {

// The unselected items of a large board filed by the 256-point cells their bounds touch, so the
// edge snapping of a move looks only at items near the moving selection. Built once per move
// gesture; the items it holds do not move while the gesture runs.
class SnapIndex
{
public:
    static constexpr double cellSize = 256;
    // Boards with more items than this snap through an index; smaller ones test every item.
    static constexpr size_t indexedBoardMinimum = 121;

    // Files every item, in the given order, in each cell its bounds touch. An item whose bounds
    // are not finite has no cell and is left out; one spanning more than 64 cells on an axis, or
    // lying where cell numbers no longer fit, is kept aside and offered to every lookup it reaches.
    explicit SnapIndex(const std::vector<BoardItemPtr>& items);

    // The cell of a board point; far beyond the board the numbers stop at the index's limit.
    static SnapCell cell(QPointF boardPoint);
    // The items of every cell a rectangle touches, columns in the outer loop and rows in the
    // inner one, each item once where it is first met.
    std::vector<BoardItemPtr> candidates(const QRectF& area) const;

    const QHash<SnapCell, std::vector<BoardItemPtr>>& buckets() const { return m_buckets; }

private:
    QHash<SnapCell, std::vector<BoardItemPtr>> m_buckets;
    std::vector<BoardItemPtr> m_oversized;
};

} // namespace mosaro
