/*
 * Computes how a dragged handle resizes a possibly rotated card about a fixed anchor. The press
 * and current points are turned back into the card's own axes, where their offsets from the anchor
 * divide into one factor per axis. Those factors then feed the new centre and the new size, which
 * must use the same pair to stay consistent. Signs survive in the factors and the centre, while
 * sizes use magnitudes.
 */
#include "canvas/HandleScaling.h"

#include <algorithm>
#include <cmath>

namespace mosaro::HandleScaling {

namespace {

double limited(double factor)
{
    // Zero is handled apart so that negative zero also gives a positive factor; copysign would
    // keep its minus.
    if (factor == 0)
        return minimumFactor;
    if (std::abs(factor) < minimumFactor)
        return std::copysign(minimumFactor, factor);
    return factor;
}

} // namespace

QPointF handleLocalPoint(int handle, QSizeF size)
{
    const double w = size.width() / 2;
    const double h = size.height() / 2;
    switch (handle) {
    case 0:
        return {-w, -h};
    case 1:
        return {0, -h};
    case 2:
        return {w, -h};
    case 3:
        return {w, 0};
    case 4:
        return {w, h};
    case 5:
        return {0, h};
    case 6:
        return {-w, h};
    default:
        return {-w, 0};
    }
}

QPointF rotated(QPointF v, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return {v.x() * c - v.y() * s, v.x() * s + v.y() * c};
}

std::optional<QPointF> factors(
    int handle, QPointF anchor, double rotation, QPointF start, QPointF current, bool keepAspect)
{
    const QPointF s = rotated(start - anchor, -rotation);
    const QPointF c = rotated(current - anchor, -rotation);
    double fx = 1;
    double fy = 1;
    switch (handle) {
    case 0:
    case 2:
    case 4:
    case 6: {
        // Both offsets become divisors below, so a press almost on either anchor line is refused.
        if (std::abs(s.x()) <= degenerateOffset || std::abs(s.y()) <= degenerateOffset)
            return std::nullopt;
        fx = c.x() / s.x();
        fy = c.y() / s.y();
        if (keepAspect) {
            // The larger magnitude wins and each axis keeps its own sign: factors 1.5 and -1.2
            // become 1.5 and -1.5.
            const double m = std::max(std::abs(fx), std::abs(fy));
            fx = fx < 0 ? -m : m;
            fy = fy < 0 ? -m : m;
        }
        break;
    }
    case 3:
    case 7:
        if (std::abs(s.x()) <= degenerateOffset)
            return std::nullopt;
        fx = c.x() / s.x();
        // The other axis takes the magnitude only, so crossing the anchor mirrors just the dragged
        // axis.
        fy = keepAspect ? std::abs(fx) : 1;
        break;
    case 1:
    case 5:
        if (std::abs(s.y()) <= degenerateOffset)
            return std::nullopt;
        fy = c.y() / s.y();
        fx = keepAspect ? std::abs(fy) : 1;
        break;
    default:
        break;
    }
    return QPointF(limited(fx), limited(fy));
}

QPointF scaledCenter(QPointF center, QPointF anchor, double rotation, QPointF f)
{
    // With no rotation, an anchor at (0, 0), a centre at (50, 30) and factors (2, 1), the centre
    // moves to (100, 30).
    const QPointF local = rotated(center - anchor, -rotation);
    return anchor + rotated(QPointF(f.x() * local.x(), f.y() * local.y()), rotation);
}

QSizeF scaledSize(QSizeF size, QPointF f)
{
    return {std::max(std::abs(f.x()) * size.width(), minimumSide),
        std::max(std::abs(f.y()) * size.height(), minimumSide)};
}

} // namespace mosaro::HandleScaling
