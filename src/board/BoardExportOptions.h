#pragma once

#include "board/RGBA.h"

#include <QString>
#include <array>
#include <optional>

namespace mosaro {

// The options of a board export, chosen in the export panel; raw values are case indexes.
enum class ExportImageFormat { png = 0, jpeg = 1 };
enum class BoardExportScope { entireBoard = 0, currentView = 1 };
enum class BoardExportBackground { board = 0, transparent = 1, white = 2, black = 3 };

namespace ExportFormats {
inline constexpr std::array<ExportImageFormat, 2> allCases{ExportImageFormat::png, ExportImageFormat::jpeg};
std::optional<ExportImageFormat> fromRaw(long long raw);
QString title(ExportImageFormat format);
QString utType(ExportImageFormat format);
QString fileExtension(ExportImageFormat format);
} // namespace ExportFormats

namespace ExportScopes {
inline constexpr std::array<BoardExportScope, 2> allCases{
    BoardExportScope::entireBoard, BoardExportScope::currentView};
std::optional<BoardExportScope> fromRaw(long long raw);
QString title(BoardExportScope scope);
} // namespace ExportScopes

namespace ExportBackgrounds {
inline constexpr std::array<BoardExportBackground, 4> allCases{BoardExportBackground::board,
    BoardExportBackground::transparent, BoardExportBackground::white, BoardExportBackground::black};
std::optional<BoardExportBackground> fromRaw(long long raw);
QString title(BoardExportBackground background);
// The fill of an export, or none for a transparent PNG (JPEG has no alpha: it gets the board colour).
std::optional<RGBA> color(BoardExportBackground background, RGBA board, ExportImageFormat format);
} // namespace ExportBackgrounds

struct BoardExportOptions
{
    ExportImageFormat format = ExportImageFormat::jpeg;
    BoardExportScope scope = BoardExportScope::entireBoard;
    double scale = 1;
    BoardExportBackground background = BoardExportBackground::board;
    bool selectionOnly = false;
};

} // namespace mosaro
