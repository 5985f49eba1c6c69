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

int longestSideOf(const ImageRef& image)
{
    return image ? std::max(image->width(), image->height()) : 0;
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

// Whatever its size, a still picture is decoded or reduced on the decoding queue; a draw gets
// only what is already held. Animations play from their frames and an item without a picture
// has nothing to decode.
TEST(DisplayTiers, stillPicturesOfAnySizeComeFromTheDecodingQueue)
{
    const QByteArray gif
        = *GifWriter::write({{solid({4, 4}, Qt::red)}, {solid({4, 4}, Qt::blue)}}, {4000, 4000});
    auto animated = BoardItem::make(ItemKind::image);
    animated->setAnimation(AnimatedImage::make(gif));
    animated->setOriginalData(gif);
    ASSERT_EQ(animated->imageSize(), QSizeF(4000, 4000));
    EXPECT_EQ(animated->availableDisplayLimit(512, false, true, {}), 512);
    EXPECT_FALSE(animated->pendingDecode());
    auto empty = BoardItem::make(ItemKind::image);
    EXPECT_EQ(empty->availableDisplayLimit(512, false, true, {}), 512);
    EXPECT_FALSE(empty->pendingDecode());

    const QByteArray smallPng = encode(solid({300, 200}, Qt::red), "png");
    auto tiny = BoardItem::make(ItemKind::image);
    tiny->setImage(ImageCodec::decode(smallPng));
    tiny->setOriginalData(smallPng);
    auto heldSmall = BoardItem::make(ItemKind::image);
    heldSmall->setImage(Image::fromPixels(solid({300, 200}, Qt::green)));
    auto heldLarge = BoardItem::make(ItemKind::image);
    heldLarge->setImage(Image::fromPixels(solid({2400, 1600}, Qt::blue)));
    struct Case
    {
        const char* name;
        BoardItemPtr item;
        int request;
        std::optional<int> drawnAtOnce;
        std::optional<int> queued;
        int publishedLongest;
    } cases[] = {
        {"photo under 4 MP", largeItem({1999, 2000}), 512, std::nullopt, 512, 512},
        {"photo over 4 MP", largeItem({2000, 2000}), 512, std::nullopt, 512, 512},
        {"small file, whole", tiny, 320, std::nullopt, 300, 300},
        // Pixels that are held are drawn as they are while a reduction of a large one is made.
        {"held pixels, whole", heldSmall, 320, 300, std::nullopt, 300},
        {"held pixels, reduced", heldLarge, 512, 2400, 512, 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int redraws = 0;
        EXPECT_EQ(c.item->availableDisplayLimit(c.request, false, true, [&] { ++redraws; }), c.drawnAtOnce);
        EXPECT_EQ(c.item->pendingLimit(), c.queued);
        // What a draw is given is held already: drawing it makes no new picture.
        const ImageRef held = c.item->displaySource();
        if (c.drawnAtOnce) {
            ASSERT_TRUE(c.item->croppedImage(*c.drawnAtOnce));
            EXPECT_EQ(c.item->displaySource(), held);
        }
        settleDecodes();
        EXPECT_EQ(redraws, c.queued ? 1 : 0);
        ASSERT_TRUE(c.item->displaySource());
        EXPECT_EQ(longestSideOf(c.item->displaySource()), c.publishedLongest);
        const std::optional<int> now = c.item->availableDisplayLimit(c.request, false, true, {});
        ASSERT_TRUE(now);
        EXPECT_EQ(longestSideOf(c.item->croppedImage(*now)), c.publishedLongest);
        EXPECT_FALSE(c.item->pendingDecode());
    }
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

// A view that wants something at once (Focus) gets the small preview from the queue first, and
// the tier it asked for is queued once the preview is in; asking again meanwhile keeps the
// preview's decode.
TEST(DisplayTiers, anImmediatePreviewIsDecodedFirstThenTheDetail)
{
    auto item = largeItem();
    int redraws = 0;
    const auto redraw = [&] { ++redraws; };
    EXPECT_EQ(item->availableDisplayLimit(1024, true, true, redraw), std::nullopt);
    EXPECT_EQ(item->pendingLimit(), 320);
    const auto preview = item->pendingDecode();
    EXPECT_EQ(item->availableDisplayLimit(1024, true, true, redraw), std::nullopt);
    EXPECT_EQ(item->pendingDecode(), preview);
    settleDecodes();
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(item->previewPixelLimit(), 320);
    EXPECT_EQ(item->availableDisplayLimit(1024, true, true, redraw), 320);
    EXPECT_EQ(item->pendingLimit(), 1024);
    settleDecodes();
    EXPECT_EQ(redraws, 2);
    EXPECT_EQ(item->availableDisplayLimit(1024, true, true, redraw), 1024);
    EXPECT_FALSE(item->pendingDecode());

    // A small picture's preview is the picture itself: no second decode.
    auto small = largeItem({300, 200});
    EXPECT_EQ(small->availableDisplayLimit(4096, true, true, {}), std::nullopt);
    EXPECT_EQ(small->pendingLimit(), 300);
    settleDecodes();
    EXPECT_EQ(small->availableDisplayLimit(4096, true, true, {}), 300);
    EXPECT_FALSE(small->pendingDecode());
}

// A small picture's kept preview is the whole picture: a view that finds it again, as Focus does
// once the board has let go of its tiers, draws it without decoding the picture on its own
// thread, which for an SVG means decoding every picture it embeds.
TEST(DisplayTiers, aPreviewOfTheWholePictureIsDrawnWithoutADecode)
{
    auto item = largeItem({300, 200});
    EXPECT_EQ(item->availableDisplayLimit(4096, true, true, {}), std::nullopt);
    settleDecodes();
    const ImageRef preview = item->displaySource();
    ASSERT_TRUE(preview);
    item->releaseDisplayImages();

    EXPECT_EQ(item->availableDisplayLimit(4096, true, true, {}), 300);
    EXPECT_FALSE(item->pendingDecode());
    EXPECT_EQ(item->decodedLimit(), std::nullopt);
    EXPECT_EQ(item->croppedImage(300), preview);
    EXPECT_EQ(item->focusSourceForView(300, 4096, {}), preview);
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

TEST(DisplayTiers, dataThatDoesNotDecodeIsToldAndNotDecodedAgain)
{
    // The header reads, the pixels do not.
    const QByteArray png = encode(solid({2100, 2000}, Qt::red), "png").left(120);
    for (bool withPreview : {false, true}) {
        SCOPED_TRACE(withPreview ? "with a preview" : "without a preview");
        auto item = BoardItem::make(ItemKind::image);
        item->setImage(ImageCodec::decode(png));
        ASSERT_TRUE(item->image());
        item->setOriginalData(png);
        const ImageRef preview = Image::fromPixels(solid({320, 305}, Qt::blue));
        if (withPreview)
            BoardItem::previews().setObject(item->previewID(), preview, preview->cost());
        const std::optional<int> held = withPreview ? std::optional(320) : std::nullopt;
        int redraws = 0;
        EXPECT_EQ(item->availableDisplayLimit(1024, false, true, [&] { ++redraws; }), held);
        EXPECT_FALSE(item->pictureUndecodable()) << "not known before a decode";
        settleDecodes();
        EXPECT_EQ(redraws, 1);
        EXPECT_TRUE(item->pictureUndecodable());
        for (int draw = 0; draw < 3; ++draw) {
            // Nothing is drawn from the picture, at this tier or another, and nothing is decoded
            // again: the view draws the card that says so.
            for (int request : {1024, 1280, 320}) {
                EXPECT_EQ(item->availableDisplayLimit(request, true, true, [&] { ++redraws; }), std::nullopt);
                EXPECT_FALSE(item->pendingDecode());
            }
            EXPECT_FALSE(item->croppedImage(320));
        }
        settleDecodes();
        EXPECT_EQ(redraws, 1);
        // Views letting go of what they drew do not forget it.
        item->releaseDisplayImages();
        EXPECT_TRUE(item->pictureUndecodable());
        // A new picture does.
        item->setOriginalData(png);
        EXPECT_FALSE(item->pictureUndecodable());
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

// Focus frames a picture moved in its card on the decoding queue; the framing made before is
// drawn until the new one is in.
TEST(DisplayTiers, aViewsFramingIsMadeOnTheDecodingQueue)
{
    auto item = BoardItem::make(ItemKind::image);
    item->setImage(Image::fromPixels(pattern({400, 200})));
    item->setSize({200, 100});
    int redraws = 0;
    const auto redraw = [&] { ++redraws; };
    EXPECT_EQ(item->focusSourceForView(400, 400, redraw), item->croppedImage(400)) << "untouched: as it is";

    item->setRotation(M_PI / 2);
    EXPECT_EQ(item->focusSourceForView(400, 400, redraw), nullptr);
    EXPECT_EQ(item->focusSourceForView(400, 400, redraw), nullptr);
    settleDecodes();
    EXPECT_EQ(redraws, 1);
    const ImageRef framed = item->focusSourceForView(400, 400, redraw);
    ASSERT_TRUE(framed);
    EXPECT_EQ(framed->size(), QSize(400, 200));
    EXPECT_EQ(framed->pixels(), item->focusSourceImage(400, 400)->pixels());

    item->setContentZoom(2);
    EXPECT_EQ(item->focusSourceForView(400, 400, redraw), framed) << "the earlier framing meanwhile";
    settleDecodes();
    EXPECT_EQ(redraws, 2);
    EXPECT_NE(item->focusSourceForView(400, 400, redraw), framed);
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
