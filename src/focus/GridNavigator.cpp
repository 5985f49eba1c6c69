/*
 * Computes target indexes from row and column numbers, refusing a start index outside the grid, a
 * zero delta or a column count below 1.
 */
#include "focus/GridNavigator.h"

#include <algorithm>

namespace mosaro::GridNavigator {

std::optional<int> verticalTargetIndex(int index, int itemCount, int columns, int delta)
{
    if (index < 0 || index >= itemCount || delta == 0 || columns <= 0)
        return std::nullopt;
    const int row = index / columns;
    const int column = index % columns;
    const int targetRow = row + delta;
    if (targetRow < 0)
        return std::nullopt;
    const int rowStart = targetRow * columns;
    if (rowStart >= itemCount)
        return std::nullopt;
    const int rowEnd = std::min(itemCount, rowStart + columns);
    // With 10 tiles in 4 columns, one row down from index 7 would be 11, so it lands on the last
    // tile, 9.
    return std::min(rowStart + column, rowEnd - 1);
}

std::optional<int> horizontalTargetIndex(int index, int itemCount, int columns, int delta)
{
    if (index < 0 || index >= itemCount || delta == 0 || columns <= 0)
        return std::nullopt;
    const int row = index / columns;
    const int newColumn = index % columns + delta;
    if (newColumn < 0 || newColumn >= columns)
        return std::nullopt;
    const int lastRow = (itemCount + columns - 1) / columns - 1;
    const int lastRowCount = itemCount - lastRow * columns;
    // The lowest row that has this column. In the same grid, one right of index 9 is column 2,
    // which the last row lacks, so the result is 6.
    const int highestRow = newColumn < lastRowCount ? lastRow : lastRow - 1;
    if (highestRow < 0)
        return std::nullopt;
    return std::min(row, highestRow) * columns + newColumn;
}

} // namespace mosaro::GridNavigator
