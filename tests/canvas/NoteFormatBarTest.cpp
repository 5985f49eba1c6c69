/*
 * Checks a note format bar from outside: a note goes in through update(), and the tests read back
 * button titles, menu rows, check marks and frames. Choices travel the other way, from a triggered
 * menu row to the onAction callback, and the bar keeps showing its old values until update() is
 * called again. The helpers build a note and flatten a menu into string lists, so a whole menu can
 * be compared at once.
 */
#include "canvas/NoteFormatBar.h"
#include "board/BoardItem.h"
#include "canvas/NoteFormatButton.h"

#include <gtest/gtest.h>

using namespace mosaro;

namespace {

BoardItemPtr note(double fontSize, qint64 alignment = 0)
{
    auto item = BoardItem::make(ItemKind::note);
    item->setFontSize(fontSize);
    item->setNoteAlignment(alignment);
    return item;
}

QStringList titles(const MenuPtr& menu)
{
    QStringList out;
    for (const auto& item : menu->items())
        out << item->title();
    return out;
}

// A row without a title is named by its tool tip, so one helper can read both the size menu and
// the alignment menu.
QStringList checked(const MenuPtr& menu)
{
    QStringList out;
    for (const auto& item : menu->items())
        if (item->isChecked())
            out << (item->title().isEmpty() ? item->toolTip() : item->title());
    return out;
}

} // namespace

TEST(NoteFormatBar, SizeButtonShowsTheNotesSizeWholeOrWithOneDecimal)
{
    NoteFormatBar bar;
    EXPECT_EQ(bar.sizeButton()->title(), QStringLiteral("16 ▾"));
    const struct
    {
        // A size very close to a whole number drops its decimal: 23.996 is 0.004 away and shows
        // 24, while 24.02 is 0.02 away and shows 24.0. The tie 0.25 rounds up to 0.3.
        double size;
        const char* title;
    } cases[] = {{24, "24 ▾"}, {24.5, "24.5 ▾"}, {23.996, "24 ▾"}, {24.02, "24.0 ▾"}, {0.25, "0.3 ▾"}};
    for (const auto& c : cases) {
        bar.update(note(c.size).get());
        EXPECT_EQ(bar.sizeButton()->title(), QString::fromUtf8(c.title)) << c.size;
        // Rounding is for the title only; the bar keeps the exact size, so 23.996 must not come
        // back as 24.
        EXPECT_EQ(bar.displayedFontSize(), c.size);
    }
    // No note: the last values stay.
    bar.update(nullptr);
    EXPECT_EQ(bar.displayedFontSize(), 0.25);
}

TEST(NoteFormatBar, SizeMenuListsThePresetsAndTheNotesOwnSize)
{
    NoteFormatBar bar;
    bar.update(note(20).get());
    // 20 is not a preset, so it gets a row of its own, put in numeric order between 18 and 24.
    // That makes 13 rows.
    EXPECT_EQ(titles(bar.sizeMenu()),
        QStringList({"12", "14", "16", "18", "20", "24", "32", "48", "64", "96", "128", "192", "256"}));
    EXPECT_EQ(checked(bar.sizeMenu()), QStringList({"20"}));

    bar.update(note(16).get());
    // 16 is already a preset, so no row is added and the 12 presets remain.
    EXPECT_EQ(bar.sizeMenu()->items().size(), 12u);
    EXPECT_EQ(checked(bar.sizeMenu()), QStringList({"16"}));
}

TEST(NoteFormatBar, AlignmentShowsItsSymbolAndCheckedRow)
{
    NoteFormatBar bar;
    EXPECT_EQ(bar.alignmentControl()->image()->name(), QStringLiteral("text.alignleft"));
    const struct
    {
        qint64 alignment;
        const char* symbol;
        const char* row;
    } cases[] = {{3, "text.justify", "Justify"}, {2, "text.aligncenter", "Align Center"},
        {1, "text.alignright", "Align Right"}, {0, "text.alignleft", "Align Left"}};
    // Left comes last in the cases, so its symbol and check mark must return after another
    // alignment was shown, not just be left from the start.
    for (const auto& c : cases) {
        bar.update(note(16, c.alignment).get());
        EXPECT_EQ(bar.alignmentControl()->image()->name(), QString::fromLatin1(c.symbol));
        EXPECT_EQ(checked(bar.alignmentMenu()), QStringList({QString::fromLatin1(c.row)}));
    }
    // Natural alignment has no row of its own and shows left's symbol.
    bar.update(note(16, 4).get());
    EXPECT_EQ(bar.alignmentControl()->image()->name(), QStringLiteral("text.alignleft"));
    EXPECT_TRUE(checked(bar.alignmentMenu()).isEmpty());
    QStringList tips;
    const MenuPtr menu = bar.alignmentMenu();
    for (const auto& item : menu->items())
        tips << item->toolTip();
    EXPECT_EQ(tips, QStringList({"Align Left", "Align Center", "Align Right", "Justify"}));
}

TEST(NoteFormatBar, EachChoiceSendsOneActionAndChangesNothingItself)
{
    NoteFormatBar bar;
    bar.update(note(16, 2).get());
    std::vector<NoteFormatAction> sent;
    bar.onAction = [&sent](const NoteFormatAction& action) { sent.push_back(action); };

    // Rows are counted from zero: with a 16 note the menu runs 12, 14, 16, 18, 24, so index 4 is
    // 24. A note with a size outside the presets could shift this index.
    bar.sizeMenu()->items()[4]->trigger();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], NoteFormatAction::size(24));
    // The checked row still sends its choice.
    bar.alignmentMenu()->items()[1]->trigger();
    ASSERT_EQ(sent.size(), 2u);
    // Menu order differs from the stored values: center is row 1 but alignment 2.
    EXPECT_EQ(sent[1], NoteFormatAction::align(NoteAlignment::center));
    EXPECT_EQ(bar.displayedFontSize(), 16);
    EXPECT_EQ(bar.displayedAlignment(), 2);
}

TEST(NoteFormatBar, FitsItsTwoButtons)
{
    NoteFormatBar bar;
    // The frame must have its fitting size before layout, since the right edge checked below is
    // measured against that width.
    bar.setFrameSize(bar.fittingSize());
    bar.layoutIfNeeded();
    EXPECT_EQ(bar.fittingSize().height(), 34);
    EXPECT_GE(bar.sizeButton()->frame().width(), NoteFormatBar::sizeButtonMinimumWidth);
    EXPECT_GE(bar.alignmentControl()->frame().width(), NoteFormatBar::alignmentButtonMinimumWidth);
    EXPECT_EQ(bar.sizeButton()->frame().left(), NoteFormatBar::horizontalInset);
    EXPECT_NEAR(bar.alignmentControl()->frame().right() + NoteFormatBar::horizontalInset,
        bar.fittingSize().width(), 1e-9);
    EXPECT_EQ(bar.sizeButton()->toolTip(), QStringLiteral("Choose font size"));
    EXPECT_EQ(bar.alignmentControl()->toolTip(), QStringLiteral("Text alignment"));
}
