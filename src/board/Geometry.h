#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace mosaro {

// Rectangle helpers with the semantics the board's geometry relies on. Qt's own rectangle
// operations differ in places (QRectF::united ignores empty rectangles, for one), so the board
// calls these instead.
namespace Geometry {

// The rectangle of the given size centred on a point.
QRectF rectCentered(QPointF center, QSizeF size);

// The axis-aligned bounding rectangle of a rectangle turned by an angle (radians) about its centre.
QRectF rectTransformed(const QRectF& rect, double rotation);

// The smallest rectangle holding both; a rectangle of zero width or height still counts, only a
// null rectangle (both sizes zero at the origin) is ignored. Negative sizes are normalised first.
QRectF rectUnion(const QRectF& a, const QRectF& b);

} // namespace Geometry
} // namespace mosaro
