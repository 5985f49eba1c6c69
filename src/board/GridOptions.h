#pragma once

#include <QString>
#include <optional>

namespace mosaro {

enum class GridStyle { none, lines, dots };

QString rawValue(GridStyle style);
std::optional<GridStyle> gridStyleFromRaw(const QString& raw);

// The grid display and snapping of one window; not saved with the board and not part of undo.
struct GridOptions
{
    bool visible = true;
    GridStyle style = GridStyle::lines;
    bool snap = false;
    double cell = 100;
    int subdivisions = 1;

    friend bool operator==(const GridOptions&, const GridOptions&) = default;
};

// Where a board or Focus flip pivots: at the pointer or at the view's centre.
enum class FlipPivot { cursor, center };

QString rawValue(FlipPivot pivot);
std::optional<FlipPivot> flipPivotFromRaw(const QString& raw);

} // namespace mosaro
