#pragma once

#include "canvas/ItemControl.h"

#include <QRectF>
#include <optional>
#include <utility>
#include <vector>

namespace mosaro {

// Where the image hover controls lie, in view points of the canvas. The bar sits at the top
// centre of the canvas whatever image owns it, stepping aside for a panel lying over the canvas;
// the move button sits in the middle of the visible part of the image.
namespace HoverControlGeometry {

inline constexpr double boundsInset = 8;
inline constexpr double slot = ItemControls::width;
// Four full slots.
inline constexpr double fullSlots = 104;
inline constexpr double barMargin = 5;
inline constexpr double buttonGap = 2;
inline constexpr double barTopOffset = 4;
inline constexpr double overlayMargin = 4;
inline constexpr double minimumScaledWidth = 80;
inline constexpr double minimumButtonWidth = 19;
inline constexpr double moveButtonSide = 30;
inline constexpr double moveMinimumWidth = 90;
inline constexpr double moveMinimumHeight = 75;

struct ControlMetrics
{
    QRectF bar;
    // The side of a bar button.
    double button = 0;
    bool operator==(const ControlMetrics&) const = default;
};

using ControlRects = std::vector<std::pair<ItemControl, QRectF>>;

// Rectangle hits count the lower edges and not the upper ones, so neighbours never share a point.
bool rectContains(const QRectF& rect, QPointF point);

// The bar and its button size for a canvas of these bounds with an optional panel over it.
ControlMetrics controlMetrics(const QRectF& bounds, const std::optional<QRectF>& overlay);
// The 30 x 30 move button for a pannable image whose card spans `cardViewRect`, or none when the
// visible part of the card (or the card itself, when it is off screen) is too small for it.
std::optional<QRectF> moveControlRect(const QRectF& cardViewRect, const QRectF& bounds);
// The move button first (when there is one), then the bar's buttons left to right.
ControlRects controlRects(const ControlMetrics& metrics, const std::optional<QRectF>& moveRect);
// The first enabled control whose rectangle holds the point.
std::optional<ItemControl> controlAt(const ControlRects& rects, QPointF point, const BoardItem& item);

} // namespace HoverControlGeometry

} // namespace mosaro
