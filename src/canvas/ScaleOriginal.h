#pragma once

#include <QPointF>
#include <QSizeF>

namespace mosaro {

// One item's geometry when a handle scale began; every drag event scales from it, so rounding and
// the smallest-size limit never accumulate.
struct ScaleOriginal
{
    QPointF center;
    QSizeF size;
    double fontSize = 0;
};

} // namespace mosaro
