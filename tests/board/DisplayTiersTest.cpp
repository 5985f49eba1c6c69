#include "board/AnimatedImage.h"
#include "board/BoardItem.h"
#include "board/ImageCodec.h"
#include "platform/DecodingQueue.h"
#include "platform/GifWriter.h"
#include "support/ImageFixtures.h"

#include <QCoreApplication>
#include <QPainter>
#include <gtest/gtest.h>

using namespace mosaro;
using namespace mosaro::fixtures;

namespace {

// A 600 x 400 JPEG standing in for a file whose header claims `claimed` pixels: the tier
// arithmetic only reads sizes, so the bytes need not be large.
BoardItemPtr largeItem(QSize claimed = {6000, 4000})
{
    auto item = BoardItem::make(ItemKind::image);
    static const QByteArray bytes = encode(solid({600, 400}, Qt::red), "jpeg");
    item->setImage(Image::fromData(bytes, claimed));
    item->setOriginalData(bytes);
    item->setSize(QSizeF(claimed.width() / 10.0, claimed.height() / 10.0));
    return item;
}

// Runs the decoding queue dry and delivers what it published.
void settleDecodes()
{
    DecodingQueue::shared().waitUntilIdle();
    QCoreApplication::processEvents();
}

QImage pattern(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = qRgb(x % 256, y % 256, (x / 256) * 16 + y / 256);
    }
    return image;
}

} // namespace

TEST(DisplayTiers, displayPixelLimitQuantisesTheNeededPixels)
{
    struct Row
    {
        QSize picture;
        QSizeF card;
        double density;
        int expected;
    } rows[] = {
        {{6000, 4000}, {600, 400}, 1, 640},
        {{6000, 4000}, {600, 400}, 4, 2560},
        {{6000, 4000}, {600, 400}, 0.1, 320},
        {{6000, 4000}, {600, 400}, 100, 6000},
        {{6000, 4000}, {600, 400}, 1.7, 1024},
        {{6000, 4000}, {600, 400}, 1.71, 1280},
        {{200, 100}, {200, 100}, 0.1, 200},
        {{200, 100}, {200, 100}, 1, 200},
        {{200, 100}, {200, 100}, 10, 200},
    };
    for (const Row& row : rows) {
        auto item = BoardItem::make(ItemKind::image);
        item->setImage(Image::fromData("x", row.picture));
        item->setSize(row.card);
        EXPECT_EQ(item->displayPixelLimit(row.density), row.expected)
            << row.picture.width() << " at " << row.density;
    }
    // A crop to half the width needs twice the pixels for the same card.
    auto item = BoardItem::make(ItemKind::image);
    item->setImage(Image::fromData("x", {6000, 4000}));
    item->setSize({300, 400});
    item->setCrop({0, 0, 0.5, 1});
    EXPECT_EQ(item->displayPixelLimit(1), 640);
}

TEST(DisplayTiers, smallAnimatedAndBytelessPicturesPassThrough)
{
    auto under = largeItem({1999, 2000});
    auto over = largeItem({2000, 2000});
    auto animated = BoardItem::make(ItemKind::image);
    const QByteArray gif
        = *GifWriter::write({{solid({4, 4}, Qt::red)}, {solid({4, 4}, Qt::blue)}}, {4000, 4000});
    animated->setAnimation(AnimatedImage::make(gif));
    animated->setOriginalData(gif);
    ASSERT_EQ(animated->imageSize(), QSizeF(4000, 4000));
    auto pasted = BoardItem::make(ItemKind::image);
    pasted->setImage(Image::fromData("x", {3000, 3000}));

    EXPECT_EQ(under->availableDisplayLimit(512, false, true, {}), 512);
    EXPECT_FALSE(under->pendingDecode());
    EXPECT_EQ(animated->availableDisplayLimit(512, false, true, {}), 512);
    EXPECT_EQ(pasted->availableDisplayLimit(777, false, true, {}), 777);
    EXPECT_FALSE(pasted->pendingDecode());
    EXPECT_EQ(over->availableDisplayLimit(512, false, true, {}), std::nullopt);
    EXPECT_TRUE(over->pendingDecode());
    over->releaseDisplayImages();
}

TEST(DisplayTiers, aColdRequestQueuesOneDecodeAndANewTierReplacesIt)
{
    auto item = largeItem();
    EXPECT_EQ(item->availableDisplayLimit(1024, false, true, {}), std::nullopt);
    const auto first = item->pendingDecode();
    ASSERT_TRUE(first);
    EXPECT_EQ(item->pendingLimit(), 1024);
    EXPECT_EQ(item->availableDisplayLimit(1024, false, true, {}), std::nullopt);
    EXPECT_EQ(item->pendingDecode(), first);
    EXPECT_EQ(item->availableDisplayLimit(1280, false, true, {}), std::nullopt);
    EXPECT_TRUE(first->isCancelled());
    EXPECT_NE(item->pendingDecode(), first);
    EXPECT_EQ(item->pendingLimit(), 1280);
    // Without decoding allowed nothing is cancelled or queued.
    const auto second = item->pendingDecode();
    EXPECT_EQ(item->availableDisplayLimit(512, false, false, {}), std::nullopt);
    EXPECT_EQ(item->pendingDecode(), second);
    EXPECT_FALSE(second->isCancelled());
    item->releaseDisplayImages();
    EXPECT_TRUE(second->isCancelled());
}

TEST(DisplayTiers, anImmediatePreviewIsDrawnWhileTheDetailDecodes)
{
    auto item = largeItem();
    EXPECT_EQ(item->availableDisplayLimit(1024, true, true, {}), 320);
    EXPECT_EQ(item->previewPixelLimit(), 320);
    EXPECT_EQ(item->decodedLimit(), 320);
    EXPECT_EQ(item->pendingLimit(), 1024);
    item->releaseDisplayImages();
}

TEST(DisplayTiers, previewsPreparedTogetherAreDrawnWithoutAnotherDecode)
{
    auto first = largeItem();
    auto second = largeItem({3000, 3000});
    auto small = largeItem({1000, 1000});
    auto undecodable = BoardItem::make(ItemKind::image);
    undecodable->setImage(Image::fromData("not a picture", {6000, 4000}));
    undecodable->setOriginalData(QByteArray("not a picture"));
    auto held = largeItem();
    ASSERT_EQ(held->availableDisplayLimit(1024, true, true, {}), 320);
    held->releaseDisplayImages();
    const ImageRef heldPreview = *BoardItem::previews().object(held->previewID());

    BoardItem::prepareImmediatePreviews({first, second, small, undecodable, held});

    EXPECT_EQ(first->previewPixelLimit(), 320);
    EXPECT_EQ(second->previewPixelLimit(), 320);
    EXPECT_EQ(small->previewPixelLimit(), std::nullopt);
    EXPECT_EQ(undecodable->previewPixelLimit(), std::nullopt);
    EXPECT_EQ(*BoardItem::previews().object(held->previewID()), heldPreview);
    // Even a draw that may not decode has the preview to show, and nothing was queued for it.
    EXPECT_EQ(first->availableDisplayLimit(1024, false, false, {}), 320);
    EXPECT_FALSE(first->pendingDecode());
    EXPECT_EQ(undecodable->availableDisplayLimit(1024, false, false, {}), std::nullopt);
}

TEST(DisplayTiers, aPreviewSlowToMakeWaitsForTheDecodingQueue)
{
    // JPEG decodes straight to an eighth of its size; PNG, WebP and TIFF decode every pixel.
    const QByteArray jpeg = encode(solid({600, 400}, Qt::red), "jpeg");
    const QByteArray png = encode(solid({600, 400}, Qt::red), "png");
    struct Case
    {
        const char* name;
        QByteArray bytes;
        QSize claimed;
        bool quick;
    };
    const Case cases[] = {
        {"jpeg 24 MP", jpeg, {6000, 4000}, true},
        {"jpeg 48 MP", jpeg, {8000, 6000}, false},
        {"png 4.2 MP", png, {2100, 2000}, true},
        {"png 6 MP", png, {3000, 2000}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = BoardItem::make(ItemKind::image);
        item->setImage(Image::fromData(c.bytes, c.claimed));
        item->setOriginalData(c.bytes);
        item->setSize(QSizeF(c.claimed) / 10);
        BoardItem::prepareImmediatePreviews({item});
        EXPECT_EQ(item->previewPixelLimit().has_value(), c.quick);
        item->releaseDisplayImages();
        BoardItem::previews().removeAllObjects();
        // Focus asks for a preview at once; a slow one is not made on this thread.
        const std::optional<int> limit = item->availableDisplayLimit(1024, true, true, {});
        EXPECT_EQ(limit, c.quick ? std::optional<int>(320) : std::nullopt);
        EXPECT_EQ(item->pendingLimit(), 1024);
        settleDecodes();
        EXPECT_TRUE(item->displaySource());
        item->releaseDisplayImages();
    }
}

TEST(DisplayTiers, heldTiersAreReusedOrKeptUntilReplaced)
{
    struct Row
    {
        int held;
        int request;
        int expected;
        std::optional<int> queued;
    } rows[] = {
        {600, 512, 600, std::nullopt}, // a small held tier serves smaller requests
        {1280, 512, 1280, 512}, // a large one stays on screen while 512 decodes
        {640, 640, 640, std::nullopt},
        {320, 640, 320, 640},
    };
    for (const Row& row : rows) {
        auto item = largeItem();
        ASSERT_TRUE(item->croppedImage(row.held));
        EXPECT_EQ(item->decodedLimit(), row.held);
        EXPECT_EQ(item->availableDisplayLimit(row.request, false, true, {}), row.expected) << row.held;
        EXPECT_EQ(item->pendingLimit(), row.queued) << row.held;
        item->releaseDisplayImages();
    }
}

TEST(DisplayTiers, aFullRequestDecodesTheWholePictureAndPublishesIt)
{
    auto item = largeItem();
    int redraws = 0;
    EXPECT_EQ(item->availableDisplayLimit(8000, false, true, [&] { ++redraws; }), std::nullopt);
    EXPECT_EQ(item->pendingLimit(), 6000);
    settleDecodes();
    EXPECT_EQ(redraws, 1);
    EXPECT_FALSE(item->pendingDecode());
    EXPECT_EQ(item->decodedLimit(), std::nullopt);
    ASSERT_TRUE(item->displaySource());
    EXPECT_EQ(item->availableDisplayLimit(8000, false, true, {}), 6000);
    EXPECT_FALSE(item->pendingDecode());
}

TEST(DisplayTiers, onlyTheCurrentDecodePublishes)
{
    // A real 2400 x 1800 file: over the pass-through size, decoded on the queue.
    auto item = BoardItem::make(ItemKind::image);
    const QByteArray bytes = encode(pattern({2400, 1800}), "jpeg", 80);
    item->setImage(ImageCodec::decode(bytes));
    item->setOriginalData(bytes);
    bool a = false;
    bool b = false;
    EXPECT_EQ(item->availableDisplayLimit(512, false, true, [&] { a = true; }), std::nullopt);
    // The first decode finishes and hands its publish step over before it is superseded.
    DecodingQueue::shared().waitUntilIdle();
    EXPECT_EQ(item->availableDisplayLimit(1024, false, true, [&] { b = true; }), std::nullopt);
    settleDecodes();
    EXPECT_FALSE(a);
    EXPECT_TRUE(b);
    EXPECT_EQ(item->interactivePixelLimit(), 1024);
    EXPECT_EQ(item->displaySource()->size(), QSize(1024, 768));
    // A published tier of at most 640 becomes the item's preview; 1024 does not.
    EXPECT_FALSE(item->previewPixelLimit());
    item->setCrop({0, 0, 0.5, 1});
    EXPECT_EQ(item->croppedImage(1024)->width(), 512);
    EXPECT_EQ(item->croppedImage(std::nullopt)->width(), 1200);
}

TEST(DisplayTiers, aFailedTierIsNotDecodedAgainOnEveryDraw)
{
    // The header reads, the pixels do not.
    const QByteArray png = encode(solid({2100, 2000}, Qt::red), "png").left(120);
    for (bool withPreview : {false, true}) {
        auto item = BoardItem::make(ItemKind::image);
        item->setImage(ImageCodec::decode(png));
        ASSERT_TRUE(item->image());
        item->setOriginalData(png);
        const ImageRef preview = Image::fromPixels(solid({320, 305}, Qt::blue));
        if (withPreview)
            BoardItem::previews().setObject(item->previewID(), preview, preview->cost());
        int redraws = 0;
        EXPECT_EQ(item->availableDisplayLimit(1024, false, true, [&] { ++redraws; }),
            withPreview ? std::optional(320) : std::nullopt);
        settleDecodes();
        EXPECT_EQ(redraws, 1);
        EXPECT_EQ(item->failedLimit(), 1024);
        for (int draw = 0; draw < 3; ++draw) {
            EXPECT_EQ(item->availableDisplayLimit(1024, false, true, [&] { ++redraws; }), 1024);
            EXPECT_FALSE(item->pendingDecode());
            // Drawing at the failed tier tries it here once; what is held is drawn meanwhile.
            const ImageRef drawn = item->croppedImage(1024);
            EXPECT_EQ(drawn != nullptr, withPreview);
            EXPECT_EQ(item->failedLimit(), 1024);
        }
        settleDecodes();
        EXPECT_EQ(redraws, 1);
        // Another tier is still decoded in the background.
        EXPECT_EQ(item->availableDisplayLimit(1280, false, true, {}),
            withPreview ? std::optional(320) : std::nullopt);
        EXPECT_EQ(item->pendingLimit(), 1280);
        // A new picture forgets the failure.
        item->setOriginalData(png);
        EXPECT_EQ(item->failedLimit(), std::nullopt);
        EXPECT_FALSE(item->pendingDecode());
    }
}

TEST(DisplayTiers, croppingCutsTheDisplaySourceInItsPixels)
{
    auto item = BoardItem::make(ItemKind::image);
    const QImage source = pattern({1000, 800});
    item->setImage(Image::fromPixels(source));
    item->setCrop({0.25, 0.25, 0.5, 0.5});
    const ImageRef cropped = item->croppedImage(std::nullopt);
    ASSERT_TRUE(cropped);
    EXPECT_EQ(cropped->size(), QSize(500, 400));
    EXPECT_EQ(cropped->pixels().pixel(0, 0), source.pixel(250, 200));
    EXPECT_EQ(cropped->pixels().pixel(499, 399), source.pixel(749, 599));
    EXPECT_EQ(item->croppedImage(std::nullopt), cropped); // cached
    item->setCrop({0.25, 0.25, 0.5, 0.5});
    EXPECT_NE(item->croppedImage(std::nullopt), cropped); // any crop write drops it
    // A reduced tier crops in the reduced pixels.
    EXPECT_EQ(item->croppedImage(100)->size(), QSize(50, 40));

    item->setGrayscale(true);
    item->setCrop({0, 0, 1, 1});
    const QRgb grey = item->croppedImage(std::nullopt)->pixels().pixel(10, 10);
    EXPECT_EQ(qRed(grey), qGreen(grey));
    EXPECT_EQ(qGreen(grey), qBlue(grey));
}

TEST(DisplayTiers, focusSourceFramesThePictureOnlyWhenItIsMoved)
{
    auto item = BoardItem::make(ItemKind::image);
    item->setImage(Image::fromPixels(pattern({400, 200})));
    item->setSize({200, 100});
    const ImageRef plain = item->focusSourceImage(std::nullopt);
    EXPECT_EQ(plain, item->croppedImage(std::nullopt));

    item->setRotation(M_PI / 2);
    const ImageRef framed = item->focusSourceImage(std::nullopt);
    ASSERT_TRUE(framed);
    EXPECT_NE(framed, plain);
    EXPECT_EQ(framed->size(), QSize(400, 200));
    EXPECT_EQ(item->focusSourceImage(std::nullopt), framed);
    // The output limit bounds the longer side.
    EXPECT_EQ(item->focusSourceImage(std::nullopt, 100)->size(), QSize(100, 50));
    item->setContentZoom(2);
    EXPECT_NE(item->focusSourceImage(std::nullopt, 100), framed);
}

TEST(DisplayTiers, pictureWritesAndDestructionDropPreviewsAndDecodes)
{
    auto item = largeItem();
    item->croppedImage(320);
    EXPECT_EQ(item->previewPixelLimit(), 320);
    // Releasing off-screen detail keeps the preview.
    item->releaseOffscreenDetail();
    EXPECT_EQ(item->previewPixelLimit(), 320);
    EXPECT_FALSE(item->displaySource());
    item->setFrameIndex(0); // unchanged: nothing dropped
    EXPECT_EQ(item->previewPixelLimit(), 320);
    item->setImage(item->image()); // the same picture still counts as a new one
    EXPECT_FALSE(item->previewPixelLimit());

    item->croppedImage(320);
    item->availableDisplayLimit(1024, false, true, {});
    const auto job = item->pendingDecode();
    ASSERT_TRUE(job);
    const QUuid id = item->previewID();
    item.reset();
    EXPECT_TRUE(job->isCancelled());
    EXPECT_FALSE(BoardItem::previews().object(id));
    settleDecodes();
}

TEST(DisplayTiers, animatedItemsDrawTheirCurrentFrame)
{
    auto item = BoardItem::make(ItemKind::image);
    const QByteArray gif = *GifWriter::solidFrames({40, 20}, {Qt::red, Qt::green, Qt::blue});
    item->setAnimation(AnimatedImage::make(gif));
    item->setOriginalData(gif);
    EXPECT_TRUE(item->supportsPlayback());
    EXPECT_EQ(item->croppedImage(20)->size(), QSize(20, 10));
    EXPECT_EQ(item->croppedImage(20)->pixels().pixel(5, 5), qRgb(255, 0, 0));
    item->setFrameIndex(2);
    EXPECT_FALSE(item->displaySource());
    EXPECT_EQ(item->croppedImage(20)->pixels().pixel(5, 5), qRgb(0, 0, 255));
    EXPECT_EQ(item->currentImage()->size(), QSize(40, 20));
    // Animations never enter the preview cache.
    EXPECT_FALSE(item->previewPixelLimit());
}
