#pragma once

#include "board/BoardItem.h"
#include "board/Scene.h"

#include <QPointF>
#include <QRectF>
#include <vector>

namespace mosaro {

// Pulling a moving selection onto the grid and onto the edges of other items. Both work on the
// axis-aligned bounds of the selection and give an offset to add to every selected item.
namespace EdgeSnapping {

// Edge snapping reaches this many view points, whatever the zoom.
inline constexpr double thresholdViewPoints = 10;

// v rounded to the nearest whole number, halves away from zero.
double roundHalfAway(double v);

// Rectangles that overlap or only touch; edges count on both sides.
bool touches(const QRectF& a, const QRectF& b);

// The offset that puts the nearer edge of each axis of `bounds` on a multiple of `step` (the
// minimum edge on a tie).
QPointF gridOffset(const QRectF& bounds, double step);

// The offset, per axis, that lines the nearest edge of `rect` up with an edge of a candidate
// within `threshold` board points: left or right to left or right, top or bottom to top or
// bottom, never centres. Candidates in `selection` are skipped, and so is every candidate whose
// bounds do not touch `rect` grown by the threshold. On a tie the earlier edge pair and the earlier
// candidate win; an axis without an edge in reach gives 0.
QPointF snapOffset(const QRectF& rect, double threshold, const std::vector<BoardItemPtr>& candidates,
    const ItemIDSet& selection);

} // namespace EdgeSnapping
} // namespace mosaro
