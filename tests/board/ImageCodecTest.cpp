/*
 * Checks how encoded bytes become image handles, thumbnails and PNG data, and what memory a decode
 * is expected to take. Most inputs are solid pictures encoded in memory, so sizes and colours are
 * known exactly; only the animated loader is given files, in a temporary folder. Null images,
 * bytes that are no picture, missing files and frame indexes past the end must each give an empty
 * result.
 */
#include "board/ImageCodec.h"
#include "board/AnimatedImage.h"
#include "platform/GifWriter.h"
#include "support/ImageFixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mosaro;
using namespace mosaro::fixtures;

TEST(ImageCodec, decodeGivesAHandleOnTheBytesWithTheHeaderSize)
{
    const QByteArray png = encode(solid({50, 40}, Qt::red), "png");
    const ImageRef image = ImageCodec::decode(png);
    ASSERT_TRUE(image);
    // This is asked before pixels() is called below: the size and the bytes are available from a
    // handle that holds no decoded pixels.
    EXPECT_FALSE(image->holdsPixels());
    EXPECT_EQ(image->size(), QSize(50, 40));
    EXPECT_EQ(image->data(), png);
    EXPECT_EQ(image->pixels().pixel(10, 10), qRgb(255, 0, 0));
    EXPECT_FALSE(ImageCodec::decode(QByteArray("not an image")));
    EXPECT_FALSE(ImageCodec::decode({}));
}

// A decode of an SVG holds the pictures it embeds at their own sizes, however small the SVG is:
// the handle carries their pixels, so that decodes on several threads are held to the memory
// they take together, and the check of a file read for an import counts them.
TEST(ImageCodec, anSvgsDecodeIsCostedWithWhatItEmbeds)
{
    const QByteArray inner = "<svg xmlns='http://www.w3.org/2000/svg' width='4000' height='3000'/>";
    const QByteArray svg
        = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
          "width='20' height='20'><image width='20' height='20' "
          "xlink:href='data:image/svg+xml;base64,"
        + inner.toBase64() + "'/></svg>";
    const ImageRef image = ImageCodec::decode(svg);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(20, 20));
    // The embedded picture counts 4000 × 3000 = 12,000,000 pixels, although the SVG itself covers
    // only 20 × 20 = 400.
    EXPECT_EQ(image->embeddedPixelCount(), 4000 * 3000);
    // At four bytes a pixel this is 48,000,000 bytes. Both costs are compared with "at least",
    // since they may count more than the embedded picture.
    const size_t embeddedBytes = size_t(4000) * 3000 * 4;
    EXPECT_GE(
        ImageCodec::decodeMemoryCost(svg, QSizeF(image->size()), image->embeddedPixelCount()), embeddedBytes);
    EXPECT_GE(ImageCodec::checkMemoryCost(ImageSource(svg)), embeddedBytes);

    const QByteArray png = encode(solid({50, 40}, Qt::red), "png");
    EXPECT_EQ(ImageCodec::decode(png)->embeddedPixelCount(), 0);
    // A raster picture embeds nothing, so its check costs exactly its own pixels: 50 × 40 × 4 =
    // 8000 bytes.
    EXPECT_EQ(ImageCodec::checkMemoryCost(ImageSource(png)), size_t(50) * 40 * 4);
}

TEST(ImageCodec, loadAnimatedReadsStillsAndAnimations)
{
    QTemporaryDir dir;
    // The file is closed when the lambda returns, so the loader finds all the bytes on disk under
    // the returned path.
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    };
    const QByteArray png = encode(solid({20, 10}, Qt::red), "png");
    const auto still = ImageCodec::loadAnimated(write("still.png", png));
    ASSERT_TRUE(still);
    EXPECT_EQ(still->image->size(), QSize(20, 10));
    EXPECT_EQ(still->data, png);
    EXPECT_FALSE(still->animation);

    const QByteArray gif = *GifWriter::solidFrames({12, 8}, {Qt::red, Qt::blue});
    // The loader takes a URL as well as a path; this call covers the URL form.
    const auto animated = ImageCodec::loadAnimated(QUrl::fromLocalFile(write("two.gif", gif)));
    ASSERT_TRUE(animated);
    EXPECT_EQ(animated->data, gif);
    ASSERT_TRUE(animated->animation);
    EXPECT_EQ(animated->animation->frameCount(), 2);
    // The still image that comes with an animation is its first frame, here the red one.
    EXPECT_EQ(animated->image->pixels().pixel(0, 0), qRgb(255, 0, 0));

    EXPECT_FALSE(ImageCodec::loadAnimated(dir.filePath("missing.png")));
    // A .png name doesn't make a picture: the contents decide.
    EXPECT_FALSE(ImageCodec::loadAnimated(write("text.png", "hello")));
}

TEST(ImageCodec, utiComesFromTheExtension)
{
    EXPECT_EQ(ImageCodec::uti(QUrl::fromLocalFile("/x/photo.png")), QString("public.png"));
    // The extension is matched whatever its case, and the jpg form maps to the jpeg identifier.
    // Nothing is created at these paths, so the name alone has to be enough.
    EXPECT_EQ(ImageCodec::uti(QString("/x/photo.JPG")), QString("public.jpeg"));
    EXPECT_FALSE(ImageCodec::uti(QString("/x/photo")));
}

// The other side follows in proportion and is never less than one pixel: 4000 × 1000 at 320 gives
// 1000 × 320 / 4000 = 80, while 3 × 1000 gives a width of 0.96 and 101 × 1 at 50 a height of about
// 0.5, both of which become 1.
TEST(ImageCodec, downsampleMakesTheLongestSideTheLimit)
{
    struct Row
    {
        QSize from;
        int limit;
        QSize expected;
    } rows[] = {
        {{4000, 1000}, 320, {320, 80}},
        {{3, 1000}, 320, {1, 320}},
        {{100, 50}, 200, {200, 100}}, // a limit above the longest side enlarges
        {{101, 1}, 50, {50, 1}},
    };
    for (const Row& row : rows) {
        const ImageRef out = ImageCodec::downsample(Image::fromPixels(solid(row.from, Qt::green)), row.limit);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->size(), row.expected);
        EXPECT_EQ(out->pixels().pixel(0, 0), qRgb(0, 255, 0));
    }
    EXPECT_FALSE(ImageCodec::downsample(nullptr, 10));
}

TEST(ImageCodec, thumbnailAndPngData)
{
    const ImageSource source(encode(solid({800, 200}, Qt::blue), "jpeg"));
    EXPECT_EQ(ImageCodec::thumbnail(source, 0, 100)->size(), QSize(100, 25));
    // A limit of zero still gives a picture of one pixel, not an empty result.
    EXPECT_EQ(ImageCodec::thumbnail(source, 0, 0)->size(), QSize(1, 1));
    // The source holds a single picture, so index 1 is past its end.
    EXPECT_FALSE(ImageCodec::thumbnail(source, 1, 100));

    const ImageRef image = Image::fromPixels(solid({7, 5}, QColor(10, 20, 30, 255)));
    const auto png = ImageCodec::pngData(image);
    ASSERT_TRUE(png);
    EXPECT_TRUE(png->startsWith("\x89PNG"));
    const ImageRef back = ImageCodec::decode(*png);
    // (6, 4) is the last pixel of a 7 × 5 picture, so the round trip is checked to its far corner.
    EXPECT_EQ(back->pixels().pixel(6, 4), qRgb(10, 20, 30));
    EXPECT_FALSE(ImageCodec::pngData(nullptr));
}

TEST(ImageCodec, jpegTurnedByItsMetadataDecodesAsStored)
{
    const QByteArray jpeg = jpegWithOrientation(solid({60, 20}, Qt::gray));
    const ImageRef image = ImageCodec::decode(jpeg);
    ASSERT_TRUE(image);
    // The size on the handle and the size of the decoded pixels must agree, and neither may have
    // its sides swapped to 20 × 60 by the orientation.
    EXPECT_EQ(image->size(), QSize(60, 20));
    EXPECT_EQ(image->pixels().size(), QSize(60, 20));
}
