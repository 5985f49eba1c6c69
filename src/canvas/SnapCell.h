#pragma once

#include <QHashFunctions>
#include <cmath>
#include <cstdint>

namespace mosaro {

// One square cell of board space in the move-snapping index: column x and row y of a cell of
// SnapIndex::cellSize board points.
struct SnapCell
{
    std::int64_t x = 0;
    std::int64_t y = 0;

    friend bool operator==(const SnapCell&, const SnapCell&) = default;
};

inline size_t qHash(const SnapCell& cell, size_t seed = 0)
{
    return qHashMulti(seed, cell.x, cell.y);
}

} // namespace mosaro
