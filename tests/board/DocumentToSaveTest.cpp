// What a save has to write decides whether it gets a thread of its own, so a board of kept damaged
// image strings weighs what those strings weigh, like a board of pictures.
#include "board/DocumentToSave.h"
#include "board/Scene.h"
#include "support/BoardFixtures.h"

#include <gtest/gtest.h>

using namespace mosaro;

TEST(DocumentToSave, CostCountsFileBytesAndKeptDamagedStrings)
{
    Scene scene;
    const QByteArray fileBytes(300000, 'p');
    const QByteArray kept(2000000, '!');
    fixtures::addItem(scene, ItemKind::image, {10, 10}, {0, 0})->setOriginalData(fileBytes);
    fixtures::addItem(scene, ItemKind::image, {10, 10}, {20, 0})->setDamagedImageString(kept);
    fixtures::addItem(scene, ItemKind::note, {40, 32}, {40, 0});

    EXPECT_EQ(DocumentToSave(scene).cost(), fileBytes.size() + kept.size());
}
