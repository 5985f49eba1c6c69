#include "board/Scene.h"
#include "board/SceneSnapshot.h"
#include "platform/Image.h"
#include "support/BoardFixtures.h"

#include <gtest/gtest.h>
#include <numbers>
#include <tuple>

using namespace mosaro;
using namespace mosaro::fixtures;

namespace {

Scene sceneWithNamedItems(const std::vector<QString>& names)
{
    Scene scene;
    for (const auto& n : names) {
        auto item = BoardItem::make(ItemKind::image);
        item->setName(n);
        scene.items.push_back(item);
    }
    return scene;
}

QString order(const Scene& scene)
{
    QString out;
    for (const auto& it : scene.items)
        out += it->name();
    return out;
}

ItemIDSet idsOf(const Scene& scene, const QString& names)
{
    ItemIDSet ids;
    for (const auto& it : scene.items)
        if (names.contains(it->name()))
            ids.insert(it->id());
    return ids;
}

} // namespace

TEST(Scene, NewSceneDefaults)
{
    Scene scene;
    EXPECT_TRUE(scene.items.empty());
    EXPECT_TRUE(scene.selection.isEmpty());
    EXPECT_EQ(scene.camera, Camera());
    EXPECT_EQ(scene.background, RGBA(0.11, 0.11, 0.12, 1));
    EXPECT_EQ(scene.grid, (GridOptions{true, GridStyle::lines, false, 100, 1}));
    EXPECT_FALSE(scene.fileURL.has_value());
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
    scene.items[1]->setCenter({40, 0});
    EXPECT_EQ(scene.hitTest({30, 0})->name(), "B");
    scene.bringToFront(idsOf(scene, "A"));
    EXPECT_EQ(scene.hitTest({30, 0})->name(), "A");
    EXPECT_EQ(scene.hitTest({-50, -50})->name(), "A"); // corner, edge included
    EXPECT_EQ(scene.hitTest({500, 0}), nullptr);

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
    EXPECT_EQ(scene.selectedItem(), nullptr);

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
    scene.items.insert(scene.items.begin(), scene.items.back()->copy());
    expectAgreesWithWalk("duplicate inserted below");
    scene.items.push_back(gone);
    expectAgreesWithWalk("pushed");
    scene.items = {scene.items[2], scene.items[0]};
    expectAgreesWithWalk("assigned");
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
    EXPECT_EQ(Scene::bounds(scene.items), QRectF(-5, -5, 1055, 1055));
}

TEST(SceneSnapshot, ApplyRestoresFreshCopiesWithTheSameIds)
{
    Scene scene = sceneWithNamedItems({"A", "B"});
    scene.items[0]->setCenter({10, 10});
    scene.selection = idsOf(scene, "B");
    scene.camera = Camera{{5, 6}, 2};
    scene.grid.style = GridStyle::dots;
    const auto idA = scene.items[0]->id();

    const SceneSnapshot snap(scene, idA, {idA}, {idA}, idA, true);
    EXPECT_EQ(snap.focusCurrentID, idA);
    EXPECT_TRUE(snap.focusGridMultiSelect);

    const auto moved = scene.items[0];
    moved->setCenter({99, 99});
    scene.camera = Camera{{0, 0}, 0.5};
    scene.selection.clear();
    scene.boardFlipped = true;
    scene.grid.style = GridStyle::none;
    scene.background = RGBA::white;

    snap.apply(scene);
    ASSERT_EQ(scene.items.size(), 2u);
    EXPECT_EQ(scene.items[0]->id(), idA);
    EXPECT_EQ(scene.items[0]->center(), QPointF(10, 10));
    EXPECT_NE(scene.items[0].get(), moved.get());
    EXPECT_EQ(scene.camera, (Camera{{5, 6}, 2}));
    EXPECT_EQ(scene.selection, idsOf(scene, "B"));
    EXPECT_EQ(scene.background, Scene::defaultBackground);
    // Not part of a snapshot: the flip and the grid stay as they were.
    EXPECT_TRUE(scene.boardFlipped);
    EXPECT_EQ(scene.grid.style, GridStyle::none);

    const auto firstObject = scene.items[0];
    snap.apply(scene);
    EXPECT_NE(scene.items[0].get(), firstObject.get());
    EXPECT_NE(scene.items[0].get(), snap.items[0].get());
    EXPECT_EQ(scene.items[0]->center(), QPointF(10, 10));
}

// Undo restores every stored field, however the item was edited after the snapshot, and the
// history's copies are never written by those edits.
TEST(SceneSnapshot, ApplyRestoresEveryStoredField)
{
    Scene scene;
    const auto item = BoardItem::make(ItemKind::image);
    writeEveryField(*item, 1);
    scene.items.push_back(item);
    const auto before = storedFields(*item);
    const SceneSnapshot snapshot(scene);

    writeEveryField(*item, 2);
    item->resetImageTransform();
    ASSERT_NE(storedFields(*item), before);
    EXPECT_EQ(storedFields(*snapshot.items.front()), before);

    snapshot.apply(scene);
    EXPECT_EQ(storedFields(*scene.items.front()), before);
    writeEveryField(*scene.items.front(), 3);
    snapshot.apply(scene);
    EXPECT_EQ(storedFields(*scene.items.front()), before);
}

// A step of the history holds new copies only of the items that changed since the last step;
// what it applies are always new objects.
TEST(SceneSnapshot, StepsShareTheCopiesOfUnchangedItems)
{
    Scene scene = sceneWithNamedItems({"A", "B", "C"});
    const SceneSnapshot first(scene);
    scene.items[1]->setCenter({10, 0});
    const SceneSnapshot second(scene);
    EXPECT_EQ(second.items[0], first.items[0]);
    EXPECT_NE(second.items[1], first.items[1]);
    EXPECT_EQ(second.items[2], first.items[2]);
    EXPECT_EQ(first.items[1]->center(), QPointF(0, 0));
    EXPECT_EQ(second.items[1]->center(), QPointF(10, 0));

    // After an undo the restored items are new objects, and a step taken before they change
    // again shares the copies they were restored from.
    first.apply(scene);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NE(scene.items[i], first.items[i]);
    const SceneSnapshot third(scene);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(third.items[i], first.items[i]);
    scene.items[2]->setName("C2");
    const SceneSnapshot fourth(scene);
    EXPECT_EQ(fourth.items[1], first.items[1]);
    EXPECT_NE(fourth.items[2], first.items[2]);
    EXPECT_EQ(first.items[2]->name(), "C");
}

// Undo and redo spend their step: the step's own item of each changed item goes into the scene
// and the edited item into the inverse, so nothing is copied; an item the edit left alone stays
// in the scene. An item something else still holds (a view) is copied instead, so writing through
// that holder cannot change what redo restores.
TEST(SceneSnapshot, ExchangeHandsItemsOverInsteadOfCopyingThem)
{
    Scene scene = sceneWithNamedItems({"A", "B", "C", "D"});
    std::vector<const BoardItem*> edited;
    for (const auto& item : scene.items)
        edited.push_back(item.get());
    SceneSnapshot before(scene);
    std::vector<const BoardItem*> copies;
    for (const auto& item : before.items)
        copies.push_back(item.get());
    for (size_t i = 0; i < 3; ++i)
        scene.items[i]->setCenter({10.0 * double(i + 1), 0});
    scene.selection = idsOf(scene, "AD");
    scene.camera = Camera{{7, 8}, 3};

    SceneSnapshot after = before.exchange(scene);
    ASSERT_EQ(order(scene), "ABCD");
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(scene.items[i].get(), copies[i]);
        EXPECT_EQ(scene.items[i]->center(), QPointF(0, 0));
        EXPECT_EQ(after.items[i].get(), edited[i]);
    }
    EXPECT_EQ(scene.items[3].get(), edited[3]) << "unchanged: stays as it is";
    EXPECT_EQ(after.items[3].get(), copies[3]) << "the step keeps its copy";
    EXPECT_TRUE(scene.selection.isEmpty());
    EXPECT_EQ(scene.camera, Camera());
    EXPECT_TRUE(before.items.empty());

    SceneSnapshot redone = after.exchange(scene);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(scene.items[i].get(), edited[i]);
    EXPECT_EQ(scene.items[2]->center(), QPointF(30, 0));
    EXPECT_EQ(scene.selection, idsOf(scene, "AD"));
    EXPECT_EQ(scene.camera, (Camera{{7, 8}, 3}));

    // A view holds B when undo takes it out of the scene, and writes to it afterwards.
    const BoardItemPtr viewHeld = scene.items[1];
    SceneSnapshot again = redone.exchange(scene);
    EXPECT_NE(again.items[1], viewHeld);
    viewHeld->setCenter({999, 999});
    again.exchange(scene);
    EXPECT_EQ(scene.items[1]->center(), QPointF(20, 0));
}

TEST(SceneSnapshot, EmptySnapshotEmptiesTheScene)
{
    Scene empty;
    const SceneSnapshot snap(empty);
    Scene scene = sceneWithNamedItems({"A", "B"});
    scene.selection = idsOf(scene, "AB");
    snap.apply(scene);
    EXPECT_TRUE(scene.items.empty());
    EXPECT_TRUE(scene.selection.isEmpty());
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
    EXPECT_EQ(RGBA::fromColor(QColor()), RGBA::white);
}
