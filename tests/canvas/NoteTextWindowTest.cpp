#include "canvas/NoteTextWindow.h"
#include "canvas/NoteEditHistory.h"
#include "support/NoteTexts.h"

#include <gtest/gtest.h>

using namespace mosaro;

namespace {

// The longest run of characters without a break opportunity.
qsizetype longestRun(QStringView text)
{
    qsizetype longest = 0;
    qsizetype run = 0;
    for (const QChar c : text) {
        run = NoteTextWindow::breaks(c) ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

} // namespace

TEST(NoteTextWindowTest, EachCharacterShowsAsOneWithLineBreaksTheDocumentCannotChange)
{
    const QString text = QString::fromUtf16(u"a\r\nb\rc\u2028d\u2029e\uFDD0f\uFDD1g\n\U0001F600");
    const NoteTextWindow window(text);
    const QString shown = window.shown(0, text.size());
    ASSERT_EQ(shown.size(), text.size());
    EXPECT_EQ(
        shown, QString::fromUtf16(u"a\u2060\u2029b\u2029c\u2028d\u2029e\uFFFDf\uFFFDg\u2029\U0001F600"));
    // Nothing the document would turn into a break or a frame is left in what it is given.
    for (const QChar c : shown)
        EXPECT_TRUE(c != u'\r' && c != u'\n' && c != QChar(0xFDD0) && c != QChar(0xFDD1));
    // A CR at the end of a part shows by the character after it, even outside the part.
    EXPECT_EQ(window.shown(1, 2), QString(NoteTextWindow::shownCarriageReturn));
    EXPECT_EQ(NoteTextWindow::typed(QString::fromUtf16(u"x\u2029y\u2028z")), QStringLiteral("x\ny\nz"));
}

TEST(NoteTextWindowTest, OnlyTextsCheapToLayOutAreShownWhole)
{
    const struct
    {
        const char* name;
        QString text;
        bool whole;
    } cases[] = {
        {"short", QStringLiteral("Hello"), true},
        {"12 000 of prose on one line", fixtures::prose(12'000), true},
        {"150 000 of prose in paragraphs", (fixtures::prose(20'000) + "\n").repeated(8).left(150'000), true},
        {"prose over the whole limit", (fixtures::prose(20'000) + "\n").repeated(12), false},
        {"150 000 of prose on one line", fixtures::prose(150'000), true},
        {"a run too long", fixtures::prose(100) + QString(5'000, u'x'), false},
        {"a long run of no-break spaces", QString(5'000, QChar(0x00A0)), false},
        {"ideographs break anywhere", QString(20'000, QChar(0x4E00)), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NoteTextWindow::cheapWhole(c.text), c.whole) << c.name;
        const NoteTextWindow window(c.text);
        EXPECT_EQ(window.whole(), c.whole) << c.name;
        if (c.whole) {
            EXPECT_EQ(window.start(), 0) << c.name;
            EXPECT_EQ(window.end(), c.text.size()) << c.name;
        }
    }
}

TEST(NoteTextWindowTest, AWindowHoldsThePositionAndIsCheapAndCutCleanly)
{
    const QString unbroken = QString(u'a').repeated(300'000) + QStringLiteral("\r\n")
        + QString::fromUtf16(u"\U0001F600").repeated(50'000);
    const QString words = fixtures::prose(1'000'000);
    for (const QString* text : {&unbroken, &words}) {
        NoteTextWindow window(*text);
        ASSERT_FALSE(window.whole());
        for (const qsizetype position : {qsizetype(0), qsizetype(1), qsizetype(150'000), qsizetype(300'001),
                 qsizetype(300'002), qsizetype(350'001), text->size() - 1, text->size()}) {
            window.placeAround(position);
            EXPECT_LE(window.start(), position);
            EXPECT_GE(window.end(), position);
            EXPECT_GT(window.shownSize(), 1'000) << position;
            EXPECT_LE(window.shownSize(), NoteTextWindow::windowCharacters + 2) << position;
            EXPECT_LE(longestRun(QStringView(*text).mid(window.start(), window.shownSize())),
                NoteTextWindow::windowRun + 2)
                << position;
            for (const qsizetype edge : {window.start(), window.end()}) {
                if (edge > 0 && edge < text->size()) {
                    EXPECT_FALSE(text->at(edge).isLowSurrogate()) << edge;
                    EXPECT_FALSE(text->at(edge - 1) == u'\r' && text->at(edge) == u'\n') << edge;
                }
            }
        }
        // Prose is cut just after a space, so its first line starts at a word.
        if (text == &words) {
            window.placeAround(500'000);
            EXPECT_EQ(text->at(window.start() - 1), u' ');
        }
    }

    // Lines that end in CR LF: the window starts at a line's start, not between a CR and its LF,
    // wherever it is placed, a position inside a pair included.
    const QString lines = QStringLiteral("A line that ends in CR LF\r\n").repeated(20'000);
    NoteTextWindow window(lines);
    ASSERT_FALSE(window.whole());
    for (qsizetype position = 300'000; position < 300'060; ++position) {
        window.placeAround(position);
        EXPECT_LE(window.start(), position);
        EXPECT_GE(window.end(), position);
        EXPECT_EQ(lines.at(window.start() - 1), u'\n') << position;
        EXPECT_EQ(lines.at(window.end() - 1), u'\n') << position;
    }
}

TEST(NoteTextWindowTest, AnEditKeepsTheWindowOrPlacesItAnew)
{
    NoteTextWindow window(QString(u'a').repeated(100'000));
    window.placeAround(50'000);
    const qsizetype start = window.start();
    const qsizetype end = window.end();
    // A letter inside the window: the document takes it in place.
    EXPECT_TRUE(window.replace(50'000, 0, QStringLiteral("b"), 50'001));
    EXPECT_EQ(window.start(), start);
    EXPECT_EQ(window.end(), end + 1);
    EXPECT_EQ(window.text().at(50'000), u'b');
    // An edit away from the window moves it there.
    EXPECT_FALSE(window.replace(90'000, 1, QStringLiteral("cd"), 90'002));
    EXPECT_LE(window.start(), 90'002);
    EXPECT_GE(window.end(), 90'002);
    EXPECT_EQ(window.text().size(), 100'002);
    // Replacing everything with a short text shows the note whole again.
    EXPECT_FALSE(window.replace(0, window.text().size(), QStringLiteral("short"), 5));
    EXPECT_TRUE(window.whole());
    EXPECT_EQ(window.end(), 5);

    // An edit at an edge that joins a CR on one side of it with an LF on the other places the
    // window anew, clear of the pair.
    const QString prose = fixtures::prose(100'000);
    NoteTextWindow joined(prose + QStringLiteral("\rX\n") + prose);
    joined.placeAround(prose.size() + NoteTextWindow::windowCharacters / 2 - 1'000);
    ASSERT_EQ(joined.start(), prose.size() + 1); // just after the lone CR
    // X deleted, the caret before the pair it leaves.
    EXPECT_FALSE(joined.replace(prose.size() + 1, 1, QString(), prose.size()));
    EXPECT_EQ(joined.text().mid(prose.size(), 2), QStringLiteral("\r\n"));
    EXPECT_LE(joined.start(), prose.size());
    EXPECT_GT(joined.end(), prose.size() + 1);
}

TEST(NoteTextWindowTest, HistoryJoinsTypingAndKeepsPastesApart)
{
    NoteEditHistory history;
    history.record({0, QStringLiteral("old"), QStringLiteral("n"), 0, 3, true});
    history.record({1, {}, QStringLiteral("e"), 1, 1, true});
    history.record({2, {}, QStringLiteral("w"), 2, 2, true});
    history.record({3, {}, QStringLiteral("pasted"), 3, 3, false});
    history.record({9, {}, QStringLiteral("x"), 9, 9, true});
    history.record({9, QStringLiteral("x"), {}, 10, 10, true});
    history.record({8, QStringLiteral("d"), {}, 9, 9, true});
    const struct
    {
        qsizetype position;
        const char* removed;
        const char* inserted;
    } expected[] = {{8, "dx", ""}, {9, "", "x"}, {3, "", "pasted"}, {1, "", "ew"}, {0, "old", "n"}};
    for (const auto& step : expected) {
        const auto undone = history.undo();
        ASSERT_TRUE(undone);
        EXPECT_EQ(undone->position, step.position);
        EXPECT_EQ(undone->removed, QString::fromUtf8(step.removed));
        EXPECT_EQ(undone->inserted, QString::fromUtf8(step.inserted));
    }
    EXPECT_FALSE(history.undo());
    ASSERT_TRUE(history.redo());
    // Typing after an undo or a redo starts a step of its own, and drops what could be redone.
    history.record({1, {}, QStringLiteral("z"), 1, 1, true});
    EXPECT_FALSE(history.redo());
    EXPECT_EQ(history.undo()->inserted, QStringLiteral("z"));
    EXPECT_EQ(history.undo()->inserted, QStringLiteral("n"));
}
