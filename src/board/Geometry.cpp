/*
 * Works out axis-aligned boxes for centring, turning and joining rectangles, in plain double
 * arithmetic and with no shared state. Negative sizes are accepted: turning orders the edges by
 * min and max before it takes the corners, and joining runs its inputs through the two local
 * helpers, which test for null and straighten signs before edges are compared.
 */
#include "board/Geometry.h"

#include <algorithm>
#include <cmath>

namespace mosaro::Geometry {

QRectF rectCentered(QPointF center, QSizeF size)
{
    return QRectF(center.x() - size.width() / 2, center.y() - size.height() / 2, size.width(), size.height());
}

QRectF rectTransformed(const QRectF& rect, double rotation)
{
    const double c = std::cos(rotation);
    const double s = std::sin(rotation);
    const double mx = rect.x() + rect.width() / 2;
    const double my = rect.y() + rect.height() / 2;
    const double minX = std::min(rect.x(), rect.x() + rect.width());
    const double maxX = std::max(rect.x(), rect.x() + rect.width());
    const double minY = std::min(rect.y(), rect.y() + rect.height());
    const double maxY = std::max(rect.y(), rect.y() + rect.height());
    const QPointF corners[4] = {{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}};
    double lx = 0, ly = 0, gx = 0, gy = 0;
    for (int i = 0; i < 4; ++i) {
        const double dx = corners[i].x() - mx;
        const double dy = corners[i].y() - my;
        const double x = mx + dx * c - dy * s;
        const double y = my + dx * s + dy * c;
        // The first corner seeds the bounds; starting from zero would stretch every box to the
        // origin. A 4 by 2 rectangle given a quarter turn comes out about 2 by 4 around the same
        // centre.
        if (i == 0) {
            lx = gx = x;
            ly = gy = y;
        } else {
            // Comparisons that a NaN fails leave the first corner, so NaN spreads as it would.
            lx = std::min(lx, x);
            gx = std::max(gx, x);
            ly = std::min(ly, y);
            gy = std::max(gy, y);
        }
    }
    return QRectF(lx, ly, gx - lx, gy - ly);
}

namespace {
QRectF standardized(const QRectF& r)
{
    QRectF out = r;
    if (out.width() < 0) {
        // setX keeps the right edge and so changes the width, which is why the width is set
        // afterwards and from r, not from out: x 10 with width -4 becomes x 6 with width 4.
        out.setX(r.x() + r.width());
        out.setWidth(-r.width());
    }
    if (out.height() < 0) {
        out.setY(r.y() + r.height());
        out.setHeight(-r.height());
    }
    return out;
}
bool isNullRect(const QRectF& r)
{
    return r.x() == 0 && r.y() == 0 && r.width() == 0 && r.height() == 0;
}
} // namespace

QRectF rectUnion(const QRectF& a, const QRectF& b)
{
    // Joining a null rectangle with one at (10, 10) of size 5 by 5 gives the latter, not a box
    // from the origin to (15, 15).
    if (isNullRect(a))
        return standardized(b);
    if (isNullRect(b))
        return standardized(a);
    const QRectF sa = standardized(a);
    const QRectF sb = standardized(b);
    const double x0 = std::min(sa.left(), sb.left());
    const double y0 = std::min(sa.top(), sb.top());
    const double x1 = std::max(sa.left() + sa.width(), sb.left() + sb.width());
    const double y1 = std::max(sa.top() + sa.height(), sb.top() + sb.height());
    return QRectF(x0, y0, x1 - x0, y1 - y0);
}

} // namespace mosaro::Geometry
