/*
 * Lays out the hover controls and finds which one a point hits. The bar is sized and placed first,
 * moving below or above an overlapping panel, and the move button is placed separately from the
 * card's visible part. Both results are then turned into an ordered list of rectangles, and the
 * hit test walks that list. The order matters because the first enabled match wins.
 */
#include "canvas/HoverControlGeometry.h"

#include <algorithm>

namespace mosaro::HoverControlGeometry {

namespace {

QRectF withTop(QRectF rect, double y)
{
    rect.moveTop(y);
    return rect;
}

} // namespace

bool rectContains(const QRectF& rect, QPointF point)
{
    // Normalizing lets a rectangle with negative width or height be tested by its real edges.
    const QRectF r = rect.normalized();
    return point.x() >= r.left() && point.x() < r.right() && point.y() >= r.top() && point.y() < r.bottom();
}

ControlMetrics controlMetrics(const QRectF& bounds, const std::optional<QRectF>& overlay)
{
    const QRectF a = bounds.adjusted(boundsInset, boundsInset, -boundsInset, -boundsInset);
    // The 16 is the bar's two margins and three gaps. A canvas 136 wide leaves 104, hence full
    // 26-point buttons; at 112 or less the buttons stop shrinking at 20.
    const double scale = std::max(minimumScaledWidth, a.width() - 16) / fullSlots;
    const double button = slot * std::min(1.0, scale);
    const double width = 4 * button + 2 * barMargin + 3 * buttonGap;
    const double height = button + 2 * barMargin;
    const QRectF normal(a.center().x() - width / 2, a.top() + barTopOffset, width, height);
    if (!overlay)
        return {normal, button};
    const QRectF e = overlay->adjusted(-overlayMargin, -overlayMargin, overlayMargin, overlayMargin);
    if (!normal.intersects(e))
        return {normal, button};

    const QRectF above = withTop(normal, e.top() - overlayMargin - height);
    const QRectF below = withTop(normal, e.bottom() + overlayMargin);
    // The side the bar already leans towards is tried first. With a 400 x 300 canvas and a central
    // panel from y 0 to 60, above would start at -44 and fails, so the bar goes below at 68.
    const bool aboveFirst = normal.center().y() <= e.center().y();
    const QRectF first = aboveFirst ? above : below;
    const QRectF second = aboveFirst ? below : above;
    auto fits = [&](const QRectF& r) { return a.contains(r) && !r.intersects(e); };
    if (fits(first))
        return {first, button};
    if (fits(second))
        return {second, button};
    // Neither side has room: squeeze the first choice into the canvas, unless that still covers
    // the panel.
    const QRectF clamped = withTop(first, std::min(std::max(first.top(), a.top()), a.bottom() - height));
    return {clamped.intersects(e) ? normal : clamped, button};
}

std::optional<QRectF> moveControlRect(const QRectF& cardViewRect, const QRectF& bounds)
{
    const QRectF visible = bounds.adjusted(boundsInset, boundsInset, -boundsInset, -boundsInset);
    const QRectF shown = cardViewRect.intersected(visible);
    QPointF center;
    QRectF tested;
    if (shown.isEmpty()) {
        // An off-screen card still gets its button, at the edge nearest to it.
        center = QPointF(std::min(std::max(cardViewRect.center().x(), visible.left()), visible.right()),
            std::min(std::max(cardViewRect.center().y(), visible.top()), visible.bottom()));
        tested = cardViewRect;
    } else {
        center = shown.center();
        tested = shown;
    }
    // A partly visible card is judged by its visible part, so a large card with a narrow strip
    // showing gets no button.
    if (tested.width() < moveMinimumWidth || tested.height() < moveMinimumHeight)
        return std::nullopt;
    const double half = moveButtonSide / 2;
    return QRectF(center.x() - half, center.y() - half, moveButtonSide, moveButtonSide);
}

ControlRects controlRects(const ControlMetrics& metrics, const std::optional<QRectF>& moveRect)
{
    ControlRects rects;
    const QRectF& bar = metrics.bar;
    // Recovers the scale from the bar's width: a bar 96 wide leaves 80 of 104, which gives buttons
    // 20 wide.
    const double s = std::min((bar.width() - 2 * barMargin - 3 * buttonGap) / fullSlots, 1.0);
    const double w = std::max(minimumButtonWidth, slot * s);
    if (moveRect)
        rects.emplace_back(ItemControl::move, *moveRect);
    double x = bar.left() + barMargin;
    for (ItemControl control : ItemControls::barControls) {
        rects.emplace_back(control, QRectF(x, bar.top() + barMargin, w, metrics.button));
        x += w + buttonGap;
    }
    return rects;
}

std::optional<ItemControl> controlAt(const ControlRects& rects, QPointF point, const BoardItem& item)
{
    for (const auto& [control, rect] : rects)
        if (rectContains(rect, point) && ItemControls::isEnabled(control, item))
            return control;
    return std::nullopt;
}

} // namespace mosaro::HoverControlGeometry
