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

namespace {

// The lines Qt makes of one whole paragraph, laid out as the note layout lays out its windows:
// where each starts and how long it is, its top and its natural width in board points.
std::vector<NoteTextLayout::Line> wholeParagraphLines(const NoteText& text, double width)
{
    static QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    const double scale = NoteTextLayout::layoutScale(text.attributes.font);
    QTextLayout layout(text.string, NoteTextLayout::referenceFont(text.attributes.font), &device);
    layout.setTextOption(NoteTextLayout::textOption(text.attributes.paragraph, scale));
    std::vector<NoteTextLayout::Line> lines;
    double y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(width / scale);
        lines.push_back({line.textStart(), line.textLength(), y * scale, line.naturalTextWidth() * scale});
        y += line.ascent() + line.descent() + std::max<qreal>(0, line.leading());
    }
    layout.endLayout();
    return lines;
}

// A paragraph of `size` characters made of a piece repeated.
QString repeatedTo(const QString& piece, qsizetype size)
{
    QString text;
    while (text.size() < size)
        text += piece;
    text.truncate(size);
    // A cut between the two halves of a pair would leave a half that is no character.
    if (QChar::isHighSurrogate(text.back().unicode()))
        text.chop(1);
    return text;
}

} // namespace

// A paragraph is handed to Qt in windows; the lines kept from them are the lines of the whole
// paragraph, also where a window's cut falls inside a word, a cluster, an emoji sequence or a run
// of another script, at any alignment and width.
TEST(NoteTextLayout, WindowedLinesAreTheLinesOfTheWholeParagraph)
{
    struct Case
    {
        const char* name;
        QString text;
        double width;
        qint64 alignment;
    };
    const Case cases[] = {
        {"unbroken", repeatedTo("a", 20000), 224, 0},
        {"unbroken, narrow letters, right", repeatedTo("il1.", 20000), 150, 1},
        {"words", repeatedTo("A long line of note text. ", 20000), 224, 0},
        {"words, justified", repeatedTo("Grain, blue, a large title; ", 20000), 300, 3},
        {"long words among short", repeatedTo(QString("w ") + QString("x").repeated(700) + " ", 20000), 224,
            2},
        {"data URI", "data:image/png;base64," + repeatedTo("iVBORw0KGgoAAAANSUhEUgAA+/=", 20000), 224, 0},
        // Qt's own layout of a whole paragraph shapes it in pieces of 4096 characters and can split a
        // cluster at a seam, which moves that line; these texts stay below one piece so that the
        // whole layout is a fair reference. Windows still cut them, and their lines, everywhere.
        {"emoji sequences", repeatedTo(QString::fromUtf8("ab👩‍👩‍👧🇫🇷é👍🏽x"), 4000),
            224, 0},
        {"combining marks", repeatedTo(QString::fromUtf8("e\u0301\u0323a\u0308o\u0302\u0303"), 4000), 224, 0},
        {"mixed scripts", repeatedTo(QString::fromUtf8("Mosaro 參考圖像 مرجع ссылка "), 4000), 224, 0},
        {"unbroken other scripts", repeatedTo(QString::fromUtf8("參考圖像ссылкаαβγ"), 4000), 224, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NoteText text = noteText(c.text, 16, c.alignment);
        const std::vector<NoteTextLayout::Line> whole = wholeParagraphLines(text, c.width);
        const NoteTextLayout windowed(text, c.width);
        ASSERT_TRUE(windowed.complete());
        EXPECT_GT(windowed.laidOutCharacters(), c.text.size()) << "laid out in windows";
        ASSERT_EQ(windowed.lineCount(), int(whole.size()));
        for (size_t i = 0; i < whole.size(); ++i) {
            const NoteTextLayout::Line& a = windowed.lines()[i];
            const NoteTextLayout::Line& b = whole[i];
            ASSERT_EQ(a.start, b.start) << "line " << i;
            ASSERT_EQ(a.length, b.length) << "line " << i;
            // Qt shapes a long paragraph in pieces of a few thousand characters, and a kerning
            // pair across a seam is lost; the windows have their seams elsewhere. That moves a
            // width by a fraction of a letter, never a line's characters.
            ASSERT_NEAR(a.naturalWidth, b.naturalWidth, 0.5) << "line " << i;
            ASSERT_NEAR(a.y, b.y, 1e-6 * std::max(1.0, b.y)) << "line " << i;
        }
        EXPECT_NEAR(windowed.height(),
            windowed.lines().back().y + NoteTextLayout::lineHeight(text.attributes.font),
            windowed.height() * 0.01);

        // A card showing a few lines gets the same first lines, and no more than it shows.
        const double line = NoteTextLayout::lineHeight(text.attributes.font);
        const NoteTextLayout card(text, c.width, 10.5 * line);
        EXPECT_FALSE(card.complete());
        EXPECT_GE(card.lineCount(), 11);
        EXPECT_LE(card.lineCount(), 12);
        for (int i = 0; i < card.lineCount(); ++i) {
            EXPECT_EQ(card.lines()[i].start, whole[i].start) << "line " << i;
            EXPECT_EQ(card.lines()[i].length, whole[i].length) << "line " << i;
        }
        EXPECT_EQ(card.end(), whole[card.lineCount()].start);
    }
}

// What a layout costs follows what it shows: a few lines of a megabyte note cost a few windows,
// and no layout takes on more than the longest text a note shows, in one paragraph or many.
TEST(NoteTextLayout, WorkIsBoundedByWhatIsShown)
{
    const qsizetype megabyte = 1 << 20;
    struct Case
    {
        const char* name;
        QString text;
    };
    const Case cases[] = {
        {"unbroken", QString("a").repeated(megabyte)},
        {"words", repeatedTo("A long line of note text. ", megabyte)},
        {"short paragraphs", repeatedTo("One line\n", megabyte)},
        {"zero-width spaces", QString(QChar(0x200B)).repeated(megabyte)},
        {"spaces", QString(" ").repeated(megabyte)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NoteText text = noteText(c.text, 16);
        const double line = NoteTextLayout::lineHeight(text.attributes.font);

        const NoteTextLayout card(text, 224, 20 * line);
        EXPECT_FALSE(card.complete());
        EXPECT_LE(card.height(), 22 * line);
        // Twenty lines hold some 600 characters of these texts.
        if (c.text.front() != QChar(0x200B) && c.text.front() != u' ')
            EXPECT_LT(card.laidOutCharacters(), 8000);
        EXPECT_LE(card.laidOutCharacters(), 3 * NoteTextLayout::maxCharacters);

        const NoteTextLayout all(text, 224);
        EXPECT_FALSE(all.complete());
        EXPECT_GE(all.end(), NoteTextLayout::maxCharacters);
        EXPECT_LT(all.end(), NoteTextLayout::maxCharacters + 20000);
        EXPECT_LE(all.laidOutCharacters(), 3 * NoteTextLayout::maxCharacters);
    }
}
