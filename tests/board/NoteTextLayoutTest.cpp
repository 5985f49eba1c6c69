#include "board/NoteTextLayout.h"
#include "board/NoteStyle.h"

#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <gtest/gtest.h>

using namespace mosaro;

namespace {

NoteText noteText(const QString& string, double size, qint64 alignment = 0)
{
    return NoteText{string, NoteStyle::typingAttributes(NoteStyle::font(size), alignment)};
}

// The horizontal extent of the drawn ink (alpha above a threshold), or (-1, -1) when none.
std::pair<int, int> inkColumns(const QImage& image)
{
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qAlpha(image.pixel(x, y)) > 64) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

} // namespace

TEST(NoteTextLayout, LinesAndParagraphs)
{
    const double line = NoteTextLayout::lineHeight(NoteStyle::font(16));
    struct Case
    {
        const char* text;
        int lines;
    };
    // Line feeds, carriage returns and their pair end a paragraph; a trailing break adds the
    // empty line the editor shows; an empty text is one empty line.
    const Case cases[]
        = {{"", 1}, {"one", 1}, {"a\nb", 2}, {"a\r\nb", 2}, {"a\rb\nc", 3}, {"a\n", 2}, {"\n\n", 3}};
    for (const Case& c : cases) {
        const NoteTextLayout layout(noteText(c.text, 16), 1000);
        EXPECT_EQ(layout.lineCount(), c.lines) << c.text;
        EXPECT_NEAR(layout.height(), c.lines * line, 1e-6) << c.text;
    }
}

TEST(NoteTextLayout, WrapsWithinTheWidthAndBreaksLongWords)
{
    const NoteText words = noteText(QString("word ").repeated(40), 16);
    const NoteTextLayout narrow(words, 120);
    EXPECT_GT(narrow.lineCount(), 5);
    EXPECT_LE(narrow.naturalWidth(), 120 + 1e-6);

    // One unbroken word longer than the width still wraps rather than running out of the card.
    const NoteTextLayout word(noteText(QString("x").repeated(200), 16), 100);
    EXPECT_GT(word.lineCount(), 5);
    EXPECT_LE(word.naturalWidth(), 100 + 1e-6);

    const NoteTextLayout unlimited(words, NoteTextLayout::unlimitedWidth);
    EXPECT_EQ(unlimited.lineCount(), 1);
}

TEST(NoteTextLayout, DrawsAlignedWhiteTextAtAnyPainterScale)
{
    // The same layout drawn at two zooms puts its ink at the same board place.
    for (const auto& [alignment, leftHalf] : {std::pair<qint64, bool>{0, true}, {1, false}}) {
        for (double zoom : {1.0, 3.0}) {
            const NoteTextLayout layout(noteText("Hi", 16, alignment), 200);
            QImage image(int(200 * zoom), int(40 * zoom), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.scale(zoom, zoom);
            layout.draw(painter, QPointF(0, 0));
            painter.end();
            const auto [first, last] = inkColumns(image);
            ASSERT_GE(first, 0) << alignment << " " << zoom;
            const double center = (first + last) / 2.0 / zoom;
            EXPECT_EQ(center < 100, leftHalf) << alignment << " " << zoom;
            // The ink is white: in premultiplied form every channel equals the alpha.
            QRgb strongest = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qAlpha(image.pixel(x, y)) > qAlpha(strongest))
                        strongest = image.pixel(x, y);
            EXPECT_EQ(qAlpha(strongest), 255);
            EXPECT_EQ(qRed(strongest), 255);
            EXPECT_EQ(qBlue(strongest), 255);
        }
    }
}

TEST(NoteTextLayout, AnEditorDocumentBreaksLinesAlike)
{
    // The editor's document, set up by the layout, wraps into the same lines and the same height
    // (scaled back to board points) for short, wrapped and multi-paragraph texts.
    const QString texts[]
        = {"Short", QString("A long line of note text. ").repeated(14), "One\nTwo\nThree\n\nFive"};
    for (const QString& string : texts) {
        for (double size : {16.0, 21.3}) {
            const NoteText text = noteText(string, size);
            const double width = 224 * size / 16;
            const NoteTextLayout layout(text, width);
            QTextDocument document;
            NoteTextLayout::configure(document, text, width);
            const QSizeF laidOut = document.size(); // lays the document out
            int lines = 0;
            for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
                lines += block.layout()->lineCount();
            EXPECT_EQ(lines, layout.lineCount()) << string.left(10).toStdString() << " " << size;
            const double height = laidOut.height() * NoteTextLayout::layoutScale(text.attributes.font);
            EXPECT_NEAR(height, layout.height(), layout.height() * 0.01) << string.left(10).toStdString();
        }
    }
}
