#include "document/SceneSnapshot.h"
#include "board/Scene.h"
#include "support/BoardFixtures.h"

#include <gtest/gtest.h>

using namespace mosaro;
using namespace mosaro::fixtures;

TEST(SceneSnapshot, ApplyRestoresFreshCopiesWithTheSameIds)
{
    Scene scene = sceneWithNamedItems({"A", "B"});
    scene.items[0]->setCenter({10, 10});
    scene.selection = idsOf(scene, "B");
    scene.camera = Camera{{5, 6}, 2};
    scene.grid.style = GridStyle::dots;
    const auto idA = scene.items[0]->id();

    const SceneSnapshot snap(scene, FocusNavigation{idA, {idA}, {idA}, idA, true});
    EXPECT_EQ(snap.focus.currentID, idA);
    EXPECT_TRUE(snap.focus.gridMultiSelect);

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
