#include "canvas/CanvasGrid.h"

#include <algorithm>
#include <cmath>

namespace mosaro::CanvasGrid {

double step(double cell, double zoom)
{
    // A cell or zoom that is not a finite number has no spacing to find; the defaults keep the
    // loops below finite (an infinite cell would never halve to a finite one).
    double s = std::isfinite(cell) ? std::max(cell, 1.0) : 1.0;
    const double z = (std::isfinite(zoom) && zoom > minZoom) ? zoom : minZoom;
    // Each loop moves s by a factor of two towards [minSpacing, maxSpacing] view points, so both
    // end within a few thousand turns even for the largest finite numbers.
    while (z * s < minSpacing)
        s *= 2;
    while (z * s > maxSpacing)
        s /= 2;
    return s;
}

std::vector<double> linePositions(double min, double max, double step)
{
    std::vector<double> out;
    if (!std::isfinite(min) || !std::isfinite(max) || !std::isfinite(step) || step <= 0 || max < min)
        return out;
    const double first = std::floor(min / step);
    const double span = std::floor((max - first * step) / step);
    if (!std::isfinite(first) || !std::isfinite(span) || span < 0)
        return out;
    const double count = std::min(span + 1, double(maxLinesPerAxis));
    out.reserve(size_t(count));
    for (int i = 0; i < int(count); ++i) {
        const double x = (first + i) * step;
        if (x > max)
            break;
        out.push_back(x);
    }
    return out;
}

Lines lines(const QRectF& visible, double step)
{
    Lines out{linePositions(visible.left(), visible.right(), step),
        linePositions(visible.top(), visible.bottom(), step)};
    if (out.isEmpty())
        return {};
    return out;
}

} // namespace mosaro::CanvasGrid
