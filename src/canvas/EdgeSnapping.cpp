/*
 * Computes the offsets that pull a moving rectangle onto grid lines or other items' edges, without
 * moving anything itself. Each axis is solved independently, so one may snap while the other stays
 * at 0.
 */
#include "canvas/EdgeSnapping.h"

#include <array>
#include <cmath>

namespace mosaro::EdgeSnapping {

double roundHalfAway(double v)
{
    // std::round rounds halves away from zero.
    return std::round(v);
}

bool touches(const QRectF& a, const QRectF& b)
{
    const QRectF x = a.normalized();
    const QRectF y = b.normalized();
    return x.left() <= y.right() && y.left() <= x.right() && x.top() <= y.bottom() && y.top() <= x.bottom();
}

namespace {

// For min 18, max 47 and step 10 the corrections are 2 and 3, so the result is 2.
double gridAxisOffset(double min, double max, double step)
{
    const double a = step * roundHalfAway(min / step) - min;
    const double c = step * roundHalfAway(max / step) - max;
    return std::abs(c) >= std::abs(a) ? a : c;
}

struct AxisBest
{
    double best;
    double offset = 0;

    void consider(double d)
    {
        // Strictly less, so the first of equal distances stays.
        if (std::abs(d) < best) {
            best = std::abs(d);
            offset = d;
        }
    }
};

} // namespace

QPointF gridOffset(const QRectF& bounds, double step)
{
    // Written as a negation so that NaN is rejected too.
    if (!(step > 0) || !std::isfinite(step))
        return QPointF(0, 0);
    return QPointF(gridAxisOffset(bounds.left(), bounds.right(), step),
        gridAxisOffset(bounds.top(), bounds.bottom(), step));
}

QPointF snapOffset(const QRectF& rect, double threshold, const std::vector<BoardItemPtr>& candidates,
    const ItemIDSet& selection)
{
    const QRectF r = rect.normalized();
    const QRectF area = r.adjusted(-threshold, -threshold, threshold, threshold);
    // Starting above the threshold lets a distance exactly equal to it win. With threshold 10, a
    // distance of 10.5 is also recorded, but the final check turns it into 0.
    AxisBest x{threshold + 1};
    AxisBest y{threshold + 1};
    for (const BoardItemPtr& candidate : candidates) {
        if (!candidate || selection.contains(candidate->id()))
            continue;
        const QRectF b = candidate->bounds();
        // A cheap rejection only: a wide candidate can touch the area while its edges are out of
        // reach.
        if (!touches(b, area))
            continue;
        for (double d :
            {b.left() - r.left(), b.right() - r.left(), b.left() - r.right(), b.right() - r.right()})
            x.consider(d);
        for (double d :
            {b.top() - r.top(), b.bottom() - r.top(), b.top() - r.bottom(), b.bottom() - r.bottom()})
            y.consider(d);
    }
    return QPointF(x.best <= threshold ? x.offset : 0, y.best <= threshold ? y.offset : 0);
}

} // namespace mosaro::EdgeSnapping
