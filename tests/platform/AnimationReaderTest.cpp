#include "platform/AnimationReader.h"
#include "platform/ApngReader.h"
#include "platform/GifReader.h"
#include "platform/GifWriter.h"
#include "platform/ImageSource.h"
#include "platform/WebpReader.h"
#include "support/HostileFiles.h"
#include "support/ImageFixtures.h"

#include <gtest/gtest.h>

using namespace mosaro;
using namespace mosaro::fixtures;

namespace {

constexpr QRgb red = 0xffff0000;
constexpr QRgb green = 0xff00ff00;
constexpr QRgb blue = 0xff0000ff;
constexpr QRgb clear = 0;

// Three 4 x 4 frames on an 8 x 8 canvas, drawn on one another with each disposal:
// frame 0 fills the canvas red and is kept; frame 1 puts green in the top-left quarter and is
// restored to the previous canvas; frame 2 puts blue in the bottom-right quarter and clears it.
QByteArray disposalGif()
{
    return *GifWriter::write({
        {solid({8, 8}, Qt::red), 0.1, {0, 0}, 1},
        {solid({4, 4}, Qt::green), 0.2, {0, 0}, 3},
        {solid({4, 4}, Qt::blue), 0.3, {4, 4}, 2},
        {solid({2, 2}, Qt::transparent), 0.1, {0, 0}, 1},
    });
}

} // namespace

TEST(GifReader, compositesFramesWithTheirDisposalInAnyOrder)
{
    const auto reader = AnimationReader::make(disposalGif());
    ASSERT_TRUE(reader);
    ASSERT_EQ(reader->frameCount(), 4);
    EXPECT_EQ(reader->canvasSize(), QSize(8, 8));
    struct Row
    {
        int frame;
        QRgb topLeft, bottomRight;
    } rows[] = {
        {0, red, red}, {1, green, red}, {2, red, blue}, // frame 1 was restored to the previous canvas
        {3, red, clear}, // frame 2 cleared its rectangle
    };
    // Forward, backward and jumping reads give the same pictures.
    for (int order : {0, 1}) {
        for (int i = 0; i < 4; ++i) {
            const Row& row = rows[order == 0 ? i : 3 - i];
            const QImage image = reader->frame(row.frame);
            ASSERT_FALSE(image.isNull());
            EXPECT_EQ(image.pixel(1, 1), row.topLeft) << row.frame;
            EXPECT_EQ(image.pixel(6, 6), row.bottomRight) << row.frame;
        }
    }
    EXPECT_NEAR(*reader->frameInfo(1).delay, 0.2, 1e-9);
    EXPECT_TRUE(reader->frame(4).isNull());
    EXPECT_TRUE(reader->frame(-1).isNull());
}

TEST(GifReader, readFramesAreNotDecodedAgainForALaterFrame)
{
    std::vector<QColor> colors;
    for (int i = 0; i < 200; ++i)
        colors.push_back(QColor::fromHsv(i, 255, 255));
    const auto reader = AnimationReader::make(*GifWriter::solidFrames({16, 16}, colors));
    ASSERT_EQ(reader->frameCount(), 200);
    ASSERT_FALSE(reader->frame(150).isNull());
    const qint64 first = reader->framesDecoded();
    EXPECT_EQ(first, 151);
    // Going back, then forward again, decodes only the frames asked for.
    reader->frame(40);
    reader->frame(151);
    EXPECT_LE(reader->framesDecoded() - first, 2);
}

TEST(ApngReader, compositesWithBlendAndDisposalAndReadsDelays)
{
    const QByteArray data = apng({8, 8},
        {
            {solid({8, 8}, Qt::red), {0, 0}, 1, 10, 0, 0},
            {solid({4, 4}, QColor(0, 255, 0, 0)), {0, 0}, 5, 1000, 2, 1}, // transparent over: no change
            {solid({4, 4}, QColor(0, 0, 255, 0)), {4, 4}, 0, 0, 1, 0}, // transparent source: a hole
            {solid({2, 2}, Qt::green), {0, 0}, 3, 0, 0, 0},
        });
    const auto reader = AnimationReader::make(data);
    ASSERT_TRUE(reader);
    ASSERT_EQ(reader->frameCount(), 4);
    EXPECT_EQ(reader->frame(1).pixel(1, 1), red);
    EXPECT_EQ(reader->frame(2).pixel(6, 6), clear);
    EXPECT_EQ(reader->frame(2).pixel(1, 1), red);
    EXPECT_EQ(reader->frame(3).pixel(1, 1), green);
    EXPECT_EQ(reader->frame(3).pixel(6, 6), clear); // frame 2's rectangle was cleared after it
    EXPECT_EQ(reader->frame(3).pixel(3, 0), red);
    EXPECT_NEAR(*reader->frameInfo(0).delay, 0.1, 1e-9);
    EXPECT_NEAR(*reader->frameInfo(1).delay, 0.005, 1e-9);
    EXPECT_NEAR(*reader->frameInfo(2).delay, 0.0, 1e-9);
    EXPECT_NEAR(*reader->frameInfo(3).delay, 0.03, 1e-9); // a denominator of 0 means hundredths
}

TEST(ApngReader, frameOutsideTheCanvasEndsTheFrames)
{
    const QByteArray data = apng({8, 8},
        {
            {solid({8, 8}, Qt::red)},
            {solid({4, 4}, Qt::green), {2, 2}},
            {solid({4, 4}, Qt::blue), {6, 6}}, // reaches past the canvas
            {solid({4, 4}, Qt::blue), {0, 0}},
        });
    const ImageSource source(data);
    EXPECT_EQ(source.frameCount(), 2);
    EXPECT_EQ(source.image(1).pixel(3, 3), green);
}

TEST(ApngReader, stillPngAndSingleFrameAnimationAreStills)
{
    EXPECT_FALSE(AnimationReader::make(encode(solid({4, 4}, Qt::red), "png")));
    const ImageSource single(apng({4, 4}, {{solid({4, 4}, Qt::blue)}}));
    EXPECT_EQ(single.frameCount(), 1);
    EXPECT_EQ(single.image(0).pixel(0, 0), blue);
}

TEST(WebpReader, readsFramesDurationsAndDisposal)
{
    const QByteArray data = animatedWebp({8, 8},
        {
            {solid({8, 8}, Qt::red), {0, 0}, 70, false, true},
            {solid({4, 4}, Qt::green), {4, 4}, 250, true, true},
            {solid({2, 2}, Qt::blue), {0, 0}, 100, false, false},
        });
    const ImageSource source(data);
    ASSERT_EQ(source.frameCount(), 3);
    EXPECT_EQ(source.format(), "webp");
    EXPECT_NEAR(*source.frameDelay(0), 0.07, 1e-9);
    EXPECT_NEAR(*source.frameDelay(1), 0.25, 1e-9);
    EXPECT_EQ(source.image(1).pixel(6, 6), green);
    EXPECT_EQ(source.image(2).pixel(6, 6), clear);
    EXPECT_EQ(source.image(2).pixel(1, 1), blue);
    EXPECT_EQ(source.image(2).pixel(3, 3), red);
}

TEST(AnimationReaders, truncatedFilesGiveFewerFramesOrNone)
{
    const QByteArray files[] = {
        disposalGif(),
        apng({8, 8}, {{solid({8, 8}, Qt::red)}, {solid({8, 8}, Qt::green)}, {solid({8, 8}, Qt::blue)}}),
        animatedWebp(
            {8, 8}, {{solid({8, 8}, Qt::red)}, {solid({8, 8}, Qt::green)}, {solid({8, 8}, Qt::blue)}}),
    };
    for (const QByteArray& file : files) {
        const int full = ImageSource(file).frameCount();
        EXPECT_GE(full, 3);
        for (qsizetype cut = 1; cut < file.size(); cut += 7) {
            const ImageSource source(file.left(cut));
            EXPECT_LE(source.frameCount(), full);
            for (int i = 0; i < source.frameCount(); ++i)
                (void)source.image(i);
        }
    }
}

TEST(ApngReader, aDefaultImageBeforeTheFirstFrameControlIsNotAFrame)
{
    QByteArray data = apng({8, 8},
        {
            {solid({8, 8}, Qt::red)},
            {solid({8, 8}, Qt::green)},
            {solid({8, 8}, Qt::blue)},
        });
    // Drop the first frame control: the red image data becomes a still default picture.
    const qsizetype fctl = data.indexOf("fcTL") - 4;
    data.remove(fctl, 12 + 26);
    const ImageSource source(data);
    ASSERT_EQ(source.frameCount(), 2);
    EXPECT_EQ(source.image(0).pixel(3, 3), green);
    EXPECT_EQ(source.image(1).pixel(3, 3), blue);
}

// Each reader refuses a canvas over the cap for animations itself, however few bytes declare it,
// so no caller can be made to compose one; a single frame is a still and held to the pixel cap.
TEST(AnimationReaders, eachRefusesAnAnimatedCanvasOverTheCap)
{
    const int side = 4096;
    ASSERT_EQ(qint64(side) * side, AnimationReader::maxAnimatedCanvasPixels);
    const QImage tiny = solid({4, 4}, Qt::red);
    using Make = std::function<bool(const QByteArray&, bool*)>;
    struct Format
    {
        const char* name;
        std::function<QByteArray(QSize, int)> file;
        Make make;
    };
    const Format formats[] = {
        {"GIF", [](QSize canvas, int frames) { return hostile::gifWithCanvas(canvas, frames); },
            [](const QByteArray& d, bool* refused) { return bool(GifReader::make(d, refused)); }},
        {"APNG",
            [&](QSize canvas, int frames) {
                return apng(canvas, std::vector<ApngFrame>(size_t(frames), {tiny}));
            },
            [](const QByteArray& d, bool* refused) { return bool(ApngReader::make(d, refused)); }},
        {"WebP",
            [&](QSize canvas, int frames) {
                return animatedWebp(canvas, std::vector<WebpFrame>(size_t(frames), {tiny}));
            },
            [](const QByteArray& d, bool* refused) { return bool(WebpReader::make(d, refused)); }},
    };
    struct Case
    {
        const char* name;
        QSize canvas;
        int frames;
        bool read;
    };
    const Case cases[] = {
        {"25 megapixels", {5000, 5000}, 2, false},
        {"one row over the cap", {side, side + 1}, 2, false},
        {"at the cap", {side, side}, 2, true},
        {"one frame over the cap", {5000, 5000}, 1, true},
    };
    for (const Format& format : formats) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(format.name) + ": " + c.name);
            const QByteArray data = format.file(c.canvas, c.frames);
            bool refused = false;
            EXPECT_EQ(format.make(data, &refused), c.read);
            EXPECT_EQ(refused, !c.read);
            EXPECT_EQ(ImageSource(data).isValid(), c.read);
        }
    }
    // Made by the fixture as the fuzzer met it: a few hundred bytes.
    EXPECT_LT(apng({5000, 5000}, {{tiny}, {tiny}}).size(), 400);
}
