#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace mosaro {

// Where a new window goes beside the newest open one: a step down and to the right, so that it
// never hides the other exactly; a window that would leave the screen's available area along an
// axis starts again at that area's edge.
namespace WindowCascade {

inline constexpr double step = 24;

// The top-left corner, in global coordinates, of a window of `size` opened after the window at
// `newest` on a screen whose available area is `area`.
QPointF origin(const QRectF& newest, const QSizeF& size, const QRectF& area);

} // namespace WindowCascade

} // namespace mosaro
