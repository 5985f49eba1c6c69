#pragma once

#include "board/NoteText.h"

#include <QPointF>
#include <QTextOption>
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
class NoteTextLayout
{
public:
    // The width used for "unlimited": large enough for any note, small enough for Qt's
    // fixed-point layout arithmetic at the reference size.
    static constexpr double unlimitedWidth = 1.0e7;
    static constexpr int referencePixelSize = 256;

    // Lays out the text wrapped at `width` board points (at least a tiny positive width).
    NoteTextLayout(const NoteText& text, double width);
    ~NoteTextLayout();
    NoteTextLayout(NoteTextLayout&&) noexcept;
    NoteTextLayout& operator=(NoteTextLayout&&) noexcept;

    // Total height of all lines, in board points: each line is ascender − descender + leading of
    // its font, plus line and paragraph spacing between them. An empty text is one empty line.
    double height() const { return m_height; }
    // The widest line's natural width, in board points.
    double naturalWidth() const { return m_naturalWidth; }
    int lineCount() const { return m_lineCount; }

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
    struct Paragraph
    {
        std::unique_ptr<QTextLayout> layout;
    };
    std::vector<Paragraph> m_paragraphs;
    double m_scale = 1;
    double m_height = 0;
    double m_naturalWidth = 0;
    int m_lineCount = 0;
    RGBA m_foreground;
};

} // namespace mosaro
