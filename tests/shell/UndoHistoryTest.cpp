/*
 * Checks the undo history against a small board that records and applies steps. The history keeps
 * its entries on two stacks and hands one to a callback on undo or redo; the callback returns the
 * inverse, which serves the opposite direction. A caller therefore records the state before a
 * change and then makes the change. The tests cover the size limit, the loss of redo after a new
 * step, and the restoring of items and grid orders.
 */
#include "shell/UndoHistory.h"

#include <gtest/gtest.h>

using namespace mosaro;

namespace {

// A board whose state is its camera's x, plus a grid order, with the controller's way of
// applying steps: take the inverse first, then restore.
struct Board
{
    Scene scene;
    HistoryEntry::GridOrder gridOrder;
    UndoHistory history;

    double state() const { return scene.camera.center.x(); }
    void edit(double x)
    {
        // Recorded before the change, so the entry holds the state to return to. Recorded
        // afterwards, undo would restore the value already there.
        history.record(HistoryEntry::scene(SceneSnapshot(scene)));
        scene.camera.center.setX(x);
    }
    HistoryEntry apply(const HistoryEntry& entry)
    {
        if (entry.isGridOrder()) {
            auto inverse = HistoryEntry::gridOrder(gridOrder);
            gridOrder = entry.order();
            return inverse;
        }
        auto inverse = HistoryEntry::scene(SceneSnapshot(scene));
        entry.snapshot().apply(scene);
        return inverse;
    }
    bool undo()
    {
        return history.undo([this](const HistoryEntry& e) { return apply(e); });
    }
    bool redo()
    {
        return history.redo([this](const HistoryEntry& e) { return apply(e); });
    }
};

} // namespace

TEST(UndoHistory, KeepsTheNewestSixtySteps)
{
    Board board;
    // The 61 edits record one state more than the limit of 60, so the initial one falls off. Sixty
    // undos then lead from 61 back to 1.
    for (int step = 1; step <= 61; ++step)
        board.edit(step);
    EXPECT_EQ(board.history.undoStack().size(), size_t(UndoHistory::historyLimit));

    for (int i = 0; i < 60; ++i)
        EXPECT_TRUE(board.undo());
    // The step before the first edit was dropped, so the oldest reachable state is after it.
    EXPECT_EQ(board.state(), 1);
    EXPECT_FALSE(board.undo());
    EXPECT_EQ(board.state(), 1);
    EXPECT_EQ(board.history.redoStack().size(), size_t(60));

    for (int i = 0; i < 60; ++i)
        EXPECT_TRUE(board.redo());
    EXPECT_EQ(board.state(), 61);
    EXPECT_FALSE(board.redo());
}

TEST(UndoHistory, NewStepAfterUndoEmptiesRedo)
{
    Board board;
    board.edit(1);
    board.edit(2);
    ASSERT_TRUE(board.undo());
    EXPECT_TRUE(board.history.canRedo());

    // The undo went from 2 to 1 and this edit goes from 1 to 5, so the way forward to 2 is gone.
    board.edit(5);
    EXPECT_FALSE(board.history.canRedo());
    EXPECT_FALSE(board.redo());
    EXPECT_EQ(board.state(), 5);

    // A grid reorder is a step like any other.
    ASSERT_TRUE(board.undo());
    board.history.record(HistoryEntry::gridOrder({}));
    EXPECT_FALSE(board.history.canRedo());
}

TEST(UndoHistory, UndoRedoRestoresContentWithFreshObjects)
{
    Board board;
    auto item = BoardItem::make(ItemKind::image);
    board.scene.items.push_back(item);
    board.history.record(HistoryEntry::scene(SceneSnapshot(board.scene)));
    board.scene.items.clear();

    ASSERT_TRUE(board.undo());
    ASSERT_EQ(board.scene.items.size(), size_t(1));
    EXPECT_EQ(board.scene.items[0]->id(), item->id());
    // Same id, different object: a pointer kept from before the undo no longer refers to the item
    // on the board.
    EXPECT_NE(board.scene.items[0], item);

    ASSERT_TRUE(board.redo());
    EXPECT_TRUE(board.scene.items.empty());
    // Uses the entry that the redo created, so the id has to survive a second round of snapshot
    // and restore.
    ASSERT_TRUE(board.undo());
    EXPECT_EQ(board.scene.items[0]->id(), item->id());
}

TEST(UndoHistory, GridOrderStepsSwapOrders)
{
    Board board;
    const ItemID a = QUuid::createUuid(), b = QUuid::createUuid();
    board.gridOrder = {a, b};
    // Undo keeps {b, a} as the inverse before putting back {a, b}; redo swaps them again.
    board.history.record(HistoryEntry::gridOrder(board.gridOrder));
    board.gridOrder = {b, a};

    ASSERT_TRUE(board.undo());
    EXPECT_EQ(board.gridOrder, (HistoryEntry::GridOrder{a, b}));
    ASSERT_TRUE(board.redo());
    EXPECT_EQ(board.gridOrder, (HistoryEntry::GridOrder{b, a}));
}
