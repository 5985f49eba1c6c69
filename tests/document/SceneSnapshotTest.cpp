#include "document/SceneSnapshot.h"
#include "board/Scene.h"
#include "support/BoardFixtures.h"

#include <gtest/gtest.h>

using namespace mosaro;
using namespace mosaro::fixtures;

// Undo puts back the items with their ids, the selection, the camera and the background; the
// flip and the grid are not part of a step. The Focus navigation stays with the step, for the
// document to hand to the Focus view, and the inverse step, exchanged in turn, redoes.
TEST(SceneSnapshot, ExchangeRestoresTheBoardWithTheSameIds)
{
    Scene scene = sceneWithNamedItems({"A", "B"});
    scene.items[0]->setCenter({10, 10});
    scene.selection = idsOf(scene, "B");
    scene.camera = Camera{{5, 6}, 2};
    scene.grid.style = GridStyle::dots;
    const auto idA = scene.items[0]->id();

    SceneSnapshot snap(scene, FocusNavigation{idA, {idA}, {idA}, idA, true});
    EXPECT_EQ(snap.focus.currentID, idA);
    EXPECT_TRUE(snap.focus.gridMultiSelect);

    const auto moved = scene.items[0];
    moved->setCenter({99, 99});
    scene.camera = Camera{{0, 0}, 0.5};
    scene.selection.clear();
    scene.boardFlipped = true;
    scene.grid.style = GridStyle::none;
    scene.background = RGBA::white;

    SceneSnapshot undone = snap.exchange(scene);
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
    EXPECT_EQ(snap.focus.currentID, idA);
    EXPECT_TRUE(snap.focus.gridMultiSelect);

    SceneSnapshot redone = undone.exchange(scene);
    EXPECT_EQ(scene.items[0]->center(), QPointF(99, 99));
    EXPECT_EQ(scene.camera, (Camera{{0, 0}, 0.5}));
    EXPECT_TRUE(scene.selection.isEmpty());
    EXPECT_EQ(scene.background, RGBA::white);
    redone.exchange(scene);
    EXPECT_EQ(scene.items[0]->center(), QPointF(10, 10));
    EXPECT_EQ(scene.selection, idsOf(scene, "B"));
}

// Undo and redo restore every stored field, however the item was edited after the step was
// taken, and the history's items are never written by those edits.
TEST(SceneSnapshot, ExchangeRestoresEveryStoredField)
{
    Scene scene;
    const auto item = BoardItem::make(ItemKind::image);
    writeEveryField(*item, 1);
    scene.items.push_back(item);
    const auto before = storedFields(*item);
    SceneSnapshot snapshot(scene);

    writeEveryField(*item, 2);
    item->resetImageTransform();
    const auto edited = storedFields(*item);
    ASSERT_NE(edited, before);
    EXPECT_EQ(storedFields(*snapshot.items.front()), before);

    SceneSnapshot undone = snapshot.exchange(scene);
    EXPECT_EQ(storedFields(*scene.items.front()), before);
    writeEveryField(*scene.items.front(), 3);
    EXPECT_EQ(storedFields(*undone.items.front()), edited);
    undone.exchange(scene);
    EXPECT_EQ(storedFields(*scene.items.front()), edited);
}

// A step of the history holds new copies only of the items that changed since the last step,
// and so does the step an undo gives back, and a step taken after the undo.
TEST(SceneSnapshot, StepsShareTheCopiesOfUnchangedItems)
{
    Scene scene = sceneWithNamedItems({"A", "B", "C"});
    SceneSnapshot first(scene);
    scene.items[1]->setCenter({10, 0});
    const SceneSnapshot second(scene);
    EXPECT_EQ(second.items[0], first.items[0]);
    EXPECT_NE(second.items[1], first.items[1]);
    EXPECT_EQ(second.items[2], first.items[2]);
    EXPECT_EQ(first.items[1]->center(), QPointF(0, 0));
    EXPECT_EQ(second.items[1]->center(), QPointF(10, 0));

    const SceneSnapshot undone = first.exchange(scene);
    EXPECT_EQ(scene.items[1]->center(), QPointF(0, 0));
    EXPECT_EQ(undone.items[0], second.items[0]);
    EXPECT_EQ(undone.items[2], second.items[2]);
    const SceneSnapshot third(scene);
    EXPECT_EQ(third.items[0], second.items[0]);
    EXPECT_EQ(third.items[2], second.items[2]);
    scene.items[2]->setName("C2");
    const SceneSnapshot fourth(scene);
    EXPECT_EQ(fourth.items[0], second.items[0]);
    EXPECT_EQ(fourth.items[1], third.items[1]);
    EXPECT_NE(fourth.items[2], second.items[2]);
    EXPECT_EQ(second.items[2]->name(), "C");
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
    SceneSnapshot snap(empty);
    Scene scene = sceneWithNamedItems({"A", "B"});
    scene.selection = idsOf(scene, "AB");
    const SceneSnapshot undone = snap.exchange(scene);
    EXPECT_TRUE(scene.items.empty());
    EXPECT_TRUE(scene.selection.isEmpty());
    ASSERT_EQ(undone.items.size(), 2u);
    EXPECT_EQ(undone.selection.size(), 2);
}
