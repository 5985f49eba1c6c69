#pragma once

#include <QPointF>
#include <QSizeF>
#include <optional>

namespace mosaro {

// The scale factors of a handle drag about the opposite handle. Handles are numbered 0 top-left,
// 1 top, 2 top-right, 3 right, 4 bottom-right, 5 bottom, 6 bottom-left, 7 left; 1 and 5 scale only
// the frame's own y axis, 3 and 7 only its x axis, the corners both.
namespace HandleScaling {

// Factors never get smaller than this in magnitude, so a card crossing its anchor never collapses.
inline constexpr double minimumFactor = 0.02;
// A press this close to the anchor line of a scaled axis cannot give a factor.
inline constexpr double degenerateOffset = 0.001;
// The smallest card side a scale can make, in board points.
inline constexpr double minimumSide = 4;

// The local point of handle i (0 to 7) of a frame of size `size`, before rotation.
QPointF handleLocalPoint(int handle, QSizeF size);
// A vector turned by an angle in radians (y down, so positive turns clockwise on screen).
QPointF rotated(QPointF v, double angle);

// The factors (fx, fy) for handle `handle` with the anchor, the frame's rotation, the press and the
// current board points; none when the press lies on the anchor line of an axis it scales. Negative
// factors mean the pointer crossed the anchor.
std::optional<QPointF> factors(
    int handle, QPointF anchor, double rotation, QPointF start, QPointF current, bool keepAspect);
// Where a recorded centre goes for these factors about the anchor in the rotated axes.
QPointF scaledCenter(QPointF center, QPointF anchor, double rotation, QPointF factors);
// The factors' magnitudes times the recorded size, at least minimumSide per side.
QSizeF scaledSize(QSizeF size, QPointF factors);

} // namespace HandleScaling

} // namespace mosaro
