/*
 * Asks the cache for layouts of one note text and of variants of it, and compares the results with
 * each other and with layouts built directly. Equal input must give back the very same layout,
 * while a change to the text, font size, alignment or width must give another one.
 */
#include "board/NoteLayoutCache.h"
#include "board/BoardItem.h"
#include "board/NoteStyle.h"

#include <gtest/gtest.h>

using namespace mosaro;

namespace {

NoteText noteText(const QString& string, double fontSize = 16, qint64 alignment = 0)
{
    auto note = BoardItem::make(ItemKind::note);
    note->setText(string);
    note->setFontSize(fontSize);
    note->setNoteAlignment(alignment);
    return NoteStyle::attributedText(*note);
}

} // namespace

// A layout is reused for the same text, style and width, and anything that changes the lines
// gives a layout of its own that matches one made afresh.
TEST(NoteLayoutCache, ReusesOnlyWhatLaysOutTheSame)
{
    const NoteText base = noteText("Ideas for the poster: blue, grain, a large title");
    const auto first = NoteLayoutCache::layout(base, 120);
    // The text is built a second time from a new note, so the match has to come from its content
    // and not from the object passed in.
    EXPECT_EQ(
        NoteLayoutCache::layout(noteText("Ideas for the poster: blue, grain, a large title"), 120), first);

    struct Case
    {
        const char* name;
        NoteText text;
        double width;
    };
    // Each case changes one input and keeps the rest, so a failure names the input the cache
    // overlooked.
    const Case cases[] = {
        {"other text", noteText("Ideas for the poster: red, grain, a large title"), 120},
        {"other font size", noteText("Ideas for the poster: blue, grain, a large title", 24), 120},
        {"other alignment", noteText("Ideas for the poster: blue, grain, a large title", 16, 2), 120},
        {"other width", base, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto layout = NoteLayoutCache::layout(c.text, c.width);
        EXPECT_NE(layout, first);
        // Built without the cache, this shows that the new entry was laid out for its own input
        // and is not merely a different object.
        const NoteTextLayout fresh(c.text, c.width);
        EXPECT_EQ(layout->lineCount(), fresh.lineCount());
        EXPECT_DOUBLE_EQ(layout->height(), fresh.height());
        EXPECT_DOUBLE_EQ(layout->naturalWidth(), fresh.naturalWidth());
    }
    EXPECT_GT(NoteLayoutCache::layout(base, 60)->lineCount(), first->lineCount());
}
