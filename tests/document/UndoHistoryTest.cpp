#include "document/UndoHistory.h"
#include "support/BoardFixtures.h"

#include <gtest/gtest.h>
#include <random>
#include <set>

using namespace mosaro;

namespace {

// A board whose state is its camera's x, plus a grid order, with the document's way of
// applying steps: the step is exchanged with the board, which gives its inverse.
struct Board
{
    Scene scene;
    HistoryEntry::GridOrder gridOrder;
    UndoHistory history;

    double state() const { return scene.camera.center.x(); }
    void edit(double x)
    {
        history.record(HistoryEntry::scene(SceneSnapshot(scene)));
        scene.camera.center.setX(x);
    }
    HistoryEntry apply(HistoryEntry&& entry)
    {
        if (entry.isGridOrder()) {
            auto inverse = HistoryEntry::gridOrder(gridOrder);
            gridOrder = entry.order();
            return inverse;
        }
        return HistoryEntry::scene(entry.snapshot().exchange(scene));
    }
    bool undo()
    {
        return history.undo([this](HistoryEntry&& e) { return apply(std::move(e)); });
    }
    bool redo()
    {
        return history.redo([this](HistoryEntry&& e) { return apply(std::move(e)); });
    }
};

} // namespace

TEST(UndoHistory, KeepsTheNewestSixtySteps)
{
    Board board;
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
    EXPECT_NE(board.scene.items[0], item);

    ASSERT_TRUE(board.redo());
    EXPECT_TRUE(board.scene.items.empty());
    ASSERT_TRUE(board.undo());
    EXPECT_EQ(board.scene.items[0]->id(), item->id());
}

TEST(UndoHistory, GridOrderStepsSwapOrders)
{
    Board board;
    const ItemID a = QUuid::createUuid(), b = QUuid::createUuid();
    board.gridOrder = {a, b};
    board.history.record(HistoryEntry::gridOrder(board.gridOrder));
    board.gridOrder = {b, a};

    ASSERT_TRUE(board.undo());
    EXPECT_EQ(board.gridOrder, (HistoryEntry::GridOrder{a, b}));
    ASSERT_TRUE(board.redo());
    EXPECT_EQ(board.gridOrder, (HistoryEntry::GridOrder{b, a}));
}

namespace {

// What undo must bring back of a board: every stored field of every item in stacking order, the
// selection and the camera.
struct BoardState
{
    std::vector<decltype(fixtures::storedFields(std::declval<const BoardItem&>()))> items;
    ItemIDSet selection;
    Camera camera;
    bool operator==(const BoardState&) const = default;

    explicit BoardState(const Scene& scene)
        : selection(scene.selection)
        , camera(scene.camera)
    {
        for (const auto& item : scene.items)
            items.push_back(fixtures::storedFields(*item));
    }
};

// No item object is both on the board and in a step, where an edit of the board would change it;
// and the board finds each of its items by id.
bool boardAndHistoryApart(const Scene& scene, const UndoHistory& history)
{
    std::set<const BoardItem*> live;
    for (const auto& item : scene.items) {
        live.insert(item.get());
        if (scene.items.find(item->id()) != item)
            return false;
    }
    for (const auto* list : {&history.undoStack(), &history.redoStack()})
        for (const HistoryEntry& entry : *list)
            for (const auto& item : entry.snapshot().items)
                if (live.count(item.get()))
                    return false;
    return true;
}

} // namespace

// Undo and redo hand items between the board and the history instead of copying them. Random
// edits, undos and redos, with an item now and then held outside the board (as a view holds one)
// and written after it left the board: every undo and redo brings back exactly the state the
// step was taken in, beyond the history's limit too.
TEST(UndoHistory, ExchangedStepsRestoreEveryStateTheyWereTakenIn)
{
    Scene scene;
    UndoHistory history;
    std::vector<BoardState> undoStates;
    std::vector<BoardState> redoStates;
    std::mt19937 random(37);
    const auto pick = [&](size_t count) { return size_t(random() % count); };
    BoardItemPtr held;
    for (int i = 0; i < 4; ++i)
        scene.items.push_back(BoardItem::make(ItemKind::note));

    const auto record = [&] {
        history.record(HistoryEntry::scene(SceneSnapshot(scene)));
        undoStates.emplace_back(scene);
        if (undoStates.size() > size_t(UndoHistory::historyLimit))
            undoStates.erase(undoStates.begin());
        redoStates.clear();
    };
    const auto apply
        = [&](HistoryEntry&& entry) { return HistoryEntry::scene(entry.snapshot().exchange(scene)); };
    const auto step = [&](bool undo) {
        auto& from = undo ? undoStates : redoStates;
        auto& to = undo ? redoStates : undoStates;
        const BoardState before(scene);
        ASSERT_EQ(undo ? history.undo(apply) : history.redo(apply), !from.empty());
        if (from.empty())
            return;
        EXPECT_EQ(BoardState(scene), from.back());
        from.pop_back();
        to.push_back(before);
    };

    for (int n = 0; n < 3000; ++n) {
        const bool empty = scene.items.empty();
        switch (pick(10)) {
        case 0:
            if (!empty) {
                record();
                fixtures::writeEveryField(*scene.items[pick(scene.items.size())], n);
            }
            break;
        case 1:
            if (!empty) {
                record();
                const BoardItemPtr& item = scene.items[pick(scene.items.size())];
                item->setCenter(item->center() + QPointF(1, 0));
                scene.selection = {item->id()};
                scene.camera.center += QPointF(0, 1);
            }
            break;
        case 2:
            record();
            scene.items.push_back(BoardItem::make(ItemKind::image));
            break;
        case 3:
            if (!empty) {
                record();
                scene.items.erase(scene.items.begin() + std::ptrdiff_t(pick(scene.items.size())));
            }
            break;
        case 4:
            if (scene.items.size() > 1) {
                // To the top of the stacking order.
                record();
                const auto at = scene.items.begin() + std::ptrdiff_t(pick(scene.items.size()));
                const BoardItemPtr item = *at;
                scene.items.erase(at);
                scene.items.push_back(item);
            }
            break;
        case 5:
        case 6:
            step(true);
            break;
        case 7:
            step(false);
            break;
        case 8:
            held = empty ? nullptr : scene.items[pick(scene.items.size())];
            break;
        case 9:
            // Only once it has left the board: a write to a board item is an edit, recorded first.
            if (held && scene.items.find(held->id()) != held)
                held->setCenter(held->center() + QPointF(100, 100));
            break;
        }
        if (HasFailure() || !boardAndHistoryApart(scene, history))
            FAIL() << "after operation " << n;
    }
    EXPECT_GT(undoStates.size() + redoStates.size(), size_t(10));
}
