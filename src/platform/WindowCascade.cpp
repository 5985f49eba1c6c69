/*
 * Steps and wraps each axis on its own, then clamps the corner to the area.
 */
#include "platform/WindowCascade.h"

#include <algorithm>

namespace mosaro::WindowCascade {

QPointF origin(const QRectF& newest, const QSizeF& size, const QRectF& area)
{
    double x = newest.x() + step;
    double y = newest.y() + step;
    if (x + size.width() > area.right())
        x = area.left();
    if (y + size.height() > area.bottom())
        y = area.top();
    // Needed when the newest window lies left of or above the area.
    return QPointF(std::max(x, area.left()), std::max(y, area.top()));
}

} // namespace mosaro::WindowCascade
