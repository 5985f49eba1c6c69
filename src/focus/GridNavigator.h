#pragma once

#include <optional>

namespace mosaro {

// The arithmetic of arrow-key moves in the thumbnail grid: the tile index reached from another by
// moving rows or columns in a grid of `itemCount` tiles laid out in rows of `columns`.
namespace GridNavigator {

// The same column in the row `delta` rows away, or the last tile of a shorter last row; none when
// that row does not exist.
std::optional<int> verticalTargetIndex(int index, int itemCount, int columns, int delta);
// The column `delta` columns away in the same row, never wrapping into another row; past the end
// of a shorter last row, the tile above in that column.
std::optional<int> horizontalTargetIndex(int index, int itemCount, int columns, int delta);

} // namespace GridNavigator
} // namespace mosaro
