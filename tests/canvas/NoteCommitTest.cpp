/*
 * Checks when an in-place note edit ends and what it leaves behind, using a real controller and
 * its canvas. One test queues a commit from one note's editor and opens a second note before the
 * event loop runs. The other opens and commits notes, then compares their text and the document's
 * undo state. Notes go straight into the scene, so the undo checks count only what editing adds.
 */
#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "canvas/NoteEditorView.h"
#include "canvas/NoteTextView.h"
#include "platform/SettingsStore.h"
#include "shell/BoardController.h"
#include "support/BoardFixtures.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

using namespace mosaro;

namespace {

// A board window with notes, edited in place on its canvas.
class NoteCommitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes before the controller is built, so that any settings read during its construction
        // come from the private store.
        SettingsStore::shared().usePrivateStore();
        controller = std::make_unique<BoardController>();
        view = controller->boardView();
    }

    BoardItemPtr addNote(const QString& text, QPointF center)
    {
        auto note = fixtures::addItem(*controller->scene(), ItemKind::note, {240, 60}, center);
        note->setText(text);
        return note;
    }

    std::unique_ptr<BoardController> controller;
    // Borrowed from the controller, so it is usable only while the controller lives.
    BoardView* view = nullptr;
};

} // namespace

TEST_F(NoteCommitTest, AQueuedCommitClosesOnlyTheEditorThatAskedForIt)
{
    const auto a = addNote(QStringLiteral("first"), {0, 0});
    const auto b = addNote(QStringLiteral("second"), {0, 300});
    view->beginNoteEditing(a->id(), false, false);
    ASSERT_TRUE(view->noteEditor());

    // Escape in A's text asks for a commit that runs once the key has been handled ...
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(QChar(0x1B)));
    QApplication::sendEvent(view->noteEditor()->textView(), &escape);
    // The commit must still be pending here; had it run inside sendEvent, the switch to B would
    // test nothing.
    ASSERT_EQ(view->editingNoteID(), a->id());
    // ... but B is opened before that.
    view->beginNoteEditing(b->id(), false, false);
    QCoreApplication::processEvents();

    // A commit that closed whichever editor is current would have ended B's editing here.
    EXPECT_EQ(view->editingNoteID(), b->id());
    EXPECT_TRUE(view->noteEditingActive());

    // B's own commit key still closes B.
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(QChar(0x1B)));
    QApplication::sendEvent(view->noteEditor()->textView(), &again);
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->noteEditingActive());
}

TEST_F(NoteCommitTest, OpeningAndClosingANoteKeepsItsExactText)
{
    // QTextDocument::toPlainText() turns U+00A0 into an ordinary space, so text read back that way
    // would not match.
    const QString nbsp(QChar(0x00A0));
    const QString texts[] = {
        QStringLiteral("a") + nbsp + QStringLiteral("b"),
        nbsp + nbsp + QStringLiteral("indented\nsecond line"),
        QStringLiteral("tab\tand ") + nbsp + QStringLiteral("space\n\nafter an empty line"),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const auto note = addNote(text, {0, 0});
        view->beginNoteEditing(note->id(), false, false);
        view->commitNoteEditing();
        EXPECT_EQ(note->text(), text);
        EXPECT_TRUE(!controller->document().canUndo());
        EXPECT_FALSE(controller->document().isDirty());
    }

    // What is typed keeps its no-break spaces too.
    const auto note = addNote(QStringLiteral("x"), {0, 200});
    view->beginNoteEditing(note->id(), false, false);
    view->typeNoteTextForTesting(QStringLiteral("p") + nbsp + QStringLiteral("q\nr"));
    view->commitNoteEditing();
    EXPECT_EQ(note->text(), QStringLiteral("p") + nbsp + QStringLiteral("q\nr"));
    // The loop left no undo steps, so the whole typed text and its commit count as exactly one.
    EXPECT_EQ(controller->document().undoDepth(), 1u);
}
