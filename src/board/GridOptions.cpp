/*
 * Maps grid styles and flip pivots to fixed words and back; reading is an exact, case-sensitive
 * match, and any other word gives nothing, so the caller picks the fallback.
 */
#include "board/GridOptions.h"

namespace mosaro {

QString rawValue(GridStyle style)
{
    switch (style) {
    case GridStyle::none:
        return QStringLiteral("none");
    case GridStyle::lines:
        return QStringLiteral("lines");
    case GridStyle::dots:
        return QStringLiteral("dots");
    }
    // Reached only by a value that is no enumerator, such as a cast integer.
    return {};
}

std::optional<GridStyle> gridStyleFromRaw(const QString& raw)
{
    if (raw == QLatin1String("none"))
        return GridStyle::none;
    if (raw == QLatin1String("lines"))
        return GridStyle::lines;
    if (raw == QLatin1String("dots"))
        return GridStyle::dots;
    return std::nullopt;
}

QString rawValue(FlipPivot pivot)
{
    // Every value other than cursor is written as "center".
    return pivot == FlipPivot::cursor ? QStringLiteral("cursor") : QStringLiteral("center");
}

std::optional<FlipPivot> flipPivotFromRaw(const QString& raw)
{
    if (raw == QLatin1String("cursor"))
        return FlipPivot::cursor;
    if (raw == QLatin1String("center"))
        return FlipPivot::center;
    return std::nullopt;
}

} // namespace mosaro
