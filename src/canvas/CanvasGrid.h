#pragma once

#include <QRectF>
#include <vector>

namespace mosaro {

// The grid the board canvas draws behind the items: its spacing at a zoom and the positions of its
// lines (or dot rows and columns) over a board rectangle.
namespace CanvasGrid {

// The drawn spacing keeps between these many view points, by doubling or halving the cell.
inline constexpr double minSpacing = 24;
inline constexpr double maxSpacing = 96;
// A zoom at or below this counts as this for the spacing, so a tiny zoom cannot double forever.
inline constexpr double minZoom = 0.01;
// More lines than this on one axis are never drawn: the spacing rule gives some hundred at most,
// so this only stops a degenerate camera from building a frame that never ends.
inline constexpr int maxLinesPerAxis = 4096;

// The grid spacing in board points: the cell (at least 1), doubled while it spans fewer than
// minSpacing view points at the zoom, then halved while it spans more than maxSpacing.
double step(double cell, double zoom);

// The board positions of the grid lines crossing [min, max] on one axis: multiples of the step
// from floor(min / step) · step while at most max. Positions come from an integer index, never by
// adding the step repeatedly, so a step too small to change a far-off coordinate still ends; the
// list is empty when the range or the step is not finite, and at most maxLinesPerAxis long.
std::vector<double> linePositions(double min, double max, double step);

struct Lines
{
    std::vector<double> xs;
    std::vector<double> ys;
    bool isEmpty() const { return xs.empty() || ys.empty(); }
};

// Both axes' positions over a board rectangle; empty when either axis has none.
Lines lines(const QRectF& visible, double step);

} // namespace CanvasGrid
} // namespace mosaro
