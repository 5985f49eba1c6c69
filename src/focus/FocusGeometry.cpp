/*
 * Places an image in the Focus view by zoom, pan, rotation and an optional mirror, and works out
 * new values for a zoom or flip at a given point. displayVector() scales, mirrors and then rotates
 * an image point measured from the image centre; imageLocal() undoes those steps in reverse order,
 * so a change to one needs the matching change in the other. The methods work on a copied state:
 * of() reads it from a board item, and the item changes only when applyTo() writes it back.
 */
#include "focus/FocusGeometry.h"

#include "board/BoardItem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mosaro {

namespace {

bool finite(QPointF p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

QPointF rotated(QPointF v, double r)
{
    const double c = std::cos(r);
    const double s = std::sin(r);
    return QPointF(v.x() * c - v.y() * s, v.x() * s + v.y() * c);
}

double limitFor(double viewExtent, double drawnExtent)
{
    // How far the image centre may lie from the view centre on one axis. A large image may leave
    // until visibleStrip points of it remain in view; a smaller one must stay wholly inside, so
    // 200 points drawn in a view of 800 may move 300 either way.
    const double limit = drawnExtent > FocusGeometry::freeExtent
        ? viewExtent / 2 + drawnExtent / 2 - FocusGeometry::visibleStrip
        : viewExtent / 2 - drawnExtent / 2;
    return limit > 0 ? limit : 0;
}

} // namespace

FocusGeometry FocusGeometry::of(const BoardItem& item, QSizeF viewSize, std::optional<QSizeF> source)
{
    FocusGeometry g;
    g.viewSize = viewSize;
    g.source = source;
    g.zoom = item.focusZoom();
    g.rotation = item.focusRotation();
    g.pan = item.focusPan();
    g.flipX = item.focusFlipX();
    g.flipAxis = item.focusFlipAxis();
    return g;
}

void FocusGeometry::applyTo(BoardItem& item) const
{
    item.setFocusZoom(zoom);
    item.setFocusRotation(rotation);
    item.setFocusPan(pan);
    item.setFocusFlipX(flipX);
    item.setFocusFlipAxis(flipAxis);
}

QRectF FocusGeometry::imageArea() const
{
    return bounds().adjusted(imageAreaInset, imageAreaInset, -imageAreaInset, -imageAreaInset);
}

double FocusGeometry::fitScale(std::optional<QSizeF> source, const QRectF& rect)
{
    if (!source)
        return 1;
    // The tighter axis decides: a 400 by 200 source in an 800 by 600 rectangle gives min(2, 3) =
    // 2. Treating sides below 1 as 1 avoids dividing by zero.
    return std::min(
        rect.width() / std::max(1.0, source->width()), rect.height() / std::max(1.0, source->height()));
}

QPointF FocusGeometry::displayVector(QPointF local, double scale) const
{
    QPointF v = local * scale;
    if (flipX) {
        const double width = source ? source->width() : 0;
        // The mirror line runs from -1 at the left edge to 1 at the right. With width 200, scale 1
        // and axis 0.5 it lies at 50, so a point at 80 lands at 20.
        const double a = flipAxis * (width / 2) * scale;
        v.setX(2 * a - v.x());
    }
    return rotated(v, rotation);
}

std::optional<QPointF> FocusGeometry::imageLocal(QPointF viewPoint) const
{
    const double s = displayScale();
    if (!(s > 0) || !std::isfinite(s))
        return std::nullopt;
    const QPointF d = viewPoint - origin();
    QPointF u = rotated(d, -rotation);
    if (flipX) {
        const double width = source ? source->width() : 0;
        u.setX(2 * flipAxis * (width / 2) * s - u.x());
    }
    const QPointF local = u / s;
    if (!finite(local))
        return std::nullopt;
    return local;
}

QSizeF FocusGeometry::drawnExtent() const
{
    if (!source)
        return QSizeF(0, 0);
    const double s = displayScale();
    const double w = source->width() * s;
    const double h = source->height() * s;
    const double c = std::abs(std::cos(rotation));
    const double n = std::abs(std::sin(rotation));
    // Size of the upright box around the turned image: 200 by 100 after a quarter turn gives 100
    // by 200.
    return QSizeF(w * c + h * n, w * n + h * c);
}

QSizeF FocusGeometry::panLimits() const
{
    const QSizeF extent = drawnExtent();
    return QSizeF(limitFor(viewSize.width(), extent.width()), limitFor(viewSize.height(), extent.height()));
}

QPointF FocusGeometry::flipShift() const
{
    if (!flipX || std::abs(flipAxis) <= 0.001 || !source)
        return QPointF(0, 0);
    return rotated(QPointF(source->width() * flipAxis * displayScale(), 0), rotation);
}

QPointF FocusGeometry::clampedPan() const
{
    const QPointF shift = flipShift();
    const QSizeF limits = panLimits();
    // Mirroring about an off-centre line moves the drawn centre away from the pan, so the limits
    // apply to the shifted centre and the shift is taken off again afterwards.
    const QPointF c = pan + shift;
    const QPointF clamped(std::clamp(c.x(), -limits.width(), limits.width()),
        std::clamp(c.y(), -limits.height(), limits.height()));
    const QPointF result = clamped - shift;
    return finite(result) ? result : pan;
}

std::optional<FocusGeometry::Zoomed> FocusGeometry::zoomedAbout(double requestedZoom, QPointF anchor) const
{
    const std::optional<QPointF> local = imageLocal(anchor);
    if (!local || !std::isfinite(requestedZoom))
        return std::nullopt;
    FocusGeometry next = *this;
    next.zoom = clampZoom(requestedZoom);
    const QPointF v = next.displayVector(*local, next.displayScale());
    // Solves for the pan that puts the same image point back under the anchor at the new zoom; the
    // clamp below may then move it away.
    next.pan = anchor - v - viewCenter();
    if (!finite(next.pan))
        return std::nullopt;
    next.pan = next.clampedPan();
    return Zoomed{next.zoom, next.pan};
}

double FocusGeometry::flipAxisAt(QPointF viewPoint) const
{
    if (!source)
        return 0;
    const double halfWidth = source->width() / 2;
    const double halfHeight = source->height() / 2;
    if (!(halfWidth > 0) || !(halfHeight > 0))
        return 0;
    const std::optional<QPointF> local = imageLocal(viewPoint);
    if (!local || std::abs(local->x()) > halfWidth || std::abs(local->y()) > halfHeight)
        return 0;
    return std::clamp(local->x() / halfWidth, -1.0, 1.0);
}

double FocusGeometry::clampZoom(double zoom)
{
    return std::clamp(zoom, minZoom, maxZoom);
}

double FocusGeometry::snappedRotation(double radians)
{
    // Steps of 45 degrees: 1 radian is about 1.27 steps, which rounds to one step, 0.785.
    constexpr double step = std::numbers::pi / 4;
    return std::round(radians / step) * step;
}

} // namespace mosaro
