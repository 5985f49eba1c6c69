#include "board/NoteStyle.h"
#include "board/NoteTextLayout.h"
#include "board/Scene.h"
#include "board/SceneDocumentCoding.h"
#include "canvas/BoardView.h"
#include "canvas/NoteEditorView.h"
#include "canvas/NoteFormatBar.h"
#include "canvas/NoteTextView.h"
#include "canvas/NoteTextWindow.h"
#include "platform/KeyCodes.h"
#include "support/NoteTexts.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGraphicsProxyWidget>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace mosaro;

namespace {

// A canvas without a controller that remembers the presses that reach it.
class RecordingCanvas : public BoardView
{
public:
    using BoardView::BoardView;
    void mouseDown(const PointerEvent& event) override { presses.push_back(event.location); }
    std::vector<QPointF> presses;
    int frames = 0;

protected:
    void draw(QPainter& painter, const QRectF& dirtyRect) override
    {
        ++frames;
        BoardView::draw(painter, dirtyRect);
    }
};

// An 800 × 600 canvas looking at the board origin, with one note being edited.
class NoteEditingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene = std::make_shared<Scene>();
        canvas = std::make_unique<RecordingCanvas>(scene);
        canvas->setFrame(QRectF(0, 0, 800, 600));
    }

    BoardItemPtr edit(const QString& text, QSizeF size = {240, 100}, double degrees = 0, double zoom = 1)
    {
        scene->camera.zoom = zoom;
        note = BoardItem::make(ItemKind::note);
        note->setFontSize(16);
        note->setText(text);
        note->setSize(size);
        note->setCardRotation(degrees * M_PI / 180);
        scene->items.push_back(note);
        scene->selection = {note->id()};
        canvas->beginNoteEditing(note->id(), false, false);
        return note;
    }
    NoteEditorView& editor() { return *canvas->noteEditor(); }

    std::shared_ptr<Scene> scene;
    std::unique_ptr<RecordingCanvas> canvas;
    BoardItemPtr note;
};

QPointF turned(QPointF v, double angle)
{
    return QPointF(
        std::cos(angle) * v.x() - std::sin(angle) * v.y(), std::sin(angle) * v.x() + std::cos(angle) * v.y());
}

} // namespace

TEST_F(NoteEditingTest, EditorLiesOnTheCardAtEveryZoomAndRotation)
{
    const struct
    {
        double zoom;
        double degrees;
        bool flipped;
    } cases[] = {{1, 0, false}, {0.5, 30, false}, {2, 90, false}, {0.005, 0, false}, {1, 30, true}};
    for (const auto& c : cases) {
        canvas->commitNoteEditing();
        scene->items.clear();
        scene->boardFlipped = c.flipped;
        edit(QStringLiteral("Some words on a card"), {240, 100}, c.degrees, c.zoom);
        // The editor's own fitting may have changed the card; the frame follows the card.
        const double z = std::max(c.zoom, 0.01);
        const QRectF frame = editor().frame();
        EXPECT_NEAR(frame.width(), note->size().width() * z, 1e-9) << c.zoom;
        EXPECT_NEAR(frame.height(), note->size().height() * z, 1e-9) << c.zoom;
        const QPointF centre = canvas->viewPoint(note->center());
        EXPECT_NEAR(frame.center().x(), centre.x(), 1e-9);
        EXPECT_NEAR(frame.center().y(), centre.y(), 1e-9);
        EXPECT_NEAR(editor().frameCenterRotation(), c.flipped ? -c.degrees : c.degrees, 1e-9);
        EXPECT_EQ(editor().zoom(), z);

        // The text view, scaled and turned, covers the card: its corners land on the card's.
        const QSizeF units = editor().textView()->size();
        const double k = editor().textScale();
        EXPECT_NEAR(units.width() * k, frame.width(), k) << c.zoom;
        EXPECT_NEAR(units.height() * k, frame.height(), k) << c.zoom;
        const double angle = editor().frameCenterRotation() * M_PI / 180;
        const QPointF topLeft = centre + turned(QPointF(-frame.width() / 2, -frame.height() / 2), angle);
        const QPointF local = editor().textViewPoint(topLeft);
        EXPECT_NEAR(local.x(), 0, 1) << c.zoom;
        EXPECT_NEAR(local.y(), 0, 1) << c.zoom;
        EXPECT_EQ(editor().geometry(), QRect(0, 0, 800, 600));
    }
}

TEST_F(NoteEditingTest, InsetsAreTheScaledMarginAndCentreAnEmptyNotesCaret)
{
    edit(QStringLiteral("text"), {240, 100}, 0, 2);
    EXPECT_NEAR(NoteStyle::fontSize(editor().editorFont()), 32, 1e-9);
    EXPECT_NEAR(editor().textInsets().left(), 16, 1e-9);
    EXPECT_NEAR(editor().textInsets().top(), 16, 1e-9);

    canvas->typeNoteTextForTesting(QString());
    const double line = NoteTextLayout::lineHeight(NoteStyle::font(16)) * 2;
    EXPECT_NEAR(editor().textInsets().top(), std::max(16.0, (editor().frame().height() - line) / 2), 1e-9);
    canvas->typeNoteTextForTesting(QStringLiteral("x"));
    EXPECT_NEAR(editor().textInsets().top(), 16, 1e-9);
}

TEST_F(NoteEditingTest, EditorFontSizeIsKeptInRangeWithItsScale)
{
    edit(QStringLiteral("t"));
    const struct
    {
        double asked, size, scale;
    } cases[] = {{2, 4, 0.25}, {1000, 800, 50}, {24, 24, 1.5}};
    for (const auto& c : cases) {
        editor().setFontSize(c.asked);
        EXPECT_NEAR(NoteStyle::fontSize(editor().editorFont()), c.size, 1e-9) << c.asked;
        EXPECT_NEAR(editor().noteScale(), c.scale, 1e-9) << c.asked;
    }
}

TEST_F(NoteEditingTest, CentredAlignmentCarriesOnToNewText)
{
    edit(QStringLiteral("a"));
    editor().setAlignment(NoteAlignment::center);
    NoteTextView* text = editor().textView();
    QTextCursor cursor = text->textCursor();
    cursor.movePosition(QTextCursor::End);
    text->setTextCursor(cursor);
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, QStringLiteral("b"));
    EXPECT_EQ(editor().alignment(), NoteAlignment::center);
    EXPECT_EQ(text->document()->defaultTextOption().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(editor().attributedText().attributes.paragraph.alignment, NoteAlignment::center);
    // The second line's caret sits near the middle of the card, not at its left edge.
    EXPECT_GT(text->cursorRect().center().x(), text->viewport()->width() / 3);
}

TEST_F(NoteEditingTest, PasteBringsPlainTextOnly)
{
    edit(QStringLiteral(""));
    auto* mime = new QMimeData;
    mime->setHtml(QStringLiteral("<b style='font-size:40px;color:red'>bold</b>"));
    mime->setText(QStringLiteral("bold"));
    QGuiApplication::clipboard()->setMimeData(mime);
    ASSERT_TRUE(canvas->performNoteEditorCommand(QStringLiteral("paste")));
    EXPECT_EQ(canvas->noteEditorTextForTesting(), QStringLiteral("bold"));
    EXPECT_EQ(note->text(), QStringLiteral("bold"));
    // Every character keeps the note's one font.
    QTextCursor cursor(editor().textView()->document());
    cursor.setPosition(2);
    EXPECT_EQ(cursor.charFormat().font().pixelSize(), NoteTextLayout::referencePixelSize);
    EXPECT_FALSE(cursor.charFormat().font().bold());

    auto* image = new QMimeData;
    image->setImageData(QImage(4, 4, QImage::Format_ARGB32));
    QGuiApplication::clipboard()->setMimeData(image);
    canvas->performNoteEditorCommand(QStringLiteral("paste"));
    EXPECT_EQ(canvas->noteEditorTextForTesting(), QStringLiteral("bold"));
}

TEST_F(NoteEditingTest, TypingAndPasteStopAtTheTextLimit)
{
    edit(QStringLiteral("abc"));
    NoteTextView* text = editor().textView();
    EXPECT_EQ(text->maxTextBytes(), SceneDocumentCoding::maxTextBytes);
    text->setMaxTextBytes(8);
    QTextCursor cursor = text->textCursor();
    cursor.movePosition(QTextCursor::End);
    text->setTextCursor(cursor);

    QTest::keyClicks(text, QStringLiteral("defghij"));
    EXPECT_EQ(canvas->noteEditorTextForTesting(), QStringLiteral("abcdefgh"));
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(canvas->noteEditorTextForTesting(), QStringLiteral("abcdefgh"));

    // Deleting makes room again; a paste takes only what fits, in whole characters.
    QTest::keyClick(text, Qt::Key_Backspace);
    QTest::keyClick(text, Qt::Key_Backspace);
    QTest::keyClick(text, Qt::Key_Backspace);
    EXPECT_EQ(canvas->noteEditorTextForTesting(), QStringLiteral("abcde"));
    auto* mime = new QMimeData;
    mime->setText(QString::fromUtf8("\xC3\xA9\xC3\xA9xyz"));
    QGuiApplication::clipboard()->setMimeData(mime);
    ASSERT_TRUE(canvas->performNoteEditorCommand(QStringLiteral("paste")));
    EXPECT_EQ(canvas->noteEditorTextForTesting(), QString::fromUtf8("abcde\xC3\xA9"));

    // Replacing a selection counts the room the selection gives back.
    text->selectAll();
    ASSERT_TRUE(canvas->performNoteEditorCommand(QStringLiteral("paste")));
    EXPECT_EQ(canvas->noteEditorTextForTesting(), QString::fromUtf8("\xC3\xA9\xC3\xA9xyz"));
    EXPECT_LE(canvas->noteEditorTextForTesting().value_or(QString()).toUtf8().size(), 8);

    // After a lone CR a line break takes a CR LF pair: with room for one character only, Return
    // and a pasted line break are refused rather than join the CR into one break.
    canvas->commitNoteEditing();
    scene->items.clear();
    edit(QStringLiteral("ab\r"));
    text = editor().textView();
    text->setMaxTextBytes(4);
    text->moveCaret(3);
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(text->noteText(), QStringLiteral("ab\r"));
    QGuiApplication::clipboard()->setText(QStringLiteral("\n"));
    ASSERT_TRUE(canvas->performNoteEditorCommand(QStringLiteral("paste")));
    EXPECT_EQ(text->noteText(), QStringLiteral("ab\r"));
    text->setMaxTextBytes(5);
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(text->noteText(), QStringLiteral("ab\r\r\n"));
}

// What the document shows is the note's characters one for one, in their shown form.
void expectShownExactly(const NoteTextView& text)
{
    const NoteTextWindow& part = text.shownPart();
    QTextCursor all(text.document());
    all.select(QTextCursor::Document);
    EXPECT_EQ(all.selectedText(), part.shown(part.start(), part.end()));
}

// A note of megabytes on one line is shown in a part around the caret, but every edit acts on
// the note itself: typing, pasting, undo across moves of the part, Select All, the byte limit
// and the commit all see the whole note.
TEST_F(NoteEditingTest, ANoteOfMegabytesIsEditedWholeThroughAPartOfIt)
{
    const QString original = QString("a").repeated(2'000'000) + "END";
    edit(original, QSizeF(240, 400));
    NoteTextView* text = editor().textView();
    EXPECT_FALSE(text->shownPart().whole());
    EXPECT_LE(text->shownPart().shownSize(), NoteTextWindow::windowCharacters);
    EXPECT_EQ(canvas->noteEditorTextForTesting(), original);
    expectShownExactly(*text);

    QTest::keyClick(text, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(text, QStringLiteral("xy"));
    const QString expected = "xy" + original;
    EXPECT_EQ(note->text(), expected);

    // A megabyte pasted after "xy": the shown part stays small, the note takes all of it.
    const QString pasted = QString("b").repeated(1'000'000);
    auto* mime = new QMimeData;
    mime->setText(pasted);
    QGuiApplication::clipboard()->setMimeData(mime);
    ASSERT_TRUE(canvas->performNoteEditorCommand(QStringLiteral("paste")));
    EXPECT_LE(text->shownPart().shownSize(), NoteTextWindow::windowCharacters);
    EXPECT_EQ(text->notePosition(), 2 + pasted.size());
    expectShownExactly(*text);
    const QString afterPaste = "xy" + pasted + original;
    EXPECT_EQ(note->text(), afterPaste);
    // Typing at the other end moves the part there; undo comes back across both moves.
    QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(text, QStringLiteral("Z"));
    EXPECT_EQ(note->text(), afterPaste + "Z");
    ASSERT_TRUE(canvas->performNoteEditorCommand(QStringLiteral("undo")));
    EXPECT_EQ(note->text(), afterPaste);
    ASSERT_TRUE(canvas->performNoteEditorCommand(QStringLiteral("undo")));
    EXPECT_EQ(note->text(), expected);
    EXPECT_EQ(text->notePosition(), 2);
    expectShownExactly(*text);
    ASSERT_TRUE(canvas->performNoteEditorCommand(QStringLiteral("redo")));
    EXPECT_EQ(note->text(), afterPaste);

    // Typing over Select All replaces the whole note; undo takes back the letters typed after
    // the first, then the replacement.
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(text, QStringLiteral("new"));
    EXPECT_EQ(note->text(), QStringLiteral("new"));
    QTest::keyClick(text, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(note->text(), QStringLiteral("n"));
    QTest::keyClick(text, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(note->text(), afterPaste);
    ASSERT_TRUE(canvas->performNoteEditorCommand(QStringLiteral("selectAll")));
    ASSERT_TRUE(canvas->performNoteEditorCommand(QStringLiteral("delete")));
    EXPECT_EQ(note->text(), QString());
    ASSERT_TRUE(canvas->performNoteEditorCommand(QStringLiteral("undo")));
    EXPECT_EQ(note->text(), afterPaste);
    // An input method's commit over Select All replaces the whole note too.
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("ime"));
    QCoreApplication::sendEvent(text, &composed);
    EXPECT_EQ(note->text(), QStringLiteral("ime"));
    ASSERT_TRUE(canvas->performNoteEditorCommand(QStringLiteral("undo")));
    EXPECT_EQ(note->text(), afterPaste);
    canvas->typeNoteTextForTesting(QStringLiteral("short"));
    EXPECT_EQ(note->text(), QStringLiteral("short"));
    EXPECT_TRUE(text->shownPart().whole());
    ASSERT_TRUE(canvas->performNoteEditorCommand(QStringLiteral("undo")));
    EXPECT_EQ(note->text(), afterPaste);
    expectShownExactly(*text);

    // The byte limit counts the whole note, wherever the caret is.
    text->setMaxTextBytes(afterPaste.size() + 2);
    QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(text, QStringLiteral("cde"));
    EXPECT_EQ(note->text(), afterPaste + "cd");

    canvas->commitNoteEditing();
    EXPECT_EQ(note->text(), afterPaste + "cd");
    // The card grows to the lines of the longest text a note shows, no further.
    const NoteTextLayout shown(NoteStyle::attributedText(*note), 240 - 16);
    EXPECT_FALSE(shown.complete());
    EXPECT_NEAR(note->size().height(), shown.height() + 16, 1);
}

// Each kind of note, each way of reaching or replacing all of it: the committed text is the old
// text with that edit and nothing else, and the clipboard holds what was selected.
TEST_F(NoteEditingTest, EditsChangeOnlyWhatTheyTouchInEveryKindOfNote)
{
    const struct
    {
        const char* name;
        QString text;
    } kinds[] = {
        {"short", QStringLiteral("Hello world")},
        {"12 000 of prose", fixtures::prose(12'000)},
        {"150 000 of prose", fixtures::prose(150'000)},
        {"1 000 000 of prose", fixtures::prose(1'000'000)},
        {"2 000 000 without a break", QString(u'q').repeated(2'000'000)},
        {"line breaks of every kind and frame marks",
            QString::fromUtf16(u"a\r\nb\rc\u2028d\u2029e\uFDD0f\uFDD1g\r\n\r\nh")},
    };
    enum class Action {
        commitOnly,
        endAndType,
        startAndType,
        copyAll,
        cutAll,
        shiftDeleteAll,
        typeOverAll,
        pasteOverAll,
        deleteAll
    };
    const struct
    {
        const char* name;
        Action action;
    } actions[] = {
        {"open and commit", Action::commitOnly},
        {"Ctrl+End and type", Action::endAndType},
        {"Ctrl+Home and type", Action::startAndType},
        {"Select All, Copy", Action::copyAll},
        {"Select All, Cut", Action::cutAll},
        {"Select All, Shift+Delete", Action::shiftDeleteAll},
        {"Select All, type", Action::typeOverAll},
        {"Select All, paste", Action::pasteOverAll},
        {"Select All, Delete", Action::deleteAll},
    };
    const QString untouched = QStringLiteral("clipboard before");
    for (const auto& kind : kinds) {
        for (const auto& a : actions) {
            canvas->commitNoteEditing();
            scene->items.clear();
            QGuiApplication::clipboard()->setText(untouched);
            edit(kind.text, QSizeF(240, 400));
            NoteTextView* text = editor().textView();
            QString expected = kind.text;
            QString clipboard = untouched;
            switch (a.action) {
            case Action::commitOnly:
                break;
            case Action::endAndType:
                QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
                QTest::keyClicks(text, QStringLiteral("Z"));
                expected += u'Z';
                break;
            case Action::startAndType:
                QTest::keyClick(text, Qt::Key_Home, Qt::ControlModifier);
                QTest::keyClicks(text, QStringLiteral("Z"));
                expected.prepend(u'Z');
                break;
            case Action::copyAll:
                QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
                clipboard = kind.text;
                break;
            case Action::cutAll:
                QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(text, Qt::Key_X, Qt::ControlModifier);
                clipboard = kind.text;
                expected.clear();
                break;
            case Action::shiftDeleteAll:
                QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(text, Qt::Key_Delete, Qt::ShiftModifier);
                clipboard = kind.text;
                expected.clear();
                break;
            case Action::typeOverAll:
                QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(text, QStringLiteral("Q"));
                expected = QStringLiteral("Q");
                break;
            case Action::pasteOverAll:
                QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
                expected = untouched;
                break;
            case Action::deleteAll:
                QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(text, Qt::Key_Delete);
                expected.clear();
                break;
            }
            expectShownExactly(*text);
            canvas->commitNoteEditing();
            EXPECT_TRUE(note->text() == expected) << kind.name << ": " << a.name;
            EXPECT_TRUE(QGuiApplication::clipboard()->text() == clipboard) << kind.name << ": " << a.name;
        }
    }
}

// A selection made with the keys or Shift+click reaches where they say, however much of it the
// editor shows: copying, cutting, deleting, typing and pasting act on all of it.
TEST_F(NoteEditingTest, KeySelectionsReachPastTheShownPart)
{
    QString lines;
    for (int i = 0; lines.size() < 600'000; ++i)
        lines += QStringLiteral("Line %1 of a long list\n").arg(i);
    lines.truncate(600'000);
    const struct
    {
        const char* name;
        QString text;
    } kinds[] = {
        {"shown whole", fixtures::prose(12'000)},
        {"600 000 of lines", lines},
        {"2 000 000 without a break", QString(u'q').repeated(2'000'000)},
    };
    enum class Selection { startToEnd, endToStart, pagesDown, endToAClick, startToAClickOnTheFirstShown };
    const struct
    {
        const char* name;
        Selection selection;
    } selections[] = {
        {"Ctrl+Home, Shift+Ctrl+End", Selection::startToEnd},
        {"Ctrl+End, Shift+Ctrl+Home", Selection::endToStart},
        {"Ctrl+Home, Shift+Page Down past a move of the shown part", Selection::pagesDown},
        {"Ctrl+End, Shift+Ctrl+Home, Shift+click", Selection::endToAClick},
        {"Ctrl+Home, Shift+Ctrl+End, Shift+click on the first shown character",
            Selection::startToAClickOnTheFirstShown},
    };
    enum class Action { copy, cut, del, type, paste, left, right, backspace, enter, clickCaret };
    const struct
    {
        const char* name;
        Action action;
    } actions[] = {
        {"Copy", Action::copy},
        {"Cut", Action::cut},
        {"Delete", Action::del},
        {"type", Action::type},
        {"paste", Action::paste},
        {"Left, type", Action::left},
        {"Right, type", Action::right},
        {"BackSpace", Action::backspace},
        {"Return", Action::enter},
        {"click on the caret, type", Action::clickCaret},
    };
    const QString clipboardBefore = QStringLiteral("clipboard before");
    for (const auto& kind : kinds) {
        for (const auto& sel : selections) {
            for (const auto& a : actions) {
                canvas->commitNoteEditing();
                scene->items.clear();
                QGuiApplication::clipboard()->setText(clipboardBefore);
                edit(kind.text, QSizeF(240, 400));
                NoteTextView* text = editor().textView();
                qsizetype from = 0;
                qsizetype to = kind.text.size();
                switch (sel.selection) {
                case Selection::startToEnd:
                    QTest::keyClick(text, Qt::Key_Home, Qt::ControlModifier);
                    QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
                    break;
                case Selection::endToStart:
                    QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
                    QTest::keyClick(text, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
                    break;
                case Selection::pagesDown: {
                    QTest::keyClick(text, Qt::Key_Home, Qt::ControlModifier);
                    for (int page = 0; page < 400 && text->shownPart().start() == 0; ++page)
                        QTest::keyClick(text, Qt::Key_PageDown, Qt::ShiftModifier);
                    QTest::keyClick(text, Qt::Key_PageDown, Qt::ShiftModifier);
                    to = text->notePosition();
                    ASSERT_GT(to, 0) << kind.name;
                    if (!text->shownPart().whole())
                        EXPECT_GT(text->shownPart().start(), 0) << kind.name;
                    break;
                }
                case Selection::endToAClick: {
                    QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
                    QTest::keyClick(text, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
                    QTextCursor target(text->document());
                    target.setPosition(int(std::min<qsizetype>(2'000, text->shownPart().shownSize() / 2)));
                    QTest::mouseClick(text->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                        text->cursorRect(target).center());
                    from = text->notePosition();
                    EXPECT_GT(from, 0) << kind.name;
                    break;
                }
                case Selection::startToAClickOnTheFirstShown: {
                    QTest::keyClick(text, Qt::Key_Home, Qt::ControlModifier);
                    QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
                    // A note shown whole has no first shown character but its first.
                    if (text->shownPart().whole())
                        continue;
                    QTextCursor target(text->document());
                    QTest::mouseClick(text->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                        text->cursorRect(target).center());
                    to = text->shownPart().start();
                    ASSERT_EQ(text->notePosition(), to) << kind.name;
                    break;
                }
                }
                const QString selected = kind.text.mid(from, to - from);
                ASSERT_TRUE(text->selectedNoteText() == selected) << kind.name << ": " << sel.name;
                QString expected = kind.text;
                QString clipboard = clipboardBefore;
                switch (a.action) {
                case Action::copy:
                    QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
                    clipboard = selected;
                    break;
                case Action::cut:
                    QTest::keyClick(text, Qt::Key_X, Qt::ControlModifier);
                    clipboard = selected;
                    expected.remove(from, to - from);
                    break;
                case Action::del:
                    QTest::keyClick(text, Qt::Key_Delete);
                    expected.remove(from, to - from);
                    break;
                case Action::type:
                    QTest::keyClicks(text, QStringLiteral("Z"));
                    expected.replace(from, to - from, QStringLiteral("Z"));
                    break;
                case Action::paste:
                    QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
                    expected.replace(from, to - from, clipboardBefore);
                    break;
                case Action::left:
                    QTest::keyClick(text, Qt::Key_Left);
                    QTest::keyClicks(text, QStringLiteral("Z"));
                    expected.insert(from, u'Z');
                    break;
                case Action::right:
                    QTest::keyClick(text, Qt::Key_Right);
                    QTest::keyClicks(text, QStringLiteral("Z"));
                    expected.insert(to, u'Z');
                    break;
                case Action::backspace:
                    QTest::keyClick(text, Qt::Key_Backspace);
                    expected.remove(from, to - from);
                    break;
                case Action::enter:
                    QTest::keyClick(text, Qt::Key_Return);
                    expected.replace(from, to - from, QStringLiteral("\n"));
                    // The commit drops line breaks at the note's end.
                    while (expected.endsWith(u'\n'))
                        expected.chop(1);
                    break;
                case Action::clickCaret: {
                    // The document shows no selection there when the rest lies outside it.
                    const qsizetype caret = text->notePosition();
                    QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, text->cursorRect().center());
                    ASSERT_EQ(text->notePosition(), caret) << kind.name << ": " << sel.name;
                    QTest::keyClicks(text, QStringLiteral("Z"));
                    expected.insert(caret, u'Z');
                    break;
                }
                }
                expectShownExactly(*text);
                canvas->commitNoteEditing();
                EXPECT_TRUE(note->text() == expected) << kind.name << ": " << sel.name << ": " << a.name;
                EXPECT_TRUE(QGuiApplication::clipboard()->text() == clipboard)
                    << kind.name << ": " << sel.name << ": " << a.name;
            }
        }
    }
}

// What a long note's part shows can be selected without selecting the note: typing replaces only
// that. A paste over Select All keeps what fits the note's limit, and typing after an undo is a
// step of its own.
TEST_F(NoteEditingTest, ReplacingSelectionsAndUndoStepsInALongNote)
{
    const QString original = fixtures::prose(1'000'000);
    edit(original, QSizeF(240, 400));
    NoteTextView* text = editor().textView();
    // All the part shows, from its end back to the caret at the note's start.
    QTest::keyClick(text, Qt::Key_Home, Qt::ControlModifier);
    const NoteTextWindow& part = text->shownPart();
    ASSERT_FALSE(part.whole());
    const qsizetype start = part.start();
    const qsizetype end = part.end();
    QTextCursor shown(text->document());
    shown.movePosition(QTextCursor::End);
    shown.setPosition(0, QTextCursor::KeepAnchor);
    text->setTextCursor(shown);
    EXPECT_FALSE(text->selectsWholeNote());
    QTest::keyClicks(text, QStringLiteral("Q"));
    QString expected = original;
    expected.replace(start, end - start, QStringLiteral("Q"));
    EXPECT_TRUE(note->text() == expected);

    // Typing after an undo, or a redo, is a step of its own: it never joins the letters typed
    // before, though it goes on where they end.
    const QString typed = QString(expected).insert(start + 1, QStringLiteral("rs"));
    QTest::keyClicks(text, QStringLiteral("rs"));
    QTest::keyClick(text, Qt::Key_Backspace);
    ASSERT_TRUE(canvas->performNoteEditorCommand(QStringLiteral("undo")));
    EXPECT_TRUE(note->text() == typed);
    QTest::keyClicks(text, QStringLiteral("t"));
    ASSERT_TRUE(canvas->performNoteEditorCommand(QStringLiteral("undo")));
    EXPECT_TRUE(note->text() == typed);
    ASSERT_TRUE(canvas->performNoteEditorCommand(QStringLiteral("redo")));
    QTest::keyClicks(text, QStringLiteral("u"));
    ASSERT_TRUE(canvas->performNoteEditorCommand(QStringLiteral("undo")));
    EXPECT_TRUE(note->text() == QString(typed).insert(start + 3, u't'));
    ASSERT_TRUE(canvas->performNoteEditorCommand(QStringLiteral("undo")));
    EXPECT_TRUE(note->text() == typed);
    ASSERT_TRUE(canvas->performNoteEditorCommand(QStringLiteral("undo")));
    EXPECT_TRUE(note->text() == expected);

    // A note at its limit: a paste over Select All takes what the limit holds.
    canvas->commitNoteEditing();
    scene->items.clear();
    edit(original, QSizeF(240, 400));
    text = editor().textView();
    text->setMaxTextBytes(original.size());
    const QString pasted = fixtures::prose(original.size() + 5'000).replace(u'A', u'B');
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(note->text() == pasted.left(original.size()));
    ASSERT_TRUE(canvas->performNoteEditorCommand(QStringLiteral("undo")));
    EXPECT_TRUE(note->text() == original);
}

// The caret walks out of the part shown, line by line or a page at a time, and the part follows:
// a letter typed there lands where the caret is in the note.
TEST_F(NoteEditingTest, TheCaretReachesEveryPartOfALongNote)
{
    QString original = QString(u'a').repeated(1'000'000);
    for (qsizetype i = 0; i < original.size(); i += 1'000)
        original[i] = QChar(char16_t(u'0' + (i / 1'000) % 10));
    edit(original, QSizeF(240, 400));
    NoteTextView* text = editor().textView();
    // The whole note is selected: Left goes to its start.
    QTest::keyClick(text, Qt::Key_Left);
    EXPECT_EQ(text->notePosition(), 0);
    qsizetype last = 0;
    for (int i = 0; i < 600; ++i) {
        QTest::keyClick(text, Qt::Key_Down);
        ASSERT_GT(text->notePosition(), last) << "line " << i;
        last = text->notePosition();
    }
    EXPECT_GT(last, 3 * NoteTextWindow::windowRun);
    QTest::keyClicks(text, QStringLiteral("M"));
    EXPECT_EQ(note->text(), original.left(last) + "M" + original.mid(last));
    expectShownExactly(*text);

    QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
    last = text->notePosition();
    EXPECT_EQ(last, original.size() + 1);
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(text, Qt::Key_PageUp);
        ASSERT_LT(text->notePosition(), last) << "page " << i;
        last = text->notePosition();
    }
    QTest::keyClick(text, Qt::Key_Backspace);
    EXPECT_EQ(note->text().size(), original.size());
    expectShownExactly(*text);
}

// Every kind of line end is one break for the keys and clicks that move, select, delete and type
// about it: the caret never stands between the CR and the LF of a pair, and a deletion takes the
// pair whole. Line ends nobody touched stay as they were.
TEST_F(NoteEditingTest, EveryKindOfLineEndIsOneBreak)
{
    const struct
    {
        const char* name;
        QString end;
    } ends[] = {
        {"LF", QStringLiteral("\n")},
        {"CR LF", QStringLiteral("\r\n")},
        {"lone CR", QStringLiteral("\r")},
        {"line separator", QString(QChar::LineSeparator)},
        {"paragraph separator", QString(QChar::ParagraphSeparator)},
    };
    enum class Action {
        endAndType,
        endAndBackspace,
        endAndDelete,
        rightAcrossAndType,
        leftAcrossAndType,
        shiftEndAndDelete,
        clickRightOfLineAndType,
        downEndAndType,
        shiftDownAndDelete,
        wordRightAndType,
        endWordRightAndType,
        downWordRightAndType,
        downBackspaceAndType,
    };
    const struct
    {
        const char* name;
        Action action;
        const char* expected; // with | for the line end
        const char* lines = "line1|line2|line3";
    } actions[] = {
        {"End, type", Action::endAndType, "line1Z|line2|line3"},
        {"End, BackSpace", Action::endAndBackspace, "line|line2|line3"},
        {"End, Delete", Action::endAndDelete, "line1line2|line3"},
        {"End, Right, type", Action::rightAcrossAndType, "line1|Zline2|line3"},
        {"Down, Left, type", Action::leftAcrossAndType, "line1Z|line2|line3"},
        {"Shift+End, Delete", Action::shiftEndAndDelete, "|line2|line3"},
        {"click right of the line, type", Action::clickRightOfLineAndType, "line1Z|line2|line3"},
        {"Down, End, type", Action::downEndAndType, "line1|line2Z|line3"},
        {"Shift+Down, Delete", Action::shiftDownAndDelete, "line2|line3"},
        {"Ctrl+Right, type", Action::wordRightAndType, "line1Z|line2|line3"},
        {"End, Ctrl+Right, type", Action::endWordRightAndType, "line1|Zline2|line3"},
        {"Down to an empty line, Ctrl+Right, type", Action::downWordRightAndType, "line1||Zline3",
            "line1||line3"},
        {"Down, BackSpace, type", Action::downBackspaceAndType, "line1Zline2|line3"},
    };
    for (const auto& end : ends) {
        const auto withEnds
            = [&](const char* lines) { return QString::fromUtf8(lines).replace(QLatin1Char('|'), end.end); };
        for (const auto& a : actions) {
            // A line separator breaks a line inside one paragraph of the document, and a step by
            // words passes over it as over a space.
            if (a.action == Action::wordRightAndType && end.end == QString(QChar::LineSeparator))
                continue;
            canvas->commitNoteEditing();
            scene->items.clear();
            edit(withEnds(a.lines), QSizeF(240, 400));
            NoteTextView* text = editor().textView();
            QTest::keyClick(text, Qt::Key_Home, Qt::ControlModifier);
            switch (a.action) {
            case Action::endAndType:
                QTest::keyClick(text, Qt::Key_End);
                QTest::keyClicks(text, QStringLiteral("Z"));
                break;
            case Action::endAndBackspace:
                QTest::keyClick(text, Qt::Key_End);
                QTest::keyClick(text, Qt::Key_Backspace);
                break;
            case Action::endAndDelete:
                QTest::keyClick(text, Qt::Key_End);
                QTest::keyClick(text, Qt::Key_Delete);
                break;
            case Action::rightAcrossAndType:
                QTest::keyClick(text, Qt::Key_End);
                QTest::keyClick(text, Qt::Key_Right);
                QTest::keyClicks(text, QStringLiteral("Z"));
                break;
            case Action::leftAcrossAndType:
                QTest::keyClick(text, Qt::Key_Down);
                QTest::keyClick(text, Qt::Key_Left);
                QTest::keyClicks(text, QStringLiteral("Z"));
                break;
            case Action::shiftEndAndDelete:
                QTest::keyClick(text, Qt::Key_End, Qt::ShiftModifier);
                QTest::keyClick(text, Qt::Key_Delete);
                break;
            case Action::clickRightOfLineAndType: {
                const QPoint right(text->viewport()->width() - 4, text->cursorRect().center().y());
                QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, right);
                QTest::keyClicks(text, QStringLiteral("Z"));
                break;
            }
            case Action::downEndAndType:
                QTest::keyClick(text, Qt::Key_Down);
                QTest::keyClick(text, Qt::Key_End);
                QTest::keyClicks(text, QStringLiteral("Z"));
                break;
            case Action::shiftDownAndDelete:
                QTest::keyClick(text, Qt::Key_Down, Qt::ShiftModifier);
                QTest::keyClick(text, Qt::Key_Delete);
                break;
            case Action::wordRightAndType:
                QTest::keyClick(text, Qt::Key_Right, Qt::ControlModifier);
                QTest::keyClicks(text, QStringLiteral("Z"));
                break;
            case Action::endWordRightAndType:
                QTest::keyClick(text, Qt::Key_End);
                QTest::keyClick(text, Qt::Key_Right, Qt::ControlModifier);
                QTest::keyClicks(text, QStringLiteral("Z"));
                break;
            case Action::downWordRightAndType:
                QTest::keyClick(text, Qt::Key_Down);
                QTest::keyClick(text, Qt::Key_Right, Qt::ControlModifier);
                QTest::keyClicks(text, QStringLiteral("Z"));
                break;
            case Action::downBackspaceAndType:
                QTest::keyClick(text, Qt::Key_Down);
                QTest::keyClick(text, Qt::Key_Backspace);
                QTest::keyClicks(text, QStringLiteral("Z"));
                break;
            }
            expectShownExactly(*text);
            canvas->commitNoteEditing();
            EXPECT_TRUE(note->text() == withEnds(a.expected))
                << end.name << ": " << a.name << ": " << note->text().toStdString();
        }
    }

    // Left and Right step over a CR LF pair as over one character, and undo puts back a pair a
    // deletion took.
    edit(QStringLiteral("a\r\nb"));
    NoteTextView* text = editor().textView();
    QTest::keyClick(text, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(text, Qt::Key_Right);
    QTest::keyClick(text, Qt::Key_Right);
    EXPECT_EQ(text->notePosition(), 3);
    QTest::keyClick(text, Qt::Key_Left);
    EXPECT_EQ(text->notePosition(), 1);
    text->moveCaret(2);
    EXPECT_EQ(text->notePosition(), 1);
    QTest::keyClick(text, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(text->selectedNoteText(), QStringLiteral("\r\n"));
    QTest::keyClick(text, Qt::Key_Right);
    QTest::keyClick(text, Qt::Key_Backspace);
    EXPECT_EQ(note->text(), QStringLiteral("ab"));
    expectShownExactly(*text);
    ASSERT_TRUE(canvas->performNoteEditorCommand(QStringLiteral("undo")));
    EXPECT_EQ(note->text(), QStringLiteral("a\r\nb"));
    expectShownExactly(*text);
    // Return and Shift+Return both type a line feed.
    QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(text, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(note->text(), QStringLiteral("a\r\nb\n\n"));
}

namespace {

// Whether a position of a text lies between the CR and the LF of a pair.
bool betweenPair(const QString& text, qsizetype position)
{
    return position > 0 && position < text.size() && text[position - 1] == u'\r' && text[position] == u'\n';
}

// Neither the caret nor an edge of the shown part stands inside a CR LF pair.
void expectNoPairSplit(const NoteTextView& text, const char* name)
{
    const QString& note = text.noteText();
    EXPECT_FALSE(betweenPair(note, text.notePosition())) << name << ": caret " << text.notePosition();
    EXPECT_FALSE(betweenPair(note, text.shownPart().start())) << name << ": shown part's start";
    EXPECT_FALSE(betweenPair(note, text.shownPart().end())) << name << ": shown part's end";
    expectShownExactly(text);
}

// The text an edit's case sits in: none (a short note), or enough on both sides that the case is
// in the shown part of a very long note.
struct NoteAround
{
    const char* name;
    QString before;
    QString after;
};

std::vector<NoteAround> shortAndLongNotes()
{
    return {{"short", {}, {}},
        {"long, in the shown part", fixtures::prose(400'000) + u'\n', u'\n' + fixtures::prose(400'000)}};
}

} // namespace

// A CR and an LF that an edit brings together are one line break as much as a pair that was
// there: the caret is never left between them, so a letter typed next goes before or after the
// break, in a short note and in the shown part of a long one.
TEST_F(NoteEditingTest, ACrLfPairAnEditFormsIsOneLineBreakToo)
{
    enum class Step { del, backspace, cut, redo, returnOverSelection };
    const struct
    {
        const char* name;
        QString text;
        qsizetype caret;
        Step step;
        QString before; // the result with Y typed before the line break
        QString after; // or after it
    } cases[] = {
        {"Delete joins a lone CR and an LF", QStringLiteral("ab\rX\ncd"), 3, Step::del,
            QStringLiteral("abY\r\ncd"), QStringLiteral("ab\r\nYcd")},
        {"BackSpace joins a lone CR and an LF", QStringLiteral("ab\rX\ncd"), 4, Step::backspace,
            QStringLiteral("abY\r\ncd"), QStringLiteral("ab\r\nYcd")},
        {"Cut joins a lone CR and an LF", QStringLiteral("ab\rX\ncd"), 3, Step::cut,
            QStringLiteral("abY\r\ncd"), QStringLiteral("ab\r\nYcd")},
        {"redo of a deletion that joined them", QStringLiteral("ab\rX\ncd"), 3, Step::redo,
            QStringLiteral("abY\r\ncd"), QStringLiteral("ab\r\nYcd")},
        {"Return over a pair", QStringLiteral("ab\r\ncd"), 2, Step::returnOverSelection,
            QStringLiteral("ab\nYcd"), QStringLiteral("ab\nYcd")},
    };
    const std::vector<NoteAround> notes = shortAndLongNotes();
    for (const auto& n : notes) {
        for (const auto& c : cases) {
            canvas->commitNoteEditing();
            scene->items.clear();
            edit(n.before + c.text + n.after, QSizeF(240, 400));
            NoteTextView* text = editor().textView();
            text->moveCaret(n.before.size() + c.caret);
            ASSERT_EQ(text->shownPart().whole(), n.before.isEmpty()) << n.name;
            switch (c.step) {
            case Step::del:
                QTest::keyClick(text, Qt::Key_Delete);
                break;
            case Step::backspace:
                QTest::keyClick(text, Qt::Key_Backspace);
                break;
            case Step::cut:
                QTest::keyClick(text, Qt::Key_Right, Qt::ShiftModifier);
                QTest::keyClick(text, Qt::Key_X, Qt::ControlModifier);
                break;
            case Step::redo:
                QTest::keyClick(text, Qt::Key_Delete);
                ASSERT_TRUE(canvas->performNoteEditorCommand(QStringLiteral("undo")));
                ASSERT_TRUE(canvas->performNoteEditorCommand(QStringLiteral("redo")));
                break;
            case Step::returnOverSelection:
                QTest::keyClick(text, Qt::Key_Right, Qt::ShiftModifier);
                QTest::keyClick(text, Qt::Key_Return);
                break;
            }
            expectNoPairSplit(*text, c.name);
            QTest::keyClicks(text, QStringLiteral("Y"));
            expectShownExactly(*text);
            canvas->commitNoteEditing();
            const QString& saved = note->text();
            EXPECT_TRUE(saved == n.before + c.before + n.after || saved == n.before + c.after + n.after)
                << n.name << ": " << c.name << ": "
                << saved.mid(n.before.size(), saved.size() - n.before.size() - n.after.size()).toStdString();
        }
    }
}

// Return, Shift+Return, keypad Enter, a pasted line break and one an input method types each add
// a line break the person sees, even beside a lone CR or an LF of the note that it would join into
// one break; undo takes the break back whole. In a short note and in the shown part of a long one.
TEST_F(NoteEditingTest, EveryLineBreakTypedOrPastedIsOneThePersonSees)
{
    enum class Step { enter, shiftEnter, keypadEnter, paste, inputMethod };
    // Shift+Ctrl+End: in a long note the selection reaches past the shown part.
    constexpr int toTheEnd = -1;
    const struct
    {
        const char* name;
        QString text;
        qsizetype caret;
        int selected; // characters then selected with Shift+Right, or with `toTheEnd` all the rest
        Step step;
        QString typed; // pasted, or committed by the input method
        QString expected; // once Z is typed next
    } cases[] = {
        {"Return after a lone CR", QStringLiteral("ab\rcd"), 3, 0, Step::enter, {},
            QStringLiteral("ab\r\r\nZcd")},
        {"Shift+Return after a lone CR", QStringLiteral("ab\rcd"), 3, 0, Step::shiftEnter, {},
            QStringLiteral("ab\r\r\nZcd")},
        {"keypad Enter after a lone CR", QStringLiteral("ab\rcd"), 3, 0, Step::keypadEnter, {},
            QStringLiteral("ab\r\r\nZcd")},
        {"Return over what stands between a lone CR and an LF", QStringLiteral("ab\rX\ncd"), 3, 1,
            Step::enter, {}, QStringLiteral("ab\r\r\nZ\ncd")},
        {"Return over a line after a lone CR", QStringLiteral("ab\rX\rcd"), 3, 1, Step::enter, {},
            QStringLiteral("ab\r\r\nZ\rcd")},
        {"Return over the rest of the note after a lone CR", QStringLiteral("ab\rcd"), 3, toTheEnd,
            Step::enter, {}, QStringLiteral("ab\r\r\nZ")},
        {"a lone LF pasted after a lone CR", QStringLiteral("ab\rcd"), 3, 0, Step::paste,
            QStringLiteral("\n"), QStringLiteral("ab\r\r\nZcd")},
        {"a paste starting in LF after a lone CR", QStringLiteral("ab\rcd"), 3, 0, Step::paste,
            QStringLiteral("\nQ"), QStringLiteral("ab\r\r\nQZcd")},
        {"a paste ending in CR before an LF", QStringLiteral("ab\ncd"), 2, 0, Step::paste,
            QStringLiteral("Q\r"), QStringLiteral("abQ\r\nZ\ncd")},
        {"a lone CR pasted between a lone CR and an LF", QStringLiteral("ab\rX\ncd"), 3, 1, Step::paste,
            QStringLiteral("\r"), QStringLiteral("ab\r\r\nZ\ncd")},
        {"a line break an input method types after a lone CR", QStringLiteral("ab\rcd"), 3, 0,
            Step::inputMethod, QStringLiteral("\n"), QStringLiteral("ab\r\r\nZcd")},
    };
    const std::vector<NoteAround> notes = shortAndLongNotes();
    for (const auto& n : notes) {
        for (const auto& c : cases) {
            canvas->commitNoteEditing();
            scene->items.clear();
            const QString original = n.before + c.text + n.after;
            edit(original, QSizeF(240, 400));
            NoteTextView* text = editor().textView();
            text->moveCaret(n.before.size() + c.caret);
            ASSERT_EQ(text->shownPart().whole(), n.before.isEmpty()) << n.name;
            for (int i = 0; i < c.selected; ++i)
                QTest::keyClick(text, Qt::Key_Right, Qt::ShiftModifier);
            // Nothing after the case is left then.
            const QString after = c.selected == toTheEnd ? QString() : n.after;
            if (c.selected == toTheEnd) {
                QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
                ASSERT_EQ(text->selectedNoteText(), original.mid(n.before.size() + c.caret)) << n.name;
                ASSERT_EQ(text->noteSelection().first < text->shownPart().start(), !n.before.isEmpty())
                    << n.name;
            }
            switch (c.step) {
            case Step::enter:
                QTest::keyClick(text, Qt::Key_Return);
                break;
            case Step::shiftEnter:
                QTest::keyClick(text, Qt::Key_Return, Qt::ShiftModifier);
                break;
            case Step::keypadEnter:
                QTest::keyClick(text, Qt::Key_Enter, Qt::KeypadModifier);
                break;
            case Step::paste:
                QGuiApplication::clipboard()->setText(c.typed);
                ASSERT_TRUE(canvas->performNoteEditorCommand(QStringLiteral("paste")));
                break;
            case Step::inputMethod: {
                QInputMethodEvent committed;
                committed.setCommitString(c.typed);
                QCoreApplication::sendEvent(text, &committed);
                break;
            }
            }
            expectNoPairSplit(*text, c.name);
            ASSERT_TRUE(canvas->performNoteEditorCommand(QStringLiteral("undo")));
            EXPECT_TRUE(text->noteText() == original) << n.name << ": " << c.name << ": undo";
            expectShownExactly(*text);
            ASSERT_TRUE(canvas->performNoteEditorCommand(QStringLiteral("redo")));
            expectNoPairSplit(*text, c.name);
            QTest::keyClicks(text, QStringLiteral("Z"));
            expectShownExactly(*text);
            canvas->commitNoteEditing();
            const QString& saved = note->text();
            EXPECT_TRUE(saved == n.before + c.expected + after)
                << n.name << ": " << c.name << ": "
                << saved.mid(n.before.size(), saved.size() - n.before.size() - after.size()).toStdString();
        }
    }
}

// The same at an edge of a long note's shown part, where the CR or the LF that a line break
// would join lies outside it, or is its last character: the break is still one of its own, and
// neither the caret nor an edge of the shown part stands inside a CR LF pair.
TEST_F(NoteEditingTest, ALineBreakAddedAtTheShownPartsEdgeIsOneThePersonSees)
{
    // Half a window before the caret and half after it, each edge snapped to a line's end near it.
    constexpr qsizetype half = NoteTextWindow::windowCharacters / 2;
    const qsizetype length = 200'000;
    const QString prose = fixtures::prose(length);
    const struct
    {
        const char* name;
        QString text;
        qsizetype caret;
        qsizetype shownFrom; // where the shown part must start (or end), as the fixture means it
        bool atStart;
        QString pasted; // or Return when empty
        QString added; // what the note gains there
    } cases[] = {
        {"an LF pasted first in the shown part, after a lone CR outside it",
            prose + QStringLiteral("\rX\n") + prose, length + half - 1'000, length + 1, true,
            QStringLiteral("\n"), QStringLiteral("\r\n")},
        {"a CR pasted last in the shown part, before an LF outside it",
            prose + QStringLiteral("\n\n") + prose, length + 1 - half, length + 1, false,
            QStringLiteral("Q\r"), QStringLiteral("Q\r\n")},
        {"Return first in the shown part, after a lone CR outside it",
            prose + QStringLiteral("\rX\n") + prose, length + half - 1'000, length + 1, true, {},
            QStringLiteral("\r\n")},
        {"Return last in the shown part, after a lone CR that ends it", prose + u'\r' + prose,
            length + 1 - half, length + 1, false, {}, QStringLiteral("\r\n")},
    };
    for (const auto& c : cases) {
        canvas->commitNoteEditing();
        scene->items.clear();
        edit(c.text, QSizeF(240, 400));
        NoteTextView* text = editor().textView();
        text->moveCaret(c.caret);
        const NoteTextWindow& part = text->shownPart();
        ASSERT_EQ(c.atStart ? part.start() : part.end(), c.shownFrom) << c.name;
        // The caret on the first or the last shown character, as a click puts it there.
        QTextCursor edge(text->document());
        edge.movePosition(c.atStart ? QTextCursor::Start : QTextCursor::End);
        text->setTextCursor(edge);
        ASSERT_EQ(text->notePosition(), c.shownFrom) << c.name;
        if (c.pasted.isEmpty()) {
            QTest::keyClick(text, Qt::Key_Return);
        } else {
            // From the menu, as Ctrl+V reaches it: the shown part stays where it is for the paste.
            QGuiApplication::clipboard()->setText(c.pasted);
            ASSERT_TRUE(canvas->performNoteEditorCommand(QStringLiteral("paste")));
        }
        expectNoPairSplit(*text, c.name);
        QTest::keyClicks(text, QStringLiteral("Y"));
        EXPECT_TRUE(text->noteText() == QString(c.text).insert(c.shownFrom, c.added + u'Y'))
            << c.name << ": " << text->noteText().mid(c.shownFrom - 2, c.added.size() + 4).toStdString();
        expectShownExactly(*text);
    }
}

TEST_F(NoteEditingTest, SideHandlesSetTheWidthAboutTheOppositeEdge)
{
    struct Case
    {
        const char* name;
        double degrees;
        int side;
        QPointF travel;
        double width;
    };
    const Case cases[] = {
        {"widen right", 0, NoteWidthDrag::rightHandle, {100, 37}, 340},
        {"narrow right to the minimum", 0, NoteWidthDrag::rightHandle, {-1000, 0}, 40},
        {"narrow left", 0, NoteWidthDrag::leftHandle, {50, 0}, 190},
        {"widen left", 0, NoteWidthDrag::leftHandle, {-60, 5}, 300},
        {"rotated a quarter, right", 90, NoteWidthDrag::rightHandle, {0, 60}, 300},
        {"rotated a quarter, left", 90, NoteWidthDrag::leftHandle, {0, 60}, 180},
    };
    for (const Case& c : cases) {
        canvas->commitNoteEditing();
        scene->items.clear();
        edit(QStringLiteral("A line of note text that wraps somewhere"), {240, 100}, c.degrees);
        const QSizeF startSize = note->size();
        const QPointF startCenter = note->center();
        const double theta = note->cardRotation();
        // The corner on the fixed side at the top.
        const double fixedSide = c.side == NoteWidthDrag::rightHandle ? -1 : 1;
        auto fixedCorner = [&](QPointF centre, QSizeF size) {
            return centre + turned(QPointF(fixedSide * size.width() / 2, -size.height() / 2), theta);
        };
        const QPointF corner = fixedCorner(startCenter, startSize);

        const QPointF start = startCenter + turned(QPointF(-fixedSide * startSize.width() / 2, 0), theta);
        const NoteWidthDrag drag{note->id(), start, startSize, startCenter, c.side};
        ASSERT_TRUE(canvas->dragNoteWidth(drag, start + c.travel)) << c.name;

        EXPECT_NEAR(note->size().width(), c.width, 1e-9) << c.name;
        EXPECT_NEAR(note->size().height(),
            std::max(NoteStyle::fittedSize(NoteStyle::attributedText(*note), c.width, 1, NoteStyle::font(16))
                         .height(),
                NoteStyle::minHeight),
            1e-9)
            << c.name;
        const QPointF after = fixedCorner(note->center(), note->size());
        EXPECT_NEAR(after.x(), corner.x(), 1e-9) << c.name;
        EXPECT_NEAR(after.y(), corner.y(), 1e-9) << c.name;
        EXPECT_EQ(note->fontSize(), 16) << c.name;
        EXPECT_TRUE(canvas->editingNoteLayoutUserChanged()) << c.name;
        // The editor follows the card.
        EXPECT_NEAR(editor().frame().width(), c.width, 1e-9) << c.name;
    }
    EXPECT_FALSE(canvas->dragNoteWidth(NoteWidthDrag{QUuid::createUuid(), {}, {}, {}, 3}, {}));
}

TEST_F(NoteEditingTest, HandlesAndBandBelongToTheCanvas)
{
    // Unrotated 240 × 100 card centred in the view: right edge at x 520, top edge at y 250.
    edit(QStringLiteral("band"), {240, 100});
    note->setSize({240, 100});
    note->setCenter({0, 0});
    canvas->layoutNoteEditor();
    const struct
    {
        QPointF point;
        bool resize;
        bool pan;
    } cases[] = {
        {{531, 300}, true, true},
        {{520, 311.9}, true, true},
        {{533, 300}, false, true},
        {{535, 300}, false, false},
        {{507, 300}, false, true},
        {{505, 300}, false, false},
        {{400, 237}, false, true},
        {{400, 235}, false, false},
        {{400, 300}, false, false},
        {{269, 300}, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(canvas->noteEditingResizeHit(c.point), c.resize) << c.point.x() << "," << c.point.y();
        EXPECT_EQ(canvas->noteEditingPanHit(c.point), c.pan) << c.point.x() << "," << c.point.y();
        EXPECT_EQ(canvas->shouldDeferNoteEditorHit(c.point), c.resize || c.pan);
    }

    // A press on the band passes through the editor to the canvas; one in the text does not.
    QWidget* surface = editor().viewport();
    QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(510, 300));
    QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(510, 300));
    ASSERT_EQ(canvas->presses.size(), 1u);
    EXPECT_NEAR(canvas->presses[0].x(), 510, 1.5);
    EXPECT_NEAR(canvas->presses[0].y(), 300, 1.5);
    QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(400, 300));
    QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(400, 300));
    EXPECT_EQ(canvas->presses.size(), 1u);

    // A card too small on screen for its gizmo has no band: the whole card is text.
    scene->camera.zoom = 0.05;
    canvas->layoutNoteEditor();
    EXPECT_FALSE(canvas->shouldDeferNoteEditorHit(canvas->viewPoint(note->center() + QPointF(120, 0))));
}

TEST_F(NoteEditingTest, CommitKeyOutsideACanvasDoesNothing)
{
    auto item = BoardItem::make(ItemKind::note);
    item->setFontSize(16);
    item->setText(QStringLiteral("alone"));
    NoteEditorView alone(*item, 1);
    EXPECT_TRUE(alone.textView()->keyDown(KeyEvent::keyDown(QString(QChar(27)), KeyCodes::escape)));
    QCoreApplication::processEvents();
    EXPECT_EQ(alone.plainText(), QStringLiteral("alone"));
    // Plain Return is typing, not a commit.
    EXPECT_FALSE(alone.textView()->keyDown(KeyEvent::keyDown(QStringLiteral("\r"), KeyCodes::returnKey)));
    EXPECT_TRUE(alone.textView()->keyDown(
        KeyEvent::keyDown(QStringLiteral("\r"), KeyCodes::returnKey, ModifierFlag::cmd)));
}

TEST_F(NoteEditingTest, EditedNoteIsNotDrawnAndFormatBarSitsAtTheTop)
{
    EXPECT_TRUE(canvas->noteFormatBar()->isHidden());
    edit(QStringLiteral("bar"));
    EXPECT_EQ(canvas->editingNoteID(), note->id());
    ASSERT_TRUE(canvas->noteFormatBarVisibleForTesting());
    const QRectF bar = canvas->noteFormatBar()->frame();
    EXPECT_NEAR(bar.center().x(), 400, 0.5);
    EXPECT_EQ(bar.top(), BoardView::formatBarTopInset);

    // Locking hides the bar at its next update; so does having no editor.
    canvas->setBoardLocked(true);
    canvas->updateNoteFormatBar();
    EXPECT_FALSE(canvas->noteFormatBarVisibleForTesting());
    canvas->setBoardLocked(false);
    canvas->selectionChanged();
    EXPECT_TRUE(canvas->noteFormatBarVisibleForTesting());
    canvas->commitNoteEditing();
    EXPECT_FALSE(canvas->noteFormatBarVisibleForTesting());
    EXPECT_FALSE(canvas->editingNoteID());
    EXPECT_EQ(canvas->findChild<NoteEditorView*>(), nullptr);
}

TEST_F(NoteEditingTest, EditorFollowsThePannedCameraWithoutRepaintingForever)
{
    canvas->show();
    edit(QStringLiteral("pan"));
    QTest::qWait(50);
    const QPointF before = editor().frame().center();
    scene->camera.center += QPointF(30, 20);
    canvas->repaint();
    EXPECT_NEAR(editor().frame().center().x(), before.x() - 30, 1e-9);
    EXPECT_NEAR(editor().frame().center().y(), before.y() - 20, 1e-9);

    // Laying the editor out while drawing must not ask for another frame.
    canvas->frames = 0;
    QTest::qWait(300);
    EXPECT_LT(canvas->frames, 5);
}
