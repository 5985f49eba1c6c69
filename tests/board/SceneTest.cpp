/*
 * Checks how a scene answers questions about its stack of items while that stack is edited. The
 * stack is one list with the lowest item first, and hit tests, lookups by id, selection queries
 * and bounds are answered from it. The selection is a separate set of ids, so it can name items
 * that have left the stack. The last test leaves scenes aside and checks the conversion of raw
 * strings to enum values and a few colour defaults.
 */
#include "board/Scene.h"
#include "platform/Image.h"
#include "support/BoardFixtures.h"

#include <gtest/gtest.h>
#include <numbers>
#include <tuple>

using namespace mosaro;
using namespace mosaro::fixtures;

TEST(Scene, NewSceneDefaults)
{
    Scene scene;
    EXPECT_TRUE(scene.items.empty());
    EXPECT_TRUE(scene.selection.isEmpty());
    EXPECT_EQ(scene.camera, Camera());
    EXPECT_EQ(scene.background, RGBA(0.11, 0.11, 0.12, 1));
    EXPECT_EQ(scene.grid, (GridOptions{true, GridStyle::lines, false, 100, 1}));
    EXPECT_FALSE(scene.boardFlipped);
    EXPECT_EQ(scene.flipCenterX, 0);
}

TEST(Scene, BringToFrontKeepsBothGroupsInOrder)
{
    struct Case
    {
        const char* moved;
        const char* expected;
    };
    // The moved group goes above the rest, and each group keeps its stacking order. "DA" gives
    // "BCAD", not "BCDA", because the ids form a set and the order they are named in carries no
    // meaning.
    const Case cases[] = {{"BD", "ACBD"}, {"AC", "BDAC"}, {"D", "ABCD"}, {"", "ABCD"}, {"DA", "BCAD"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moved);
        Scene scene = sceneWithNamedItems({"A", "B", "C", "D"});
        ItemIDSet ids = idsOf(scene, c.moved);
        ids.insert(QUuid::createUuid()); // ids without an item are ignored
        scene.bringToFront(ids);
        EXPECT_EQ(order(scene), c.expected);
    }
}

TEST(Scene, HitTestTakesTopmostAndRespectsTurnedOutline)
{
    Scene scene = sceneWithNamedItems({"A", "B"});
    scene.items[0]->setCenter({0, 0});
    // B now reaches from x = -10 to 90 and A from -50 to 50, so both cover (30, 0) and only the
    // stacking order decides the hit.
    scene.items[1]->setCenter({40, 0});
    EXPECT_EQ(scene.hitTest({30, 0})->name(), "B");
    scene.bringToFront(idsOf(scene, "A"));
    EXPECT_EQ(scene.hitTest({30, 0})->name(), "A");
    EXPECT_EQ(scene.hitTest({-50, -50})->name(), "A"); // corner, edge included
    EXPECT_EQ(scene.hitTest({500, 0}), nullptr);

    // Bringing A to the front made it the last item, so index 1 is A here. Turned by 45 degrees,
    // its bounds reach 50 * sqrt(2), about 70.7, from the centre, while its outline holds only
    // points with |x| + |y| up to 70.7; (-65, -65) adds up to 130.
    scene.items[1]->setCardRotation(std::numbers::pi / 4);
    // Inside A's bounds, outside its turned outline, and B does not reach there.
    EXPECT_TRUE(scene.items[1]->bounds().contains(QPointF(-65, -65)));
    EXPECT_EQ(scene.hitTest({-65, -65}), nullptr);
}

TEST(Scene, SelectionLookupsSkipMissingItems)
{
    Scene scene = sceneWithNamedItems({"A", "B", "C"});
    scene.selection = idsOf(scene, "CA");
    auto sel = scene.sortedSelection();
    ASSERT_EQ(sel.size(), 2u);
    EXPECT_EQ(sel[0]->name(), "A");
    EXPECT_EQ(sel[1]->name(), "C");
    // Two items are selected, and a single selected item is reported only when there is exactly
    // one.
    EXPECT_EQ(scene.selectedItem(), nullptr);

    // Held by value, since the item's place in the stack is erased below while the selection goes
    // on naming this id.
    const ItemID goneID = scene.items[1]->id();
    scene.selection = {goneID};
    EXPECT_EQ(scene.selectedItem()->name(), "B");
    scene.items.erase(scene.items.begin() + 1);
    EXPECT_EQ(scene.selectedItem(), nullptr);
    EXPECT_TRUE(scene.sortedSelection().empty());
    EXPECT_FALSE(scene.selectionBounds().has_value());
}

TEST(Scene, DuplicateIdsResolveToTheLowerItem)
{
    Scene scene = sceneWithNamedItems({"A", "B"});
    // A copy keeps the id of its source, which is how two items come to share one; renaming it
    // tells them apart.
    scene.items.push_back(scene.items[0]->copy());
    scene.items.back()->setName("A2");
    EXPECT_EQ(scene.item(scene.items[0]->id())->name(), "A");
    EXPECT_EQ(scene.indexOf(scene.items[0]->id()), 0u);
}

// The id index must follow every way the stack is rewritten; after each step every lookup must
// agree with a walk of the stack (the lowest of duplicates, nothing for ids that are gone).
TEST(Scene, IdLookupsFollowEveryWriteOfTheStack)
{
    Scene scene = sceneWithNamedItems({"A", "B", "C", "D"});
    const auto gone = BoardItem::make(ItemKind::note);
    std::vector<ItemID> ids;
    for (const auto& it : scene.items)
        ids.push_back(it->id());
    // This id belongs to no item until the "pushed" step, so lookups must first miss it and then
    // find it.
    ids.push_back(gone->id());

    auto expectAgreesWithWalk = [&](const char* step) {
        SCOPED_TRACE(step);
        for (const ItemID& id : ids) {
            std::optional<size_t> walked;
            for (size_t i = 0; i < scene.items.size() && !walked; ++i)
                if (scene.items[i]->id() == id)
                    walked = i;
            EXPECT_EQ(scene.indexOf(id), walked);
            EXPECT_EQ(scene.item(id), walked ? scene.items[*walked] : nullptr);
        }
        // Selected ids without an item do not count. With B, D and the unplaced note selected, the
        // count is 2 when built, 1 once B is erased, 2 when the note is pushed and 0 after
        // clearing.
        int selected = 0;
        for (const ItemID& id : scene.selection)
            selected += scene.item(id) != nullptr;
        EXPECT_EQ(scene.selectedItemCount(), selected);
    };

    scene.selection = {ids[1], ids[3], gone->id()};
    expectAgreesWithWalk("built");
    scene.bringToFront({ids[0]});
    expectAgreesWithWalk("brought to front");
    scene.items.eraseIf([&](const BoardItemPtr& it) { return it->id() == ids[1]; });
    expectAgreesWithWalk("erased");
    // The stack is C, D, A before this, so the copy of A at the bottom must take over A's id from
    // index 2.
    scene.items.insert(scene.items.begin(), scene.items.back()->copy());
    expectAgreesWithWalk("duplicate inserted below");
    scene.items.push_back(gone);
    expectAgreesWithWalk("pushed");
    // Picks D and the lower A out of A, C, D, A and the note, which reverses their order and drops
    // the other three.
    scene.items = {scene.items[2], scene.items[0]};
    expectAgreesWithWalk("assigned");
    // The copy must keep its own items and working lookups after the original is cleared.
    const Scene copied = scene;
    scene.items.clear();
    expectAgreesWithWalk("cleared");
    EXPECT_EQ(copied.items.size(), 2u);
    EXPECT_EQ(copied.item(copied.items[1]->id()), copied.items[1]);
}

// Picking a few items out of a large stack reads them through the index; the order must still be
// the stacking order, whatever order the set hands the ids out in.
TEST(Scene, SortedSelectionOfAFewItemsKeepsStackingOrder)
{
    Scene scene;
    for (int i = 0; i < 100; ++i) {
        auto item = BoardItem::make(ItemKind::note);
        // The name is the item's index, so the names expected below are stack positions.
        item->setName(QString::number(i));
        scene.items.push_back(item);
    }
    scene.selection = {scene.items[70]->id(), scene.items[3]->id(), scene.items[42]->id()};
    const auto sel = scene.sortedSelection();
    ASSERT_EQ(sel.size(), 3u);
    EXPECT_EQ(sel[0]->name(), "3");
    EXPECT_EQ(sel[1]->name(), "42");
    EXPECT_EQ(sel[2]->name(), "70");
}

TEST(Scene, SceneBoundsLeaveOutDrawings)
{
    Scene scene;
    auto drawing = BoardItem::make(ItemKind::drawing);
    drawing->setCenter({1000, 1000});
    scene.items.push_back(drawing);
    EXPECT_FALSE(scene.sceneBounds().has_value());
    EXPECT_EQ(Scene::bounds(scene.items), QRectF(950, 950, 100, 100));

    auto note = BoardItem::make(ItemKind::note);
    note->setSize({10, 10});
    scene.items.push_back(note);
    EXPECT_EQ(scene.sceneBounds(), QRectF(-5, -5, 10, 10));
    // The drawing spans 950 to 1050 on both axes and the note -5 to 5, so together they run from
    // -5 to 1050, a side of 1055.
    EXPECT_EQ(Scene::bounds(scene.items), QRectF(-5, -5, 1055, 1055));
}

TEST(ModelRawValues, ExactCaseSensitiveMatches)
{
    EXPECT_EQ(itemKindFromRaw("drawing"), ItemKind::drawing);
    EXPECT_FALSE(itemKindFromRaw("Image").has_value());
    EXPECT_FALSE(itemKindFromRaw("").has_value());
    EXPECT_EQ(rawValue(ItemKind::note), "note");
    EXPECT_FALSE(gridStyleFromRaw("Dots").has_value());
    EXPECT_EQ(gridStyleFromRaw("dots"), GridStyle::dots);
    EXPECT_FALSE(flipPivotFromRaw("centre").has_value());
    EXPECT_EQ(flipPivotFromRaw("center"), FlipPivot::center);
    EXPECT_EQ(RGBA(0.2, 0.4, 0.6).a, 1);
    EXPECT_NE(RGBA::clear, RGBA::black);
    // A default QColor is invalid, and converting it falls back to white.
    EXPECT_EQ(RGBA::fromColor(QColor()), RGBA::white);
}
