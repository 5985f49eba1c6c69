#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <cmath>

namespace mosaro {

// Whether values are numbers a scene document can hold. An edit whose result is not (a scale or
// a move of a card already near the largest numbers) is not applied, so a board stays savable.
namespace FiniteValues {

inline bool finite(double v)
{
    return std::isfinite(v);
}

inline bool finite(QPointF p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

inline bool finite(QSizeF s)
{
    return std::isfinite(s.width()) && std::isfinite(s.height());
}

inline bool finite(const QRectF& r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width())
        && std::isfinite(r.height());
}

template <class... T> bool all(const T&... values)
{
    return (finite(values) && ...);
}

} // namespace FiniteValues
} // namespace mosaro
