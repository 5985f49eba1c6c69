/*
 * Turns raw numbers into export choices and those choices into titles, type identifiers,
 * extensions and a fill colour. The functions keep no state and can be called in any order. A
 * number that matches no choice gives nothing, leaving the fallback to the caller.
 */
#include "board/BoardExportOptions.h"

namespace mosaro {

namespace ExportFormats {
// The number is compared at its full width, so a huge value cannot wrap round to 0 or 1.
std::optional<ExportImageFormat> fromRaw(long long raw)
{
    if (raw == 0)
        return ExportImageFormat::png;
    if (raw == 1)
        return ExportImageFormat::jpeg;
    return std::nullopt;
}
// BoardExport::write also puts this title into its encoding error message.
QString title(ExportImageFormat format)
{
    return format == ExportImageFormat::png ? QStringLiteral("PNG") : QStringLiteral("JPEG");
}
QString utType(ExportImageFormat format)
{
    return format == ExportImageFormat::png ? QStringLiteral("public.png") : QStringLiteral("public.jpeg");
}
QString fileExtension(ExportImageFormat format)
{
    return format == ExportImageFormat::png ? QStringLiteral("png") : QStringLiteral("jpg");
}
} // namespace ExportFormats

namespace ExportScopes {
std::optional<BoardExportScope> fromRaw(long long raw)
{
    if (raw == 0)
        return BoardExportScope::entireBoard;
    if (raw == 1)
        return BoardExportScope::currentView;
    return std::nullopt;
}
QString title(BoardExportScope scope)
{
    return scope == BoardExportScope::entireBoard ? QStringLiteral("Entire Board")
                                                  : QStringLiteral("Current View");
}
} // namespace ExportScopes

namespace ExportBackgrounds {
std::optional<BoardExportBackground> fromRaw(long long raw)
{
    // The cast takes the number as the enumerator's own value, so these bounds must change with
    // the enum; -1 and 4 give nothing.
    if (raw >= 0 && raw <= 3)
        return static_cast<BoardExportBackground>(raw);
    return std::nullopt;
}
QString title(BoardExportBackground background)
{
    switch (background) {
    case BoardExportBackground::board:
        return QStringLiteral("Board Background");
    case BoardExportBackground::transparent:
        return QStringLiteral("Transparent");
    case BoardExportBackground::white:
        return QStringLiteral("White");
    case BoardExportBackground::black:
        return QStringLiteral("Black");
    }
    return {};
}
// An empty result means no fill: BoardExport::render then leaves the bitmap transparent.
std::optional<RGBA> color(BoardExportBackground background, RGBA board, ExportImageFormat format)
{
    switch (background) {
    case BoardExportBackground::board:
        return board;
    case BoardExportBackground::white:
        return RGBA::white;
    case BoardExportBackground::black:
        return RGBA::black;
    case BoardExportBackground::transparent:
        if (format == ExportImageFormat::png)
            return std::nullopt;
        // JPEG has no alpha channel, so a transparent export takes the board's colour instead.
        return board;
    }
    return board;
}
} // namespace ExportBackgrounds

} // namespace mosaro
