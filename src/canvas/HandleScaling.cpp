#include "canvas/HandleScaling.h"

#include "canvas/SelectionFrame.h"

#include <algorithm>
#include <cmath>

namespace mosaro::HandleScaling {

namespace {

double withSign(double magnitude, double sign)
{
    return sign < 0 ? -magnitude : magnitude;
}

double limited(double factor)
{
    if (factor == 0)
        return minFactor;
    return std::abs(factor) < minFactor ? withSign(minFactor, factor) : factor;
}

} // namespace

std::optional<Factors> factors(int handle, QPointF anchor, double rotation, QPointF start, QPointF current,
                               bool keepAspect)
{
    const QPointF s = SelectionFrame::unrotated(start - anchor, rotation);
    const QPointF c = SelectionFrame::unrotated(current - anchor, rotation);
    Factors f;
    if (SelectionFrame::isCorner(handle)) {
        if (std::abs(s.x()) <= degenerateOffset || std::abs(s.y()) <= degenerateOffset)
            return std::nullopt;
        f.x = c.x() / s.x();
        f.y = c.y() / s.y();
        if (keepAspect) {
            const double m = std::max(std::abs(f.x), std::abs(f.y));
            f.x = withSign(m, f.x);
            f.y = withSign(m, f.y);
        }
    } else if (SelectionFrame::isSide(handle)) {
        if (std::abs(s.x()) <= degenerateOffset)
            return std::nullopt;
        f.x = c.x() / s.x();
        f.y = keepAspect ? std::abs(f.x) : 1;
    } else if (SelectionFrame::isTopOrBottom(handle)) {
        if (std::abs(s.y()) <= degenerateOffset)
            return std::nullopt;
        f.y = c.y() / s.y();
        f.x = keepAspect ? std::abs(f.y) : 1;
    }
    f.x = limited(f.x);
    f.y = limited(f.y);
    return f;
}

Placement place(QPointF c0, QSizeF s0, QPointF anchor, double rotation, Factors f)
{
    const QPointF local = SelectionFrame::unrotated(c0 - anchor, rotation);
    Placement out;
    out.center = anchor + SelectionFrame::rotated(QPointF(f.x * local.x(), f.y * local.y()), rotation);
    out.size = QSizeF(std::max(std::abs(f.x) * s0.width(), minSide), std::max(std::abs(f.y) * s0.height(), minSide));
    return out;
}

} // namespace mosaro::HandleScaling
