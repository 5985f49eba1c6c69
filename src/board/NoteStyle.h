#pragma once

#include "board/NoteText.h"
#include "board/RGBA.h"
#include "board/SceneDocumentCoding.h"

#include <QFont>
#include <QSizeF>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace mosaro {

class BoardItem;

// How note text looks and how big a note card must be. A note stores plain text, a font size and
// an alignment; everything else about its look comes from here. A note's scale is its font size
// divided by 16: its margin, minimum size and layout grow with it. All sizes are board points.
namespace NoteStyle {

inline constexpr double margin = 8;
inline constexpr double defaultFontSize = 16;
inline constexpr double defaultWidth = 240;
inline constexpr double minWidth = 40;
inline constexpr double minHeight = 32;
inline constexpr const char* defaultFontName = "Open Sans";
inline constexpr RGBA defaultTextColor = RGBA::white;
inline constexpr std::array<double, 12> fontSizes{12, 14, 16, 18, 24, 32, 48, 64, 96, 128, 192, 256};

// The longest note text in UTF-8 bytes: what a scene document can hold.
inline constexpr qsizetype maxTextBytes = SceneDocumentCoding::maxTextBytes;
// The size of a text in UTF-8, counted without converting it.
qsizetype utf8Size(QStringView text);
// The longest start of a text that takes at most `bytes` UTF-8 bytes; a surrogate pair is kept
// whole or left out.
QString clippedToUtf8Size(const QString& text, qsizetype bytes);

// max(0.01, fontSize ÷ 16).
double noteScale(double fontSize);
// The font size that makes a new note look 16 points tall at the board zoom.
double newNoteFontSize(double zoom);

// "Open Sans" at max(0.25, size); the system font at that size when it is not installed.
QFont font(double size);
// The same rule for another family, so the fallback can be exercised.
QFont font(double size, const QString& family);
// The board size of a note font (see NoteTextLayout::boardSize).
double fontSize(const QFont& font);

// The stored alignment value taken as a Qt alignment (0 left, 1 right, 2 centre, 3 justified,
// 4 natural; anything else left).
Qt::Alignment textAlignment(qint64 alignment);
NoteParagraphStyle paragraphStyle(qint64 alignment, double margin = NoteStyle::margin);
NoteTextAttributes typingAttributes(const QFont& font, qint64 alignment);
NoteText attributedText(const BoardItem& item);

// The card size a text needs when wrapped at a fixed width: at least 40 × scale wide and at
// least one line plus the margins high.
QSizeF fittedSize(const NoteText& text, double fixedWidth, double scale = 1,
    const std::optional<QFont>& baseFont = std::nullopt);
QSizeF fittedSize(const QString& text, double fontSize, double width);
// The card height a plain text needs at a width, without the one-line minimum.
double fittedHeight(const QString& text, double fontSize, double width);

// A copy with its font size and paragraph metrics multiplied by `factor`; `unscaled` divides.
NoteText scaled(const NoteText& text, double factor);
NoteText unscaled(const NoteText& text, double factor);
NoteText trimmingTrailingNewlines(const NoteText& text);

} // namespace NoteStyle
} // namespace mosaro
