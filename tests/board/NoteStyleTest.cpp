/*
 * Checks the rules that turn a note's text, font size and alignment into drawing attributes and a
 * card size. Sizes are relative to a 16-point note: the scale derived from the font size
 * multiplies the margins and the minimum width. Expected heights are built from the measured line
 * height and not from fixed numbers, because the font depends on the machine. The later tests
 * cover the editing helpers, which trim, rescale and clip text.
 */
#include "board/NoteStyle.h"
#include "board/BoardItem.h"
#include "board/NoteTextLayout.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <gtest/gtest.h>

using namespace mosaro;

namespace {

NoteText noteText(const QString& string, double size, qint64 alignment = 0)
{
    return NoteText{string, NoteStyle::typingAttributes(NoteStyle::font(size), alignment)};
}

} // namespace

// The scale is the size over 16, at least 0.01: 0.1 / 16 = 0.00625 becomes 0.01. A new note's size
// is 16 over the zoom, with the zoom held to at least 0.01, which caps it at 1600, and the result
// to at least 0.25: a zoom of 100 gives 0.16, raised to 0.25. Zero and negative inputs take the
// same floors, so nothing divides by zero.
TEST(NoteStyle, ScaleAndNewNoteFontSize)
{
    struct Case
    {
        double input;
        double scale;
        double newFontSize; // for the input taken as a zoom
    };
    const Case cases[] = {
        {32, 2, 0.5},
        {0.1, 0.01, 160},
        {16, 1, 1},
        {2, 0.125, 8},
        {0.005, 0.01, 1600},
        {100, 6.25, 0.25},
        {0.01, 0.01, 1600},
        {0, 0.01, 1600},
        {-3, 0.01, 1600},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(NoteStyle::noteScale(c.input), c.scale) << c.input;
        EXPECT_DOUBLE_EQ(NoteStyle::newNoteFontSize(c.input), c.newFontSize) << c.input;
    }
}

TEST(NoteStyle, FontIsOpenSansAtBoardSizeWithFallback)
{
    EXPECT_DOUBLE_EQ(NoteStyle::fontSize(NoteStyle::font(0)), 0.25);
    EXPECT_DOUBLE_EQ(NoteStyle::fontSize(NoteStyle::font(-5)), 0.25);
    EXPECT_DOUBLE_EQ(NoteStyle::fontSize(NoteStyle::font(21.3)), 21.3);
    // The family is checked only where Open Sans is available; elsewhere the fallback tested below
    // applies.
    if (QFontDatabase::hasFamily("Open Sans")) {
        EXPECT_EQ(QFontInfo(NoteStyle::font(16)).family(), "Open Sans");
    }

    const QFont fallback = NoteStyle::font(18, "No Such Family Mosaro");
    EXPECT_EQ(fallback.family(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    EXPECT_DOUBLE_EQ(NoteStyle::fontSize(fallback), 18);

    // With the system font the sizing rules are the same: a minimum width and one line.
    const NoteText text{"", NoteStyle::typingAttributes(fallback, 0)};
    const QSizeF size = NoteStyle::fittedSize(text, 10, 1, fallback);
    EXPECT_DOUBLE_EQ(size.width(), 40);
    EXPECT_NEAR(size.height(), 16 + NoteTextLayout::lineHeight(fallback), 1e-9);
}

TEST(NoteStyle, AttributesOfANote)
{
    const auto note = BoardItem::make(ItemKind::note);
    note->setText("Reference note\nsecond line");
    note->setFontSize(18);
    note->setNoteAlignment(2);
    const NoteText text = NoteStyle::attributedText(*note);
    EXPECT_EQ(text.string, note->text());
    EXPECT_DOUBLE_EQ(NoteStyle::fontSize(text.attributes.font), 18);
    EXPECT_EQ(text.attributes.foreground, RGBA::white);
    EXPECT_EQ(text.attributes.paragraph.alignment, 2);
    // The tab interval doesn't follow the font size here: a note of size 18 gets 24, and so does
    // the size 32 text in the scaling test further down.
    EXPECT_DOUBLE_EQ(text.attributes.paragraph.defaultTabInterval, 24);
    EXPECT_DOUBLE_EQ(text.attributes.paragraph.lineSpacing, 0);
    EXPECT_DOUBLE_EQ(NoteStyle::paragraphStyle(0, 20).defaultTabInterval, 40);

    // Values outside 0 to 4 fall back to left alignment, so an unexpected number in a note still
    // gives a usable layout.
    const std::pair<qint64, Qt::Alignment> alignments[] = {
        {0, Qt::AlignLeft},
        {1, Qt::AlignRight},
        {2, Qt::AlignHCenter},
        {3, Qt::AlignJustify},
        {4, Qt::AlignLeading},
        {99, Qt::AlignLeft},
        {-1, Qt::AlignLeft},
    };
    for (const auto& [raw, expected] : alignments)
        EXPECT_EQ(NoteStyle::textAlignment(raw), expected) << raw;
}

TEST(NoteStyle, FittedSizeRules)
{
    const double line16 = NoteTextLayout::lineHeight(NoteStyle::font(16));
    // Open Sans and common system fonts put a line between 1.1 and 1.6 times the size.
    EXPECT_GT(line16, 16 * 1.1);
    EXPECT_LT(line16, 16 * 1.6);

    // An empty note is one line of the note font plus the two margins.
    const QSizeF empty = NoteStyle::fittedSize(QString(), 16, 240);
    EXPECT_DOUBLE_EQ(empty.width(), 240);
    // The two margins come to 16 at scale 1, 8 on each side.
    EXPECT_NEAR(empty.height(), line16 + 16, 1e-9);

    // The width never goes below 40 × scale, whatever was asked.
    const std::pair<double, double> widths[] = {{10, 40}, {-100, 40}, {39.5, 40}, {41, 41}, {500, 500}};
    for (const auto& [asked, expected] : widths)
        EXPECT_DOUBLE_EQ(NoteStyle::fittedSize(noteText("x", 16), asked).width(), expected) << asked;
    // At scale 2 the minimum is 40 × 2 = 80, so the 10 asked for is raised to that.
    EXPECT_DOUBLE_EQ(NoteStyle::fittedSize(noteText("x", 32), 10, 2).width(), 80);

    // An empty attributed text has no one-line guarantee of its own font but of the base font.
    const QSizeF bare = NoteStyle::fittedSize(NoteText{}, 100, 2, NoteStyle::font(32));
    EXPECT_NEAR(bare.height(), 32 + NoteTextLayout::lineHeight(NoteStyle::font(32)), 1e-9);

    // Long text wraps inside the width and grows downward; fittedHeight has no one-line floor.
    const QString longText = QString("A long line of note text. ").repeated(14);
    const QSizeF wrapped = NoteStyle::fittedSize(longText, 16, 240);
    EXPECT_DOUBLE_EQ(wrapped.width(), 240);
    EXPECT_GT(wrapped.height(), 5 * line16);
    EXPECT_NEAR(NoteStyle::fittedHeight(longText, 16, 240), wrapped.height(), 1e-9);
    // With no text only the margins remain: size 32 is scale 2, so 16 × 2 = 32 with no line added.
    EXPECT_DOUBLE_EQ(NoteStyle::fittedHeight(QString(), 32, 240), 32);
    // At this width the single letter can't wrap, so the comparison is with a card of one line.
    EXPECT_GT(wrapped.height(), NoteStyle::fittedHeight("X", 16, 100000) + 1);
}

TEST(NoteStyle, SizesScaleLinearlyWithTheFont)
{
    // Layout does not depend on how Qt rounds font sizes: a note at any size, fractional ones
    // included, is the 16-point note scaled.
    const QString text = "Reference note with enough words to wrap over several lines of text";
    const QSizeF base = NoteStyle::fittedSize(text, 16, 200);
    for (double size : {0.25, 3.7, 21.3, 32.0, 255.5}) {
        const double k = size / 16;
        // The width is scaled by the same factor so that lines break at the same words: size 0.25
        // gives k = 0.015625 and a width of 3.125. The minimum width shrinks alike, 40 × k against
        // 200 × k, and so never takes over.
        const QSizeF s = NoteStyle::fittedSize(text, size, 200 * k);
        EXPECT_NEAR(s.width(), base.width() * k, 1e-6 * k) << size;
        EXPECT_NEAR(s.height(), base.height() * k, 1e-3 * base.height() * k) << size;
    }
}

TEST(NoteStyle, TrimmingTrailingNewlines)
{
    // Only line breaks at the very end go, in any mix of \r and \n. Breaks inside the text stay,
    // and so does a space before the trimmed break.
    const std::pair<QString, QString> cases[] = {
        {"abc\r\n\n", "abc"},
        {"\n\r\n", ""},
        {"abc", "abc"},
        {"a\nb", "a\nb"},
        {"", ""},
        {"a \n", "a "},
    };
    for (const auto& [input, expected] : cases) {
        const NoteText trimmed = NoteStyle::trimmingTrailingNewlines(noteText(input, 20));
        EXPECT_EQ(trimmed.string, expected) << input.toStdString();
        EXPECT_DOUBLE_EQ(NoteStyle::fontSize(trimmed.attributes.font), 20);
    }
}

TEST(NoteStyle, ScaledAndUnscaledMirrorEachOther)
{
    NoteText text = noteText("Some text", 32, 1);
    // A non-zero indent makes its scaling visible below.
    text.attributes.paragraph.headIndent = 4;

    const NoteText half = NoteStyle::unscaled(text, 2);
    EXPECT_DOUBLE_EQ(NoteStyle::fontSize(half.attributes.font), 16);
    EXPECT_DOUBLE_EQ(half.attributes.paragraph.defaultTabInterval, 12);
    EXPECT_DOUBLE_EQ(half.attributes.paragraph.headIndent, 2);
    // Alignment is a choice and not a length, so it is not divided.
    EXPECT_EQ(half.attributes.paragraph.alignment, 1);
    EXPECT_EQ(half.string, text.string);

    const NoteText twice = NoteStyle::scaled(text, 2);
    EXPECT_DOUBLE_EQ(NoteStyle::fontSize(twice.attributes.font), 64);
    EXPECT_DOUBLE_EQ(twice.attributes.paragraph.defaultTabInterval, 48);

    // The round trip is compared with a tolerance because multiplying and dividing by the factor
    // may round.
    const NoteText back = NoteStyle::unscaled(NoteStyle::scaled(text, 3.5), 3.5);
    EXPECT_NEAR(NoteStyle::fontSize(back.attributes.font), 32, 1e-9);
    EXPECT_NEAR(back.attributes.paragraph.defaultTabInterval, 24, 1e-9);

    // Factors that change nothing, and a tiny result kept readable.
    for (double factor : {0.0, -2.0, 1.00005, 0.99995}) {
        EXPECT_EQ(NoteStyle::scaled(text, factor), text) << factor;
        EXPECT_EQ(NoteStyle::unscaled(text, factor), text) << factor;
    }
    // 32 / 1000 = 0.032 is raised to 0.1. This floor is lower than the 0.25 that font() applies.
    EXPECT_DOUBLE_EQ(NoteStyle::fontSize(NoteStyle::unscaled(text, 1000).attributes.font), 0.1);
    const NoteText empty = noteText("", 32);
    // An empty text comes back as it was, with its font still at 32 and not halved.
    EXPECT_EQ(NoteStyle::unscaled(empty, 2), empty);
}

TEST(NoteStyle, Utf8SizeAndClipping)
{
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 units
    struct Case
    {
        const char* name;
        QString text;
        // Size and room count UTF-8 bytes, not characters or UTF-16 units.
        qsizetype size;
        qsizetype room;
        QString clipped;
    };
    // Clipping keeps the longest run of whole characters from the start that fits. The pair takes
    // four bytes, so "a", the pair and "b" make 1 + 4 + 1 = 6. A room of 4 leaves 3 after the "a",
    // too few for the pair, and the "b" behind it is not pulled forward; a room of 5 holds both.
    const Case cases[] = {
        {"ascii fits", QStringLiteral("abc"), 3, 3, QStringLiteral("abc")},
        {"ascii cut", QStringLiteral("abcdef"), 6, 4, QStringLiteral("abcd")},
        {"two-byte letters are not split", QString::fromUtf8("\xC3\xA9\xC3\xA9"), 4, 3,
            QString::fromUtf8("\xC3\xA9")},
        {"three-byte letter", QString::fromUtf8("a\xE2\x82\xAC"), 4, 3, QStringLiteral("a")},
        {"a surrogate pair stays whole", QStringLiteral("a") + pair + QStringLiteral("b"), 6, 4,
            QStringLiteral("a")},
        {"a surrogate pair fits", QStringLiteral("a") + pair + QStringLiteral("b"), 6, 5,
            QStringLiteral("a") + pair},
        {"no room", QStringLiteral("abc"), 3, 0, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The size must equal that of a real conversion, which also confirms the number given in
        // the table.
        EXPECT_EQ(NoteStyle::utf8Size(c.text), c.text.toUtf8().size());
        EXPECT_EQ(NoteStyle::utf8Size(c.text), c.size);
        EXPECT_EQ(NoteStyle::clippedToUtf8Size(c.text, c.room), c.clipped);
    }
}
