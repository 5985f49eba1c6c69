#include "board/AnimatedImage.h"
#include "board/BoardItem.h"
#include "board/ImageCodec.h"
#include "board/Renderer.h"
#include "board/Scene.h"
#include "board/SceneDocument.h"
#include "platform/DecodingQueue.h"
#include "support/DamagedImages.h"
#include "support/ImageFixtures.h"

#include <QCoreApplication>
#include <QPainter>
#include <gtest/gtest.h>

using namespace mosaro;
using namespace mosaro::damaged;

namespace {

void settleDecodes()
{
    DecodingQueue::shared().waitUntilIdle();
    QCoreApplication::processEvents();
}

struct Fixture
{
    const char* name;
    QByteArray bytes;
    bool undecodable;
};

std::vector<Fixture> fixturesOfEveryKind()
{
    return {
        {"PNG with noise for its data", pngWithNoiseData(), true},
        {"JPEG with noise for its scan", jpegWithNoiseScan(), true},
        {"JPEG whose scan runs out inside the file", jpegWithShortNoiseScan(), true},
        {"JPEG cut before its data", jpegCutBeforeItsData(), true},
        {"WebP with noise for its data", webpWithNoiseData(), true},
        {"sound PNG", fixtures::encode(pattern({64, 48}), "png"), false},
        {"sound JPEG", fixtures::encode(pattern({320, 240}), "jpeg", 90), false},
        {"JPEG cut in half, shown as far as it goes", jpegCutInHalf(), false},
    };
}

// A board document holding one image item of each of the bytes, as a saved board holds them.
SceneDocument boardOf(const std::vector<Fixture>& pictures)
{
    SceneDocument document;
    for (const Fixture& f : pictures) {
        ItemDTO r;
        r.kind = "image";
        r.w = 160;
        r.h = 120;
        r.name = QString::fromLatin1(f.name);
        r.imageData = f.bytes;
        document.items.push_back(r);
    }
    return document;
}

// The item drawn as the canvas draws it: the tier it can have now, or pending without one.
QImage drawnAsTheCanvasDoes(BoardItem& item)
{
    QImage canvas(200, 160, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    painter.translate(100 - item.center().x(), 80 - item.center().y());
    const std::optional<int> limit = item.availableDisplayLimit(320, false, false, {});
    Renderer::drawItem(item, painter, false, 1, limit, !limit);
    painter.end();
    return canvas;
}

// Pixels where orange stands out: the colour of trouble the card is framed in.
int orangePixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 100 && c.red() > c.blue() + 60 && c.green() > c.blue() + 20)
                ++count;
        }
    return count;
}

} // namespace

TEST(UndecodablePicture, TheFirstDecodeForAViewTellsDataThatDoesNotDecode)
{
    for (const Fixture& f : fixturesOfEveryKind()) {
        SCOPED_TRACE(f.name);
        auto item = BoardItem::make(ItemKind::image);
        item->setImage(ImageCodec::decode(f.bytes));
        item->setOriginalData(f.bytes);
        if (!item->image()) {
            // A JPEG without a row that decodes has no picture from the moment it is opened.
            EXPECT_TRUE(f.undecodable);
            EXPECT_TRUE(item->pictureUndecodable());
            EXPECT_EQ(item->availableDisplayLimit(64, false, true, {}), std::nullopt);
            EXPECT_FALSE(item->pendingDecode());
            continue;
        }
        int redraws = 0;
        EXPECT_EQ(item->availableDisplayLimit(64, false, true, [&] { ++redraws; }), std::nullopt);
        ASSERT_TRUE(item->pendingDecode());
        EXPECT_FALSE(item->pictureUndecodable());
        settleDecodes();
        EXPECT_EQ(redraws, 1);
        EXPECT_EQ(item->pictureUndecodable(), f.undecodable);
        // Either the picture is there or the item says it cannot be: never waiting.
        const std::optional<int> limit = item->availableDisplayLimit(64, false, true, {});
        EXPECT_FALSE(item->pendingDecode());
        EXPECT_EQ(limit.has_value(), !f.undecodable);
        if (limit)
            EXPECT_TRUE(item->croppedImage(*limit));
    }
}

TEST(UndecodablePicture, AnOpenedBoardShowsThemAsSuchAndSavesTheirBytesBack)
{
    const std::vector<Fixture> pictures = fixturesOfEveryKind();
    const SceneDocument document = boardOf(pictures);
    const Scene scene = Scene::load(document);
    ASSERT_EQ(scene.items.size(), pictures.size());
    for (const BoardItemPtr& item : scene.items)
        item->availableDisplayLimit(320, false, true, {});
    settleDecodes();

    const QImage placeholder = [&] {
        auto waiting = BoardItem::make(ItemKind::image);
        waiting->setSize({160, 120});
        waiting->setImage(ImageCodec::decode(pictures.back().bytes));
        waiting->setOriginalData(pictures.back().bytes);
        return drawnAsTheCanvasDoes(*waiting);
    }();
    EXPECT_EQ(orangePixels(placeholder), 0) << "a picture still coming is not framed as trouble";
    for (size_t i = 0; i < pictures.size(); ++i) {
        SCOPED_TRACE(pictures[i].name);
        BoardItem& item = *scene.items[i];
        EXPECT_EQ(item.pictureUndecodable(), pictures[i].undecodable);
        const QImage drawn = drawnAsTheCanvasDoes(item);
        EXPECT_NE(drawn, placeholder);
        // The pictures themselves have orange in them; only the card's frame is checked for.
        if (pictures[i].undecodable)
            EXPECT_GT(orangePixels(drawn), 40);
    }

    // Kept as they came: saving writes every picture's bytes back unchanged.
    const SceneDocument saved = scene.document();
    ASSERT_EQ(saved.items.size(), pictures.size());
    for (size_t i = 0; i < pictures.size(); ++i)
        EXPECT_EQ(saved.items[i].imageData, pictures[i].bytes) << pictures[i].name;
}

TEST(UndecodablePicture, AnAnimationIsJudgedByItsFirstFrameAndPlaysOnPastADamagedOne)
{
    const std::vector<QColor> colors{Qt::red, Qt::green, Qt::blue, Qt::yellow};
    for (const QByteArray& bytes : {gifWithBadFrame(colors, 2), apngWithBadFrame(colors, 2)}) {
        auto item = BoardItem::make(ItemKind::image);
        const AnimatedImage::Picture picture = AnimatedImage::read(bytes);
        ASSERT_TRUE(picture.animation);
        item->setImage(picture.image);
        item->setOriginalData(bytes);
        item->setAnimation(picture.animation);
        item->setSize({16, 16});
        // Round and round: the damaged third frame keeps the second one up, then the fourth
        // one shows.
        const QColor expected[] = {Qt::red, Qt::green, Qt::green, Qt::yellow};
        for (qint64 frame = 0; frame < 9; ++frame) {
            item->setFrameIndex(frame % 4);
            const ImageRef shown = item->croppedImage(std::nullopt);
            ASSERT_TRUE(shown) << frame;
            EXPECT_EQ(shown->pixels().pixelColor(1, 1), expected[frame % 4]) << frame;
            EXPECT_FALSE(item->pictureUndecodable());
        }
    }
    // One whose first frame does not decode draws the card on the board.
    const QByteArray broken = gifWithBadFrame(colors, 0);
    auto item = BoardItem::make(ItemKind::image);
    const AnimatedImage::Picture picture = AnimatedImage::read(broken);
    item->setImage(picture.image);
    item->setOriginalData(broken);
    item->setAnimation(picture.animation);
    item->setSize({160, 120});
    EXPECT_GT(orangePixels(drawnAsTheCanvasDoes(*item)), 40);
    EXPECT_TRUE(item->pictureUndecodable());
}
