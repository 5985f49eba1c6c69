/*
 * Checks a board document's history, unsaved mark and file state. Each entry in a table of edits
 * runs on a fresh board, then is undone and redone while the visible state is compared with copies
 * taken before and after. The document reports to a listener, which counts the notices and puts
 * restored navigation back into the document. A second test follows one document through saving
 * during further edits and through being replaced by an opened scene.
 */
#include "document/BoardDocument.h"

#include <functional>
#include <gtest/gtest.h>
#include <tuple>

using namespace mosaro;

namespace {

// Stands for the board window: counts what the document tells it and, as the Focus view does,
// takes up the navigation or grid order a restored step held.
struct Window : BoardDocumentListener
{
    BoardDocument* document = nullptr;
    int changes = 0;
    int fileStates = 0;

    void documentDidChange() override { ++changes; }
    void documentFileStateDidChange() override { ++fileStates; }
    // Undo and redo only hand the navigation over; without this copy, state() would still show the
    // old one and the comparisons would fail.
    void documentDidRestore(const FocusNavigation& focus) override { document->navigation() = focus; }
    void documentDidRestoreGridOrder(const std::vector<ItemID>& order) override
    {
        document->navigation().gridOrder = order;
    }
};

struct Board
{
    // Declared before the document, which is constructed with it as listener and so must also be
    // destroyed first.
    Window window;
    BoardDocument document{window};
    BoardItemPtr a = BoardItem::make(ItemKind::image);
    BoardItemPtr b = BoardItem::make(ItemKind::image);
    BoardItemPtr note = BoardItem::make(ItemKind::note);

    Board()
    {
        window.document = &document;
        note->setText(QStringLiteral("first"));
        Scene& scene = document.scene();
        for (const BoardItemPtr& item : {a, b, note})
            scene.items.push_back(item);
        scene.selection = {a->id()};
        document.navigation() = FocusNavigation{a->id(), {a->id(), b->id()}, {a->id()}, a->id(), true};
    }

    // What a person sees of the board: each item with its place and text, the selection, and where
    // the Focus view stands.
    using State = std::tuple<std::vector<std::tuple<ItemID, QPointF, QString>>, ItemIDSet, FocusNavigation>;
    // Items are recorded by id and values, not by pointer, because undo may put a different object
    // with the same id into the scene.
    State state() const
    {
        std::vector<std::tuple<ItemID, QPointF, QString>> items;
        for (const BoardItemPtr& item : document.scene().items)
            items.emplace_back(item->id(), item->center(), item->text());
        return {items, document.scene().selection, document.navigation()};
    }
};

struct EditCase
{
    const char* name;
    std::function<void(Board&)> edit;
    // The undo steps the edit must leave, 0 or 1. It is separate from marksUnsaved because a grid
    // reorder can be undone yet does not mark the board unsaved.
    size_t steps;
    bool marksUnsaved;
};

const EditCase editCases[] = {
    {"move", [](Board& board) { board.document.edit([&] {
                                    board.a->setCenter({40, 0});
                                }); }, 1, true},
    {"delete, the Focus view moving on to the next image",
        [](Board& board) {
            Scene& scene = board.document.scene();
            const ItemID gone = board.a->id();
            board.document.edit([&] {
                scene.items.eraseIf([&](const BoardItemPtr& item) { return item->id() == gone; });
                // The id leaves the selection in the same edit, so one undo brings back both the
                // item and its selection.
                scene.selection.remove(gone);
            });
            // The navigation changes after the edit has closed, yet undo must bring back the
            // earlier one and redo this one. The step therefore has to hold the navigation from
            // before the edit, and undo has to keep the current one for redo.
            FocusNavigation& focus = board.document.navigation();
            focus.currentID = board.b->id();
            focus.gridOrder = {board.b->id()};
            focus.gridSelection.clear();
            focus.gridSelectionAnchor.reset();
        },
        1, true},
    {"grid reorder",
        [](Board& board) {
            FocusNavigation& focus = board.document.navigation();
            // The old order is recorded before the new one is assigned; the other way round, undo
            // would restore the order just set.
            board.document.recordGridReorder(focus.gridOrder);
            focus.gridOrder = {board.b->id(), board.a->id()};
        },
        1, false},
    {"note commit",
        [](Board& board) {
            // The long form of edit(): open, change, close, then report. Together these calls must
            // give one step and one notice, as edit() does.
            board.document.beginEdit();
            board.note->setText(QStringLiteral("second"));
            board.note->setCenter({0, 80});
            board.document.endEdit(true);
            board.document.contentDidChange();
        },
        1, true},
    {"a gesture that changed nothing",
        [](Board& board) {
            board.document.beginEdit();
            // Passing false discards the opened step, so the undo depth stays 0.
            board.document.endEdit(false);
        },
        0, false},
    {"an edit that reports it changed nothing",
        [](Board& board) { board.document.edit([] { return false; }); }, 0, false},
};

} // namespace

TEST(BoardDocument, EachEditIsOneStepThatUndoAndRedoTakeBackAndForth)
{
    for (const EditCase& c : editCases) {
        SCOPED_TRACE(c.name);
        Board board;
        BoardDocument& document = board.document;
        const Board::State before = board.state();

        c.edit(board);
        const Board::State after = board.state();
        EXPECT_EQ(document.undoDepth(), c.steps);
        EXPECT_EQ(document.isDirty(), c.marksUnsaved);
        EXPECT_EQ(board.window.changes, c.marksUnsaved ? 1 : 0) << "an edit is told once";
        EXPECT_EQ(document.editCount(), c.marksUnsaved ? 1u : 0u);

        // The mark is cleared so that the next check sees only what undo itself sets.
        document.setDirty(false);
        EXPECT_EQ(document.undo(), c.steps > 0);
        // With no step to take back, undo returns false and leaves the board as it was.
        EXPECT_EQ(board.state(), c.steps > 0 ? before : after);
        EXPECT_EQ(document.isDirty(), c.steps > 0 && c.marksUnsaved) << "undoing an edit edits the board";
        EXPECT_EQ(document.redoDepth(), c.steps);

        document.setDirty(false);
        EXPECT_EQ(document.redo(), c.steps > 0);
        EXPECT_EQ(board.state(), after);
        EXPECT_EQ(document.isDirty(), c.steps > 0 && c.marksUnsaved);
        EXPECT_EQ(document.undoDepth(), c.steps);
        EXPECT_EQ(document.redoDepth(), 0u);
    }
}

// A save clears the unsaved mark only when the board was not edited while it was written; an
// opened document brings a new scene with no history and no mark, and the Focus view's current
// image is saved with the board.
TEST(BoardDocument, SavingAndOpeningKeepTheFileAndTheMarkTrue)
{
    Board board;
    BoardDocument& document = board.document;
    document.edit([&] { board.b->setCenter({5, 5}); });

    const DocumentToSave written = document.toSave(2);
    EXPECT_EQ(written.document.viewMode, 2);
    EXPECT_EQ(written.document.focusCurrentID, board.a->id());
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/boards/Study.mosaro"));

    // The count is 1 here and becomes 2 with the next edit. Saving with 1 therefore leaves the
    // mark set, and saving with the current count clears it.
    const quint64 editsWritten = document.editCount();
    document.edit([&] { board.b->setCenter({6, 6}); });
    document.didSave(file, editsWritten);
    EXPECT_EQ(document.fileURL(), file);
    EXPECT_TRUE(document.isDirty()) << "the second move is not in the file";
    document.didSave(file, document.editCount());
    EXPECT_FALSE(document.isDirty());

    // Holding the old scene keeps its address in use, so the later comparison cannot be confused
    // by a new scene placed at the same address.
    const std::shared_ptr<Scene> previous = document.sharedScene();
    // Left open on purpose: replacing the scene must also close an edit in progress.
    document.beginEdit();
    Scene opened;
    opened.items.push_back(BoardItem::make(ItemKind::note));
    const QUrl other = QUrl::fromLocalFile(QStringLiteral("/boards/Other.mosaro"));
    // Taken just before the replacement, since the saves above may have sent notices of their own.
    const int told = board.window.fileStates;
    document.replaceScene(std::move(opened), other);
    EXPECT_NE(document.sharedScene(), previous);
    EXPECT_EQ(document.scene().items.size(), 1u);
    EXPECT_EQ(document.fileURL(), other);
    EXPECT_FALSE(document.isDirty());
    EXPECT_FALSE(document.canUndo());
    EXPECT_FALSE(document.editIsOpen());
    EXPECT_EQ(board.window.fileStates, told + 1);
}
