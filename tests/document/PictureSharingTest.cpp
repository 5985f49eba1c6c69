#include "board/BoardItem.h"
#include "board/Scene.h"
#include "document/SceneSnapshot.h"
#include "platform/DecodingQueue.h"
#include "platform/Image.h"
#include "support/ImageFixtures.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace mosaro;
using namespace mosaro::fixtures;

namespace {

// A 600 x 400 JPEG whose handle claims 6000 x 4000 pixels, so that its tiers decode in the
// background; the bytes themselves stay small.
BoardItemPtr photoItem(const QByteArray& bytes)
{
    auto item = BoardItem::make(ItemKind::image);
    item->setImage(Image::fromData(bytes, {6000, 4000}));
    item->setOriginalData(bytes);
    item->setSize(QSizeF(600, 400));
    return item;
}

void settleDecodes()
{
    DecodingQueue::shared().waitUntilIdle();
    QCoreApplication::processEvents();
}

// Decodes the 1024 tier of an item through the background queue, as a draw would.
void decodeTier(BoardItem& item)
{
    item.availableDisplayLimit(1024, false, true, {});
    settleDecodes();
    ASSERT_EQ(item.decodedLimit(), 1024);
}

} // namespace

// Copies, snapshots and undo keep what is decoded for an unchanged picture: the same preview id,
// the same decoded tier, and no decode started. Writing the copy's bytes gives it a picture of its
// own and leaves the original's alone; a new crop changes only the copy's cut.
TEST(PictureSharing, ACopysPictureChangesOnlyWithItsBytesOrCrop)
{
    const QByteArray red = encode(solid({600, 400}, Qt::red), "jpeg");
    const QByteArray blue = encode(solid({600, 400}, Qt::blue), "jpeg");
    Scene scene;
    const BoardItemPtr original = photoItem(red);
    scene.items.push_back(original);
    decodeTier(*original);
    const ImageRef decoded = original->displaySource();
    const ImageRef cut = original->croppedImage(1024);

    // Undo after a move: the restored item is another object showing what was decoded.
    SceneSnapshot before(scene);
    original->setCenter({50, 0});
    before.exchange(scene);
    const BoardItemPtr restored = scene.items.front();
    ASSERT_NE(restored, original);
    EXPECT_EQ(restored->center(), QPointF(0, 0));
    EXPECT_EQ(restored->previewID(), original->previewID());
    EXPECT_EQ(restored->availableDisplayLimit(1024, false, true, {}), 1024);
    EXPECT_FALSE(restored->pendingDecode()) << "nothing to decode again";
    EXPECT_EQ(restored->displaySource(), decoded);
    EXPECT_EQ(restored->croppedImage(1024)->size(), cut->size());

    // A decode still running when undo replaced the item reaches the restored item.
    BoardItemPtr pending = photoItem(red);
    Scene second;
    second.items.push_back(pending);
    SceneSnapshot unmoved(second);
    pending->availableDisplayLimit(1024, false, true, {});
    ASSERT_TRUE(pending->pendingDecode());
    pending->setCenter({50, 0});
    unmoved.exchange(second);
    const BoardItemPtr replaced = second.items.front();
    ASSERT_NE(replaced, pending);
    EXPECT_EQ(replaced->pendingDecode(), pending->pendingDecode());
    pending.reset();
    settleDecodes();
    EXPECT_EQ(replaced->decodedLimit(), 1024);
    EXPECT_TRUE(replaced->displaySource());

    // A new crop cuts the shared picture differently, for the copy only.
    const BoardItemPtr copy = restored->copy();
    copy->setCrop({0, 0, 0.5, 1});
    EXPECT_EQ(copy->previewID(), restored->previewID());
    EXPECT_EQ(copy->croppedImage(1024)->width(), restored->croppedImage(1024)->width() / 2);
    EXPECT_EQ(copy->displaySource(), decoded);
    EXPECT_EQ(restored->croppedImage(1024)->size(), cut->size());

    // New bytes: a picture of its own, while the original keeps what it decoded.
    copy->setOriginalData(blue);
    copy->setImage(Image::fromData(blue, {6000, 4000}));
    EXPECT_NE(copy->previewID(), restored->previewID());
    EXPECT_FALSE(copy->displaySource());
    EXPECT_EQ(restored->displaySource(), decoded);
    EXPECT_EQ(restored->decodedLimit(), 1024);
    decodeTier(*copy);
    EXPECT_GT(qBlue(copy->croppedImage(1024)->pixels().pixel(10, 10)), 240);
    EXPECT_GT(qRed(restored->croppedImage(1024)->pixels().pixel(10, 10)), 240);
}

// Two items showing one picture at different sizes keep a tier each: neither cancels the other's
// decode or takes its tier, and undo gives each restored item the tier of the item it replaces,
// also when it restores a copy of a step's item that another step holds too.
TEST(PictureSharing, CopiesDrawnAtDifferentSizesKeepTheirOwnTiers)
{
    const QByteArray red = encode(solid({600, 400}, Qt::red), "jpeg");
    Scene scene;
    const BoardItemPtr small = photoItem(red);
    scene.items.push_back(small);
    decodeTier(*small);
    // A duplicate: a copy under an id of its own.
    const BoardItemPtr large = small->copy();
    large->setID(QUuid::createUuid());
    scene.items.push_back(large);

    EXPECT_EQ(large->availableDisplayLimit(2048, false, true, {}), 1024) << "draws what is held meanwhile";
    ASSERT_TRUE(large->pendingDecode());
    EXPECT_EQ(small->availableDisplayLimit(1024, false, true, {}), 1024);
    EXPECT_FALSE(small->pendingDecode());
    EXPECT_TRUE(large->pendingDecode()) << "the other size's decode goes on";
    settleDecodes();
    EXPECT_EQ(large->decodedLimit(), 2048);
    EXPECT_EQ(small->decodedLimit(), 1024);
    ASSERT_TRUE(small->croppedImage(1024));
    ASSERT_TRUE(large->croppedImage(2048));
    EXPECT_EQ(small->decodedLimit(), 1024);
    EXPECT_EQ(large->availableDisplayLimit(2048, false, true, {}), 2048);
    EXPECT_EQ(small->availableDisplayLimit(1024, false, true, {}), 1024);
    EXPECT_FALSE(small->pendingDecode());
    EXPECT_FALSE(large->pendingDecode());
    EXPECT_EQ(small->previewID(), large->previewID());

    // An older step shares the step's copies, so undo copies them instead of handing them over.
    const SceneSnapshot older(scene);
    SceneSnapshot before(scene);
    small->setCenter({10, 0});
    large->setCenter({20, 0});
    before.exchange(scene);
    ASSERT_NE(scene.items[0], older.items[0]);
    ASSERT_EQ(scene.items.size(), 2u);
    EXPECT_EQ(scene.items[0]->decodedLimit(), 1024);
    EXPECT_EQ(scene.items[1]->decodedLimit(), 2048);
    EXPECT_EQ(scene.items[0]->availableDisplayLimit(1024, false, true, {}), 1024);
    EXPECT_EQ(scene.items[1]->availableDisplayLimit(2048, false, true, {}), 2048);
    EXPECT_FALSE(scene.items[0]->pendingDecode());
    EXPECT_FALSE(scene.items[1]->pendingDecode());
}

// Undo that hands items between the board and the history: the step's item going back onto the
// board shows what the item it replaces had decoded, nothing is decoded again, and the item handed
// to the history lets go of its pictures until redo brings it back.
TEST(PictureSharing, ItemsHandedBetweenBoardAndHistoryKeepTheDecodedPicture)
{
    const QByteArray red = encode(solid({600, 400}, Qt::red), "jpeg");
    Scene scene;
    scene.items.push_back(photoItem(red));
    const BoardItem* edited = scene.items.front().get();
    decodeTier(*scene.items.front());
    const ImageRef decoded = scene.items.front()->displaySource();

    SceneSnapshot before(scene);
    scene.items.front()->setCenter({50, 0});
    SceneSnapshot after = before.exchange(scene);
    const BoardItem* restored = scene.items.front().get();
    ASSERT_NE(restored, edited);
    EXPECT_EQ(restored->center(), QPointF(0, 0));
    EXPECT_EQ(scene.items.front()->availableDisplayLimit(1024, false, true, {}), 1024);
    EXPECT_FALSE(scene.items.front()->pendingDecode()) << "nothing to decode again";
    EXPECT_EQ(scene.items.front()->displaySource(), decoded);
    ASSERT_EQ(after.items.front().get(), edited);
    EXPECT_FALSE(after.items.front()->displaySource()) << "the history keeps no pictures";

    after.exchange(scene);
    ASSERT_EQ(scene.items.front().get(), edited);
    EXPECT_EQ(scene.items.front()->center(), QPointF(50, 0));
    EXPECT_EQ(scene.items.front()->availableDisplayLimit(1024, false, true, {}), 1024);
    EXPECT_EQ(scene.items.front()->displaySource(), decoded);
}
