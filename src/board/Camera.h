#pragma once

#include <QPointF>

namespace mosaro {

// The part of the board a view shows: the board point at the view's centre and the zoom (view
// points per board point). The board's operations keep the zoom within minZoom and maxZoom.
struct Camera
{
    QPointF center{0, 0};
    double zoom = 1;

    static constexpr double minZoom = 0.01;
    static constexpr double maxZoom = 64;

    friend bool operator==(const Camera& a, const Camera& b)
    {
        return a.center == b.center && a.zoom == b.zoom;
    }
};

} // namespace mosaro
