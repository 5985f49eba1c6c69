#pragma once

#include "board/NoteText.h"

#include <QPointF>
#include <QTextOption>
#include <limits>
#include <memory>
#include <vector>

class QPainter;
class QTextDocument;
class QTextLayout;

namespace mosaro {

// The one place where note text is broken into lines, measured and drawn, in board points; the
// renderer, the note sizing and the in-place editor all go through it so that a note wraps the
// same way everywhere.
//
// Qt's font engines round a font's pixel size to whole pixels and round line heights up, so a
// layout made directly at a fractional board size (21.3 points after zooming out, 0.25 points at
// the smallest) would be off by up to a pixel per line and would not scale linearly. The text is
// therefore laid out with design metrics at a fixed reference pixel size and every length is
// scaled by size ÷ reference, which is exact in board points and independent of any zoom.
//
// A layout costs what it shows. Lines are made from the top and only until they pass a height
// (the bottom of what a card or a view can show) or reach `maxCharacters`, so a note holding
// megabytes draws as fast as a short one. Qt's line breaking scans a run without a break
// opportunity to its end for every line it makes, which is quadratic on a long unbroken line (a
// pasted data URI); each paragraph is therefore handed to Qt in windows a few lines long, cut at
// grapheme boundaries, and only lines that end well before a window's cut are kept: the next
// window starts where they end. The lines are the ones a layout of the whole paragraph makes.
class NoteTextLayout
{
public:
    // The width used for "unlimited": large enough for any note, small enough for Qt's
    // fixed-point layout arithmetic at the reference size.
    static constexpr double unlimitedWidth = 1.0e7;
    static constexpr double unlimitedHeight = std::numeric_limits<double>::infinity();
    static constexpr int referencePixelSize = 256;
    // No note shows, measures or edits in place more of its text than this: the card of a longer
    // text grows to the lines holding its first this many characters; the rest is kept and saved.
    static constexpr qsizetype maxCharacters = 100000;

    // One laid-out line: where its characters are in the text, and where it lies, in board points
    // from the layout's top-left corner.
    struct Line
    {
        qsizetype start = 0;
        qsizetype length = 0;
        double y = 0;
        double naturalWidth = 0;
    };

    // Lays out the text wrapped at `width` board points (at least a tiny positive width), line by
    // line until a line reaches down to `maxHeight` board points or the text runs out.
    NoteTextLayout(const NoteText& text, double width, double maxHeight = unlimitedHeight);
    ~NoteTextLayout();
    NoteTextLayout(NoteTextLayout&&) noexcept;
    NoteTextLayout& operator=(NoteTextLayout&&) noexcept;

    // Total height of the lines made, in board points: each line is ascender − descender +
    // leading of its font, plus line and paragraph spacing between them. An empty text is one
    // empty line.
    double height() const { return m_height; }
    // The widest line's natural width, in board points.
    double naturalWidth() const { return m_naturalWidth; }
    int lineCount() const { return int(m_lines.size()); }
    const std::vector<Line>& lines() const { return m_lines; }
    // Whether every line of the text was made; if not, the lines stop at `maxHeight` or at
    // `maxCharacters` and the text goes on from `end()`.
    bool complete() const { return m_complete; }
    // The position in the text after the last line made (past its paragraph's break when the
    // line ends a paragraph).
    qsizetype end() const { return m_end; }
    // The height this layout is good for: any height when it is complete, else the one asked for.
    double coveredHeight() const { return m_complete ? unlimitedHeight : m_maxHeight; }
    // How many characters were handed to Qt's line breaking, windows' overlaps included: the
    // work the layout cost.
    qsizetype laidOutCharacters() const { return m_laidOutCharacters; }

    // Draws the lines with their top-left corner at `topLeft` in the painter's current (board)
    // coordinates, in the text's foreground colour.
    void draw(QPainter& painter, QPointF topLeft) const;

    // The font's size in board points (Qt keeps it as a point size at 96 dpi) and the same font
    // at a board size; the helpers every note font goes through.
    static double boardSize(const QFont& font);
    static QFont withBoardSize(const QFont& font, double size);
    // Ascender − descender + leading of the font at its board size.
    static double lineHeight(const QFont& font);
    // The layout's scale: board points per reference pixel for this font.
    static double layoutScale(const QFont& font);
    // The font as the layout uses it, at the reference pixel size.
    static QFont referenceFont(const QFont& font);
    // Wrapping, alignment, tab stops and design metrics of a paragraph style, with lengths at the
    // reference size of a font of `scale` board points per reference pixel.
    static QTextOption textOption(const NoteParagraphStyle& paragraph, double scale);

    // Sets up a document (the in-place editor's) to break and measure the text as this layout
    // does: the text in the reference font, the same wrapping, alignment and tab stops, no
    // document margin, wrapped at `width` board points. The editor shows the document scaled by
    // layoutScale(font) times its zoom, so its lines match the drawn note's at any zoom.
    static void configure(QTextDocument& document, const NoteText& text, double width);

private:
    // A window of a paragraph handed to Qt, and how many of its first lines were kept.
    struct Window
    {
        std::unique_ptr<QTextLayout> layout;
        int keptLines = 0;
    };
    std::vector<Window> m_windows;
    std::vector<Line> m_lines;
    double m_scale = 1;
    double m_height = 0;
    double m_naturalWidth = 0;
    double m_maxHeight = unlimitedHeight;
    bool m_complete = true;
    qsizetype m_end = 0;
    qsizetype m_laidOutCharacters = 0;
    RGBA m_foreground;
};

} // namespace mosaro
