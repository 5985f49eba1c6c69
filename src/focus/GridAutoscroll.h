#pragma once

#include <QRectF>

namespace mosaro {

// The arithmetic of scrolling the grid by itself while a tile is dragged near the top or bottom of
// the visible area: how deep the pointer is in an edge zone, and how fast that scrolls.
namespace GridAutoscroll {

inline constexpr double edge = 32;
inline constexpr double maxStep = 20;
inline constexpr double maxVelocity = 2400;
inline constexpr double rampSeconds = 0.15;

// The depth of a y in the edge zones of a visible rectangle: negative in or above the top zone,
// positive in or below the bottom zone, 0 between them or without a visible height.
double depth(double pointY, const QRectF& visible);
// One step of the older per-event scrolling: 2 to 20 points with the depth's sign, 0 outside.
double delta(double pointY, const QRectF& visible);
// Points per second for a depth after `held` seconds in the zone: faster deeper, ramping up
// over 0.15 s, at most 2400.
double velocity(double depth, double held);

} // namespace GridAutoscroll
} // namespace mosaro
