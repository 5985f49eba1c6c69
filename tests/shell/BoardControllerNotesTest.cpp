/*
 * Drives a note from its creation through writing, formatting and moving to its commit and undo,
 * mostly by sending commands to a BoardController and then reading the scene, the canvas and the
 * document. Typed text and formats reach the board item while the editor is open, but the board
 * gains its undo step only at the commit. A commit that changed something is expected to add one
 * step, and one that changed nothing, or left a new note blank, none. Existing notes are put
 * straight into the scene, so the undo depth counts just what the test itself does.
 */
#include "board/NoteStyle.h"
#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "canvas/NoteEditorView.h"
#include "canvas/NoteTextView.h"
#include "platform/KeyCodes.h"
#include "platform/SettingsStore.h"
#include "shell/BoardController.h"
#include "support/BoardFixtures.h"

#include <QCoreApplication>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using namespace mosaro;

namespace {

// A board window over a private settings file; the pointer is kept off the canvas unless a test
// puts it there.
class NotesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Switched before the controller is built, so that settings used during construction
        // already come from the private store.
        SettingsStore::shared().usePrivateStore();
        controller = std::make_unique<BoardController>();
        // Far outside the canvas, so addNote falls back to the middle of the visible board instead
        // of depending on where the real pointer happens to be.
        controller->setPointerScreenLocationForTesting(QPointF(-100000, -100000));
    }

    Scene& scene() { return *controller->scene(); }
    BoardView& canvas() { return *controller->boardView(); }
    size_t undoSteps() const { return controller->document().undoDepth(); }
    // New items are appended, so right after an add this is the new one. Null on an empty board,
    // which callers check before using the note.
    BoardItemPtr last() { return scene().items.empty() ? nullptr : scene().items.back(); }

    // Puts a finished note on the board without going through the controller: no undo step is
    // recorded, the document stays clean and no editor opens. The card gets the height its text
    // needs at the default width for that font size, so opening it later should not have to refit
    // it.
    BoardItemPtr addNoteItem(const QString& text, QPointF center = {0, 0}, double fontSize = 16)
    {
        auto note = BoardItem::make(ItemKind::note);
        note->setFontSize(fontSize);
        note->setText(text);
        note->setSize(
            NoteStyle::fittedSize(text, fontSize, NoteStyle::noteScale(fontSize) * NoteStyle::defaultWidth));
        note->setCenter(center);
        scene().items.push_back(note);
        return note;
    }
    BoardItemPtr addImageItem() { return fixtures::addItem(scene(), ItemKind::image, {100, 80}, {0, 0}); }
    void select(std::initializer_list<BoardItemPtr> items) { fixtures::selectItems(scene(), items); }

    std::unique_ptr<BoardController> controller;
};

} // namespace

// Covers the whole life of a new note. The image is there so that the undo can be seen to remove
// the note and leave the rest of the board alone.
TEST_F(NotesTest, AddNoteOpensAnEmptyNoteThatOneUndoRemovesWithItsText)
{
    addImageItem();
    controller->execute(QStringLiteral("addNote"));

    const BoardItemPtr note = last();
    ASSERT_TRUE(note);
    ASSERT_EQ(note->kind(), ItemKind::note);
    EXPECT_EQ(note->name(), QStringLiteral("Note"));
    EXPECT_TRUE(note->text().isEmpty());
    // The new note replaces whatever was selected, so commands that follow act on it.
    EXPECT_EQ(scene().selection, ItemIDSet({note->id()}));
    EXPECT_TRUE(canvas().noteEditingActive());
    EXPECT_TRUE(canvas().noteFormatBarVisibleForTesting());
    EXPECT_TRUE(canvas().editingNoteIsNew());
    // Nothing is an edit of the board until the note is committed with text.
    EXPECT_FALSE(controller->document().isDirty());
    EXPECT_EQ(undoSteps(), 0u);
    // The pointer is off the canvas: the note sits in the middle of the visible board.
    EXPECT_NEAR(note->center().x(), controller->visibleBoardCenter().x(), 1e-6);
    EXPECT_NEAR(note->center().y(), controller->visibleBoardCenter().y(), 1e-6);

    // The item follows the typing at once; the commit only decides whether the change becomes a
    // step.
    canvas().typeNoteTextForTesting(QStringLiteral("hi"));
    EXPECT_EQ(note->text(), QStringLiteral("hi"));
    canvas().commitNoteEditingForTesting();
    EXPECT_FALSE(canvas().noteEditingActive());
    EXPECT_FALSE(canvas().noteFormatBarVisibleForTesting());
    EXPECT_TRUE(controller->document().isDirty());
    EXPECT_EQ(undoSteps(), 1u);

    // With the editor closed, undo goes to the board. Creating the note and writing it were
    // recorded together, so one undo takes back both.
    controller->execute(QStringLiteral("undo"));
    EXPECT_FALSE(scene().item(note->id()));
    EXPECT_EQ(scene().items.size(), 1u);
    controller->execute(QStringLiteral("redo"));
    // Redo brings the note back under its old id, so it is looked up by id and not through the
    // pointer held from before the undo.
    ASSERT_TRUE(scene().item(note->id()));
    EXPECT_EQ(scene().item(note->id())->text(), QStringLiteral("hi"));
}

// The stored font size is 16 divided by the zoom, and the width is 240 divided by the zoom. At
// zoom 2 that gives 8 and 120, which show as 16 and 240 on screen.
TEST_F(NotesTest, NewNoteLooksSixteenPointsOnScreenAtEveryZoom)
{
    struct Case
    {
        double zoom;
        double fontSize;
        double width;
    };
    for (const Case& c : {Case{1, 16, 240}, Case{2, 8, 120}, Case{0.5, 32, 480}}) {
        // Has to be set before the note is added, since the note's size is worked out from the
        // zoom at that moment.
        scene().camera.zoom = c.zoom;
        controller->execute(QStringLiteral("addNote"));
        const BoardItemPtr note = last();
        ASSERT_TRUE(note) << c.zoom;
        EXPECT_NEAR(note->fontSize(), c.fontSize, 1e-9) << c.zoom;
        EXPECT_NEAR(note->size().width(), c.width, 1e-9) << c.zoom;
        // One line of text plus the margins.
        const double scale = NoteStyle::noteScale(c.fontSize);
        // Both limits are scaled with the font, so the same check holds for the small and the
        // large note.
        EXPECT_GT(note->size().height(), 2 * NoteStyle::margin * scale) << c.zoom;
        EXPECT_LT(note->size().height(), 45 * scale) << c.zoom;
        // Some text is needed here: a new note committed blank is removed from the board.
        canvas().typeNoteTextForTesting(QStringLiteral("x"));
        canvas().commitNoteEditingForTesting();
        // The text typed at this zoom is stored at the note's own size.
        EXPECT_NEAR(note->fontSize(), c.fontSize, 1e-9) << c.zoom;
    }
}

TEST_F(NotesTest, AddNoteGoesUnderThePointerWhenItIsOverTheCanvas)
{
    const QPointF view(200, 150);
    // The pointer is given in screen coordinates, so the canvas point is mapped out first; the
    // controller has to map it back to find the place on the board.
    controller->setPointerScreenLocationForTesting(canvas().mapToGlobal(view));
    controller->execute(QStringLiteral("addNote"));
    const BoardItemPtr note = last();
    ASSERT_TRUE(note);
    // Converted after the note was added, so a camera that shifted while adding would make the
    // centres differ.
    const QPointF expected = canvas().boardPoint(view);
    EXPECT_NEAR(note->center().x(), expected.x(), 1e-6);
    EXPECT_NEAR(note->center().y(), expected.y(), 1e-6);
}

TEST_F(NotesTest, NoteRequestedOffScreenIsMovedInsideTheVisibleBoard)
{
    // The point lies far up and to the left of the canvas, so a note centred there would be out of
    // sight.
    controller->addNote(canvas().boardPoint(QPointF(-2000, -2000)));
    const BoardItemPtr note = last();
    ASSERT_TRUE(note);
    const QRectF card = canvas().viewRect(note->bounds());
    // The whole card, not just its centre, must lie at least 10 view units inside each edge of the
    // canvas.
    EXPECT_TRUE(canvas().bounds().adjusted(10, 10, -10, -10).contains(card)) << card.x() << "," << card.y();
}

TEST_F(NotesTest, NewNoteCommittedBlankLeavesNoNoteAndNoStep)
{
    // Blank means empty or nothing but whitespace: the second text has spaces, line breaks and a
    // tab.
    for (const QString& text : {QString(), QStringLiteral("   \n \n\t")}) {
        controller->execute(QStringLiteral("addNote"));
        // Taken before the commit, because afterwards the board is empty and last() returns null.
        const ItemID id = last()->id();
        canvas().typeNoteTextForTesting(text);
        canvas().commitNoteEditingForTesting();
        EXPECT_FALSE(scene().item(id));
        // The new note was selected when it was added, so removing it must also take its id out of
        // the selection.
        EXPECT_FALSE(scene().selection.contains(id));
        EXPECT_TRUE(scene().items.empty());
        EXPECT_EQ(undoSteps(), 0u);
        EXPECT_FALSE(controller->document().isDirty());
    }
}

TEST_F(NotesTest, LockedBoardRefusesNotesAndFocusModeIgnoresThem)
{
    // The command is a toggle: this call locks the board and the same command further down unlocks
    // it.
    controller->execute(QStringLiteral("lockBoard"));
    ASSERT_TRUE(controller->boardLocked());
    controller->execute(QStringLiteral("addNote"));
    EXPECT_EQ(controller->toastMessageForTesting(), QStringLiteral("Board is locked"));
    // The context menu's way of adding is refused just as the command is, so neither path can get
    // past the lock.
    controller->addNoteHere();
    EXPECT_TRUE(scene().items.empty());
    controller->execute(QStringLiteral("lockBoard"));

    addImageItem();
    controller->setMode(2);
    // Clears any message left by the steps before, so the final check sees only what the two add
    // calls show. In this mode they are dropped silently, unlike on a locked board.
    controller->toast(QString());
    controller->addNoteHere();
    controller->addNote(QPointF(0, 0));
    EXPECT_EQ(scene().items.size(), 1u);
    EXPECT_TRUE(controller->toastMessageForTesting().isEmpty());
}

TEST_F(NotesTest, AddNoteHereUsesTheContextMenuPoint)
{
    canvas().setContextBoardPoint(canvas().boardPoint(QPointF(300, 200)));
    // Takes its place from the stored context point, not from the pointer, which the fixture keeps
    // off the canvas.
    controller->addNoteHere();
    const BoardItemPtr note = last();
    ASSERT_TRUE(note);
    EXPECT_NEAR(note->center().x(), canvas().contextBoardPoint().x(), 1e-6);
    EXPECT_NEAR(note->center().y(), canvas().contextBoardPoint().y(), 1e-6);
}

// The selection as a whole must be a single note. One note together with an image is refused, even
// though it is clear which item could be edited.
TEST_F(NotesTest, EditNoteNeedsExactlyOneSelectedNote)
{
    const auto note = addNoteItem(QStringLiteral("text"));
    const auto image = addImageItem();
    select({note, image});
    controller->editSelectedNote();
    EXPECT_FALSE(canvas().noteEditingActive());

    select({note});
    controller->editSelectedNote();
    EXPECT_TRUE(canvas().noteEditingActive());
    EXPECT_EQ(canvas().editingNoteID(), note->id());
    EXPECT_FALSE(canvas().editingNoteIsNew());
    // The editor starts with the item's stored text.
    EXPECT_EQ(canvas().noteEditorTextForTesting(), QStringLiteral("text"));
}

TEST_F(NotesTest, OpeningAndClosingANoteChangesNothing)
{
    // A card deliberately taller than its text: the editor's fitting shrinks it meanwhile.
    const auto note = addNoteItem(QStringLiteral("short"), QPointF(10, 20), 24);
    note->setSize(QSizeF(300, 200));
    note->setNoteAlignment(2);
    select({note});
    controller->editSelectedNote();
    // Opening alone already changes the item's size, so the commit has to put the old size back
    // when the user changed nothing.
    EXPECT_NE(note->size(), QSizeF(300, 200));
    canvas().commitNoteEditingForTesting();

    EXPECT_EQ(note->text(), QStringLiteral("short"));
    EXPECT_EQ(note->fontSize(), 24);
    EXPECT_EQ(note->noteAlignment(), 2);
    // Compared exactly: the stored layout must return as it was, not be worked out again from the
    // text.
    EXPECT_EQ(note->size(), QSizeF(300, 200));
    EXPECT_EQ(note->center(), QPointF(10, 20));
    EXPECT_EQ(undoSteps(), 0u);
    EXPECT_FALSE(controller->document().isDirty());
}

TEST_F(NotesTest, EachKindOfEditIsOneUndoStep)
{
    struct Case
    {
        const char* name;
        std::function<void(BoardView&)> edit;
    };
    // Each case starts from the text "before" at font size 16. The last one only adds line breaks
    // at the end, which the commit strips, so the text ends up as it began and no step is due.
    const std::vector<Case> cases{
        {"text", [](BoardView& v) { v.typeNoteTextForTesting(QStringLiteral("changed")); }},
        {"alignment", [](BoardView& v) { v.applyNoteFormatForTesting(NoteFormatAction::align(2)); }},
        {"font size", [](BoardView& v) { v.applyNoteFormatForTesting(NoteFormatAction::size(32)); }},
        {"trailing newlines only",
            [](BoardView& v) { v.typeNoteTextForTesting(QStringLiteral("before\n\n")); }},
    };
    for (const Case& c : cases) {
        scene().items.clear();
        // The dirty flag would otherwise carry over from the case before and hide one that fails
        // to set it.
        controller->document().setDirty(false);
        const auto note = addNoteItem(QStringLiteral("before"));
        // The document is shared by the cases, so its undo depth keeps growing and is compared
        // with the value at the start of each case.
        const size_t steps = undoSteps();
        select({note});
        controller->editSelectedNote();
        c.edit(canvas());
        canvas().commitNoteEditingForTesting();
        // Made a std::string so that the contents are compared; two char pointers would be
        // compared by address.
        const bool expectStep = std::string(c.name) != "trailing newlines only";
        EXPECT_EQ(undoSteps(), steps + (expectStep ? 1 : 0)) << c.name;
        EXPECT_EQ(controller->document().isDirty(), expectStep) << c.name;
        EXPECT_FALSE(note->text().endsWith(QLatin1Char('\n'))) << c.name;
    }
}

TEST_F(NotesTest, FormatActionOpensTheSelectedNoteButNotOnALockedBoard)
{
    const auto a = addNoteItem(QStringLiteral("a"));
    const auto b = addNoteItem(QStringLiteral("b"));
    select({a, b});
    controller->execute(QStringLiteral("lockBoard"));
    canvas().applyNoteFormatForTesting(NoteFormatAction::size(48));
    EXPECT_FALSE(canvas().noteEditingActive());
    EXPECT_EQ(a->fontSize(), 16);
    EXPECT_EQ(b->fontSize(), 16);
    controller->execute(QStringLiteral("lockBoard"));

    // Selected again because locking the board clears the selection.
    select({a, b});
    canvas().applyNoteFormatForTesting(NoteFormatAction::size(48));
    ASSERT_TRUE(canvas().noteEditingActive());
    // With two notes selected one of them is opened. The test does not fix which, but asks the
    // canvas and then expects the other to keep its size of 16.
    const BoardItemPtr opened = scene().item(*canvas().editingNoteID());
    EXPECT_EQ(opened->fontSize(), 48);
    EXPECT_EQ((opened == a ? b : a)->fontSize(), 16);
    canvas().commitNoteEditingForTesting();
    // Opening the note and setting its size count as one step together.
    EXPECT_EQ(undoSteps(), 1u);
}

TEST_F(NotesTest, FontSizesAreKeptWithinFourAndEightHundred)
{
    const auto note = addNoteItem(QStringLiteral("size"));
    select({note});
    // The first pass opens the selected note; later passes format the note that is already open.
    // Asking for 2 stores 4, asking for 5000 stores 800, and 24 lies within the range and is kept.
    for (const auto& [asked, stored] : {std::pair{2.0, 4.0}, {5000.0, 800.0}, {24.0, 24.0}}) {
        canvas().applyNoteFormatForTesting(NoteFormatAction::size(asked));
        EXPECT_EQ(note->fontSize(), stored) << asked;
        // The editor shows the whole note at the new size.
        EXPECT_NEAR(NoteStyle::fontSize(canvas().noteEditor()->editorFont()),
            stored * canvas().noteEditor()->zoom(), 1e-6)
            << asked;
    }
}

TEST_F(NotesTest, EditorTakesTheTextCommandsAndCommitsForOthers)
{
    // With no note open there is no editor to take the command, so the result is false and the
    // caller can handle it elsewhere.
    EXPECT_FALSE(canvas().performNoteEditorCommand(QStringLiteral("copy")));
    const auto note = addNoteItem(QStringLiteral("abc"));
    // Not selected; it is on the board to show that "delete" and "selectAll" stay inside the
    // editor.
    const auto image = addImageItem();
    select({note});
    controller->editSelectedNote();

    // Begin selects the whole text; "delete" removes it, "undo" brings it back.
    controller->execute(QStringLiteral("delete"));
    EXPECT_EQ(canvas().noteEditorTextForTesting(), QString());
    EXPECT_TRUE(scene().item(image->id()));
    controller->execute(QStringLiteral("undo"));
    EXPECT_EQ(canvas().noteEditorTextForTesting(), QStringLiteral("abc"));
    controller->execute(QStringLiteral("selectAll"));
    EXPECT_TRUE(canvas().noteEditorHasSelection());
    // On the board "selectAll" would have taken in the image too; the selection still holding just
    // the note shows that the text was selected instead.
    EXPECT_EQ(scene().selection, ItemIDSet({note->id()}));
    EXPECT_EQ(undoSteps(), 0u);

    // Not a text command, so the editor declines it. Sent through execute, the same command ends
    // the note's editing first.
    EXPECT_FALSE(canvas().performNoteEditorCommand(QStringLiteral("flipH")));
    controller->execute(QStringLiteral("flipH"));
    EXPECT_FALSE(canvas().noteEditingActive());
}

TEST_F(NotesTest, CommitKeysEndTheEditOnTheNextTurnAndReturnTypesALine)
{
    const auto note = addNoteItem(QStringLiteral("line"));
    select({note});
    controller->editSelectedNote();
    NoteTextView* text = canvas().noteEditor()->textView();

    // Opening a note selects its whole text, so without moving the cursor to the end the Return
    // would replace "line" instead of adding to it.
    QTextCursor end = text->textCursor();
    end.movePosition(QTextCursor::End);
    text->setTextCursor(end);
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, QStringLiteral("two"));
    EXPECT_EQ(canvas().noteEditorTextForTesting(), QStringLiteral("line\ntwo"));
    EXPECT_TRUE(canvas().noteEditingActive());

    const struct
    {
        // Escape and Ctrl with either Enter key commit. A keypad key press carries the keypad
        // modifier as well, so that combination has to be matched too.
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } commits[] = {{Qt::Key_Escape, Qt::NoModifier}, {Qt::Key_Return, Qt::ControlModifier},
        {Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier}};
    for (const auto& commit : commits) {
        // The commit in the pass before closed the editor, so each pass opens the note again and
        // asks for its text view anew.
        select({note});
        controller->editSelectedNote();
        QTest::keyClick(canvas().noteEditor()->textView(), commit.key, commit.modifiers);
        // The key finishes before the editor is taken down.
        EXPECT_TRUE(canvas().noteEditingActive());
        // The commit waits in the event queue; running the queue once carries it out.
        QCoreApplication::processEvents();
        EXPECT_FALSE(canvas().noteEditingActive()) << int(commit.key);
        // Escape commits as well: it keeps the text and does not throw the edit away.
        EXPECT_EQ(note->text(), QStringLiteral("line\ntwo"));
    }
}

TEST_F(NotesTest, TypingGrowsTheCardDownwardAlongItsOwnAxis)
{
    for (const double degrees : {0.0, 90.0}) {
        scene().items.clear();
        const auto note = addNoteItem(QStringLiteral("one"), QPointF(50, 60));
        // The item keeps its rotation in radians.
        note->setCardRotation(degrees * M_PI / 180);
        select({note});
        controller->editSelectedNote();
        // Read after the editor is open, because opening can refit the card and that change must
        // not count as growth.
        const QSizeF before = note->size();
        const QPointF center = note->center();
        canvas().typeNoteTextForTesting(QStringLiteral("one\ntwo"));
        EXPECT_NEAR(note->size().width(), before.width(), 1e-9) << degrees;
        const double grown = note->size().height() - before.height();
        EXPECT_GT(grown, 10) << degrees;
        // The card's top edge stays: its centre moves half the growth down the card's own y axis.
        const double theta = note->cardRotation();
        // For a growth of 20 from (50, 60): at 0 degrees the centre goes to (50, 70), and at 90
        // degrees, where the sine is 1 and the cosine 0, to (40, 60).
        EXPECT_NEAR(note->center().x(), center.x() - std::sin(theta) * grown / 2, 1e-6) << degrees;
        EXPECT_NEAR(note->center().y(), center.y() + std::cos(theta) * grown / 2, 1e-6) << degrees;
        // Ends the edit before the next pass clears the board, so the editor is not left open on a
        // note that is gone.
        canvas().commitNoteEditingForTesting();
    }
}

TEST_F(NotesTest, MovingTheEditedNoteIsKeptByTheCommit)
{
    const auto note = addNoteItem(QStringLiteral("move me"), QPointF(0, 0));
    select({note});
    controller->editSelectedNote();
    // What a drag of the band does: the note moves and its layout counts as the user's.
    note->setCenter(QPointF(40, 30));
    // The text is unchanged, so the move alone must make this a step. An edit with no change puts
    // the card's earlier layout back, and this flag marks the layout as one to keep.
    canvas().setEditingNoteLayoutUserChanged(true);
    canvas().commitNoteEditingForTesting();
    EXPECT_EQ(note->center(), QPointF(40, 30));
    EXPECT_TRUE(controller->document().isDirty());
    EXPECT_EQ(undoSteps(), 1u);
}

TEST_F(NotesTest, ContextMenuItemsRunTheNoteActions)
{
    const auto note = addNoteItem(QStringLiteral("menu"));
    select({note});
    // Asked for after the selection is made, since "Edit Note" applies to the selected note.
    const MenuPtr menu = controller->boardContextMenu();
    const auto edit = menu->itemWithTitle(QStringLiteral("Edit Note"));
    ASSERT_TRUE(edit);
    EXPECT_TRUE(edit->isEnabled());
    edit->trigger();
    EXPECT_TRUE(canvas().noteEditingActive());
    canvas().commitNoteEditingForTesting();

    // Set before the action is triggered, because the new note is placed at this point.
    canvas().setContextBoardPoint(QPointF(5, 5));
    const auto add = controller->boardContextMenu()->itemWithTitle(QStringLiteral("Add Note Here"));
    ASSERT_TRUE(add);
    add->trigger();
    // The new note is on the board while it is still being written, so it counts before any
    // commit.
    EXPECT_EQ(scene().items.size(), 2u);
    EXPECT_TRUE(canvas().editingNoteIsNew());
}

TEST_F(NotesTest, UndoInTheEditorTakesBackOnlyTheLastEdit)
{
    controller->execute(QStringLiteral("addNote"));
    NoteTextView* text = canvas().noteEditor()->textView();
    QTest::keyClicks(text, QStringLiteral("a"));
    // In the editor Tab types a tab character; it does not move the focus away.
    QTest::keyClick(text, Qt::Key_Tab);
    QTest::keyClicks(text, QStringLiteral("b"));
    controller->execute(QStringLiteral("selectAll"));
    controller->execute(QStringLiteral("copy"));
    // Drops the selection left by "selectAll". Without it the first paste would replace the text,
    // and two pastes would give only two copies of "a\tb" instead of three.
    QTest::keyClick(text, Qt::Key_End);
    controller->execute(QStringLiteral("paste"));
    controller->execute(QStringLiteral("paste"));
    EXPECT_EQ(canvas().noteEditorTextForTesting(), QStringLiteral("a\tba\tba\tb"));
    // Each paste is its own step in the editor's history, so undo takes off one copy and leaves
    // the typed text and the first paste.
    controller->execute(QStringLiteral("undo"));
    EXPECT_EQ(canvas().noteEditorTextForTesting(), QStringLiteral("a\tba\tb"));
    controller->execute(QStringLiteral("redo"));
    EXPECT_EQ(canvas().noteEditorTextForTesting(), QStringLiteral("a\tba\tba\tb"));
    EXPECT_TRUE(canvas().noteEditingActive());
    // The editor's history is separate from the board's, which has nothing to undo yet.
    EXPECT_EQ(undoSteps(), 0u);
}

TEST_F(NotesTest, MovingANoteDuringItsEditKeepsTheWholeEditOneStep)
{
    // What a press on the band or a side handle does while the note is open: its own group
    // around a change of the note's geometry.
    auto dragDuringEdit = [this](const BoardItemPtr& note, QPointF by) {
        // This group opens and closes inside the note's edit, and must not leave a step of its
        // own.
        controller->beginEdit();
        note->setCenter(note->center() + by);
        canvas().setEditingNoteLayoutUserChanged(true);
        controller->endEdit(true);
    };

    const auto note = addNoteItem(QStringLiteral("A"), QPointF(0, 0));
    select({note});
    controller->editSelectedNote();
    canvas().typeNoteTextForTesting(QStringLiteral("B"));
    dragDuringEdit(note, QPointF(50, 0));
    canvas().typeNoteTextForTesting(QStringLiteral("C"));
    dragDuringEdit(note, QPointF(0, 40));
    canvas().commitNoteEditingForTesting();
    // Two texts and two drags, each drag with its own group, still come out as a single step.
    EXPECT_EQ(undoSteps(), 1u);
    // Undo puts fresh copies of the items on the board.
    controller->execute(QStringLiteral("undo"));
    ASSERT_TRUE(scene().item(note->id()));
    EXPECT_EQ(scene().item(note->id())->text(), QStringLiteral("A"));
    EXPECT_EQ(scene().item(note->id())->center(), QPointF(0, 0));
    controller->execute(QStringLiteral("redo"));
    ASSERT_TRUE(scene().item(note->id()));
    EXPECT_EQ(scene().item(note->id())->text(), QStringLiteral("C"));
    // "C" needs as many lines as "A", so the card does not grow and only the drags move the
    // centre: (0, 0) plus (50, 0) plus (0, 40).
    EXPECT_EQ(scene().item(note->id())->center(), QPointF(50, 40));

    // A new note moved while it is first written goes away again with one undo.
    controller->execute(QStringLiteral("addNote"));
    // Kept by id, since after the undo the note can only be looked for and not reached through
    // last().
    const ItemID added = last()->id();
    canvas().typeNoteTextForTesting(QStringLiteral("new"));
    dragDuringEdit(last(), QPointF(10, 10));
    canvas().commitNoteEditingForTesting();
    controller->execute(QStringLiteral("undo"));
    EXPECT_FALSE(scene().item(added));

    // Left empty after a move, it leaves nothing behind either.
    const size_t steps = undoSteps();
    controller->execute(QStringLiteral("addNote"));
    // The move marks the layout as changed by the user, but a blank new note is removed all the
    // same.
    dragDuringEdit(last(), QPointF(10, 10));
    canvas().commitNoteEditingForTesting();
    EXPECT_EQ(undoSteps(), steps);
    // Only the first note is left on the board.
    EXPECT_EQ(scene().items.size(), 1u);
}
