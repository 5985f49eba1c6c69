/*
 * Checks how animations are made from encoded GIF, APNG and WebP bytes, how frame indices and
 * delays are answered, and how decoded frames are cached and budgeted. The fixtures encode solid
 * colours in memory, so one pixel tells which frame came back. Comparing two ImageRefs tests
 * identity, which shows whether a request was served from a cache. The display frame cache and the
 * memory budget outlive a single test, so the tests that count them clear the cache or measure
 * from a starting value.
 */
#include "board/AnimatedImage.h"
#include "board/ImageCodec.h"
#include "platform/AnimationReader.h"
#include "platform/GifWriter.h"
#include "support/HostileFiles.h"
#include "support/ImageFixtures.h"

#include <gtest/gtest.h>

using namespace mosaro;
using namespace mosaro::fixtures;

namespace {

AnimationRef threeFrames()
{
    return AnimatedImage::make(*GifWriter::solidFrames({10, 6}, {Qt::red, Qt::green, Qt::blue}));
}

} // namespace

TEST(AnimatedImage, delaysAreClampedOrDefaulted)
{
    // GIF stores hundredths: 0 -> default, 0.05 kept, 20 -> maximum.
    const auto gif = AnimatedImage::make(*GifWriter::write({
        {solid({4, 4}, Qt::red), 0},
        {solid({4, 4}, Qt::green), 0.05},
        {solid({4, 4}, Qt::blue), 20},
    }));
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->delays(), (std::vector<double>{0.1, 0.05, 10}));

    // Animated PNG stores fractions: 0.005 -> minimum, exactly 0.001 -> default.
    const auto png = AnimatedImage::make(apng({4, 4},
        {
            {solid({4, 4}, Qt::red), {0, 0}, 5, 1000},
            {solid({4, 4}, Qt::green), {0, 0}, 1, 1000},
            {solid({4, 4}, Qt::blue), {0, 0}, 3, 2},
        }));
    ASSERT_TRUE(png);
    // Numerator over denominator gives seconds: 5/1000 is raised to 0.01, 1/1000 becomes the
    // default 0.1, and 3/2 stays 1.5.
    EXPECT_EQ(png->delays(), (std::vector<double>{0.01, 0.1, 1.5}));
}

TEST(AnimatedImage, wrapsIndicesButNotDelays)
{
    const auto a = threeFrames();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->frameCount(), 3);
    EXPECT_EQ(a->pixelSize(), QSize(10, 6));
    struct Row
    {
        qint64 index, wrapped;
    } rows[] = {{-1, 2}, {7, 1}, {0, 0}, {-3, 0}, {-4, 2}, {3, 0}};
    // Wrapping is a floored modulo: -4 over three frames gives 2, where the plain C++ remainder
    // would be -1.
    for (const Row& row : rows)
        EXPECT_EQ(a->wrapped(row.index), row.wrapped) << row.index;
    a->delays();
    // Delays do not wrap: 3 and -1 lie outside 0 to 2 and give the default, while frame() below
    // turns -1 into 2 (blue) and 4 into 1 (green).
    EXPECT_EQ(a->delay(3), AnimatedImage::defaultDelay);
    EXPECT_EQ(a->delay(-1), AnimatedImage::defaultDelay);
    EXPECT_EQ(a->frame(-1)->pixels().pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(a->frame(4)->pixels().pixel(0, 0), qRgb(0, 255, 0));
}

TEST(AnimatedImage, stillsAndBadBytesMakeNoAnimation)
{
    const QByteArray single = *GifWriter::solidFrames({4, 4}, {Qt::red});
    EXPECT_FALSE(AnimatedImage::make(single));
    EXPECT_FALSE(AnimatedImage::isAnimated(single));
    EXPECT_FALSE(AnimatedImage::make(encode(solid({4, 4}, Qt::red), "png")));
    EXPECT_FALSE(AnimatedImage::make("garbage"));
    EXPECT_TRUE(AnimatedImage::isAnimated(*GifWriter::solidFrames({4, 4}, {Qt::red, Qt::blue})));
    EXPECT_TRUE(AnimatedImage::isAnimated(
        animatedWebp({4, 4}, {{solid({4, 4}, Qt::red)}, {solid({4, 4}, Qt::blue)}})));
}

TEST(AnimatedImage, framesComeFromTheSharedCacheUnlessTooLarge)
{
    const auto a = threeFrames();
    const ImageRef full = a->frame(1);
    ASSERT_TRUE(full);
    EXPECT_EQ(full, a->frame(4)); // same wrapped index, same cached object
    const ImageRef reduced = a->displayFrame(1, 5);
    // The limit applies to the longer side: 10 x 6 at limit 5 is halved to 5 x 3.
    EXPECT_EQ(reduced->size(), QSize(5, 3));
    EXPECT_EQ(reduced, a->displayFrame(1, 5));
    EXPECT_NE(reduced, full);

    // Frames on a 3000 x 3000 canvas cost 36 MB each, over the 32 MiB budget: handed out, never
    // cached.
    const auto big = AnimatedImage::make(
        *GifWriter::write({{solid({4, 4}, Qt::red)}, {solid({4, 4}, Qt::blue)}}, {3000, 3000}));
    ASSERT_TRUE(big);
    const ImageRef first = big->frame(0);
    ASSERT_TRUE(first);
    // The first frame is still held here, so a new decode cannot reuse its address and pass for a
    // cached one.
    EXPECT_NE(first, big->frame(0));
}

TEST(AnimatedImage, frameCacheHoldsAtMostTwoHundredFortyFrames)
{
    const auto a = threeFrames();
    // Frames left by earlier tests would otherwise count towards the total.
    AnimatedImage::displayFrames().removeAllObjects();
    // The frame is only 10 pixels wide, yet larger limits must still get entries of their own, or
    // 250 requests could not fill the cache to 240.
    for (int limit = 1; limit <= 250; ++limit)
        a->displayFrame(0, limit);
    EXPECT_EQ(AnimatedImage::displayFrames().count(), 240);
}

TEST(AnimatedImage, thumbnailsShareRoundedSizesAndKeepTheNewest240)
{
    std::vector<QColor> colors(8, Qt::red);
    const auto a = AnimatedImage::make(*GifWriter::solidFrames({200, 100}, colors));
    ASSERT_TRUE(a);
    const ImageRef t = a->thumbnail(7, 96.4);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->size(), QSize(96, 48));
    // 96.4 and 95.6 both round to 96, and index -1 wraps to 7 of eight frames, so all three
    // requests share one thumbnail.
    EXPECT_EQ(t, a->thumbnail(7, 95.6));
    EXPECT_EQ(t, a->thumbnail(-1, 96));
    // A requested size of 3 is raised to 8.
    EXPECT_EQ(a->thumbnail(0, 3)->size(), QSize(8, 4));

    const ImageRef first = a->thumbnail(0, 10);
    // Sizes 11 to 250 add 240 newer thumbnails, just enough to push out the one of size 10.
    for (int s = 11; s < 11 + 240; ++s)
        a->thumbnail(0, s);
    EXPECT_NE(first, a->thumbnail(0, 10));
    const ImageRef recent = a->thumbnail(0, 250);
    EXPECT_EQ(recent, a->thumbnail(0, 250));
}

TEST(AnimatedImage, hostileCanvasesAreRefusedAndPlayingAnimationsShareOneBudget)
{
    const int side = 4096; // the largest square canvas an animation may have
    struct Row
    {
        const char* name;
        QByteArray data;
        bool readable;
    } rows[] = {
        {"tiny GIF with an 11500 x 11500 screen", hostile::gifWithCanvas({11500, 11500}, 2), false},
        {"APNG with an 11500 x 11500 canvas",
            apng({11500, 11500}, {{solid({4, 4}, Qt::red)}, {solid({4, 4}, Qt::blue)}}), false},
        {"GIF one row over the canvas cap", hostile::gifWithCanvas({side, side + 1}, 2), false},
        {"GIF at the canvas cap", hostile::gifWithCanvas({side, side}, 2), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The still decoder and the animation must agree on each row, so a canvas refused by one
        // is not opened by the other.
        EXPECT_EQ(bool(ImageCodec::decode(row.data)), row.readable);
        EXPECT_EQ(bool(AnimatedImage::make(row.data)), row.readable);
    }

    // Each animation at the cap keeps three canvases of 64 MiB while it plays; the shared budget
    // holds two. The third is refused (its item shows its first frame as a still) until one goes.
    const QByteArray atCap = hostile::gifWithCanvas({side, side}, 2);
    // Reservations already held elsewhere reduce what fits, so the expected count starts from this
    // value.
    const qint64 before = AnimationReader::reservedBytes();
    std::vector<AnimationRef> playing;
    for (int i = 0; i < 8; ++i)
        if (AnimationRef animation = AnimatedImage::make(atCap))
            playing.push_back(std::move(animation));
    // One animation takes 4096 x 4096 x 4 x 3 bytes, or 192 MiB, and the division rounds down
    // because a partial share admits nothing.
    EXPECT_EQ(
        playing.size(), size_t((AnimationReader::sharedBudget - before) / (qint64(side) * side * 4 * 3)));
    EXPECT_LE(AnimationReader::reservedBytes(), AnimationReader::sharedBudget);
    // A still decode must work even while the animation budget is used up.
    EXPECT_TRUE(ImageCodec::decode(atCap));
    EXPECT_FALSE(AnimatedImage::make(atCap));
    // Destroying one animation must give its share back, or the next make would fail.
    playing.pop_back();
    EXPECT_TRUE(AnimatedImage::make(atCap));
    playing.clear();
    EXPECT_EQ(AnimationReader::reservedBytes(), before);
}
