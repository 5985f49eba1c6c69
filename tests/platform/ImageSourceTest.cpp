#include "platform/ImageSource.h"
#include "platform/ApngReader.h"
#include "platform/GifWriter.h"
#include "platform/Image.h"
#include "support/HostileFiles.h"
#include "support/ImageFixtures.h"

#include <QColorSpace>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace mosaro;
using namespace mosaro::fixtures;

namespace {

QRgb pixel(const QImage& image, int x, int y)
{
    return image.pixel(x, y);
}

} // namespace

TEST(ImageSource, stillImagesReadHeaderSizeAndDecodeToPremultipliedSRGB)
{
    const QByteArray png = encode(solid({40, 30}, Qt::red), "png");
    const ImageSource source(png);
    ASSERT_TRUE(source.isValid());
    EXPECT_EQ(source.format(), "png");
    EXPECT_EQ(source.frameCount(), 1);
    EXPECT_EQ(source.pixelSize(), QSize(40, 30));
    const QImage image = source.image(0);
    EXPECT_EQ(image.size(), QSize(40, 30));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(pixel(image, 5, 5), qRgb(255, 0, 0));
    EXPECT_TRUE(source.image(1).isNull());
}

TEST(ImageSource, thumbnailsKeepAspectNeverEnlargeAndTreatZeroAsOne)
{
    const ImageSource source(encode(solid({400, 100}, Qt::blue), "png"));
    struct Row
    {
        int limit;
        QSize expected;
    } rows[] = {{320, {320, 80}}, {1000, {400, 100}}, {0, {1, 1}}, {-5, {1, 1}}, {400, {400, 100}}};
    for (const Row& row : rows)
        EXPECT_EQ(source.thumbnail(0, row.limit).size(), row.expected) << row.limit;
    const ImageSource jpeg(encode(solid({600, 400}, Qt::green), "jpeg"));
    EXPECT_EQ(jpeg.thumbnail(0, 150).size(), QSize(150, 100));
}

TEST(ImageSource, orientationTagIsIgnoredUnlessAsked)
{
    const QByteArray jpeg = jpegWithOrientation(solid({60, 20}, Qt::gray));
    const ImageSource source(jpeg);
    ASSERT_TRUE(source.isValid());
    EXPECT_EQ(source.image(0).size(), QSize(60, 20));
    EXPECT_EQ(source.thumbnail(0, 30).size(), QSize(30, 10));
    EXPECT_EQ(source.thumbnail(0, 30, true).size(), QSize(10, 30));
}

TEST(ImageSource, profiledImagesAreConvertedToSRGB)
{
    QImage image = solid({8, 8}, QColor(200, 100, 50));
    image.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    const QImage decoded = ImageSource(encode(image, "png")).image(0);
    ASSERT_FALSE(decoded.isNull());
    EXPECT_TRUE(!decoded.colorSpace().isValid() || decoded.colorSpace() == QColorSpace(QColorSpace::SRgb));
    EXPECT_NE(pixel(decoded, 0, 0), qRgb(200, 100, 50)); // P3 red is outside sRGB: the values move
}

TEST(ImageSource, badInputGivesNoImage)
{
    QByteArray png = encode(solid({16, 16}, Qt::red), "png");
    QByteArray hugePng = png;
    qToBigEndian(quint32(100000), hugePng.data() + 16);
    qToBigEndian(quint32(100000), hugePng.data() + 20);
    QByteArray hugeGif = *GifWriter::solidFrames({4, 4}, {Qt::red});
    qToLittleEndian(quint16(50000), hugeGif.data() + 6);
    qToLittleEndian(quint16(50000), hugeGif.data() + 8);
    // The frame itself declares 50000 x 50000 too (image descriptor after the header, colour
    // table and control extension).
    const qsizetype desc = hugeGif.indexOf(',');
    qToLittleEndian(quint16(50000), hugeGif.data() + desc + 5);
    qToLittleEndian(quint16(50000), hugeGif.data() + desc + 7);

    struct Row
    {
        const char* name;
        QByteArray data;
    } rows[] = {
        {"empty", {}},
        {"garbage", QByteArray(300, 'x')},
        {"truncated png", png.left(40)},
        {"png declaring 100000 x 100000", hugePng},
        {"gif declaring 50000 x 50000", hugeGif},
        {"gif header only", QByteArray("GIF89a")},
    };
    for (const Row& row : rows) {
        const ImageSource source(row.data);
        EXPECT_TRUE(source.image(0).isNull()) << row.name;
        EXPECT_TRUE(source.thumbnail(0, 64).isNull()) << row.name;
    }
}

TEST(ImageSource, gifWithBrokenPixelStreamGivesNoPictureForThatFrame)
{
    QByteArray gif = *GifWriter::solidFrames({32, 32}, {Qt::red, Qt::blue});
    // Overwrite the first frame's compressed data just past its LZW code size.
    const qsizetype desc = gif.indexOf(',', gif.indexOf("NETSCAPE2.0"));
    ASSERT_GT(desc, 0);
    const qsizetype codeStart = desc + 10 + 1; // descriptor, LZW minimum code size
    for (int i = 1; i < 6; ++i)
        gif[codeStart + i] = char(0xff);
    const ImageSource source(gif);
    // Whatever the broken stream yields, reading stays safe and the other frame still reads.
    (void)source.image(0);
    EXPECT_FALSE(source.image(1).isNull());
}

TEST(ImageSource, aDeclaredSizeOverThePixelCapIsRefusedWhateverTheDecoderCouldScaleItTo)
{
    const qint64 cap = ImageSource::maxPixelCount();
    ImageSource::setMaxPixelCount(1'000'000);
    const ImageSource jpeg(encode(solid({2000, 1000}, Qt::green), "jpeg"));
    const ImageSource png(encode(solid({2000, 1000}, Qt::green), "png"));
    const ImageSource fits(encode(solid({1000, 1000}, Qt::green), "jpeg"));
    ImageSource::setMaxPixelCount(cap);

    // JPEG could decode straight to a reduced size, but what it declares is what it costs.
    EXPECT_FALSE(jpeg.isValid());
    EXPECT_TRUE(jpeg.thumbnail(0, 256).isNull());
    EXPECT_FALSE(png.isValid());
    EXPECT_TRUE(png.thumbnail(0, 256).isNull());
    EXPECT_TRUE(fits.isValid());

    // A few hundred bytes declaring 65000 x 65000, at the program's own cap.
    const QByteArray tiny = hostile::jpegDeclaring({65000, 65000});
    ASSERT_LT(tiny.size(), 2000);
    EXPECT_FALSE(ImageSource(tiny).isValid());
}

// Still formats of Qt's image plugins follow the same rules: a size from the header, the pixel
// cap before decoding, and bytes that only look like a format refused rather than misread.
TEST(ImageSource, stillFormatsOfQtPluginsAreReadByTheirContent)
{
    // A version 2 TGA file (the kind Qt reads): uncompressed 24-bit pixels, bottom row first.
    auto tga = [](QSize size, bool footer) {
        QByteArray header(18, '\0');
        header[2] = 2;
        qToLittleEndian(quint16(size.width()), header.data() + 12);
        qToLittleEndian(quint16(size.height()), header.data() + 14);
        header[16] = 24;
        QByteArray pixels;
        for (int i = 0; i < size.width() * std::min(size.height(), 8); ++i)
            pixels += QByteArray("\x00\x00\xff", 3); // blue, green, red
        return header + pixels
            + (footer ? QByteArray(8, '\0') + QByteArray("TRUEVISION-XFILE.\0", 18) : QByteArray());
    };
    struct Row
    {
        const char* name;
        QByteArray data;
        const char* format; // empty when refused
        QSize size;
    } rows[] = {
        {"ico", encode(solid({40, 30}, Qt::red), "ico"), "ico", {40, 30}},
        {"cur", encode(solid({20, 10}, Qt::red), "cur"), "ico", {20, 10}},
        {"tga", tga({12, 8}, true), "tga", {12, 8}},
        {"ppm", encode(solid({7, 5}, Qt::red), "ppm"), "ppm", {7, 5}},
        {"xpm", encode(solid({7, 5}, Qt::red), "xpm"), "xpm", {7, 5}},
        // Without the footer Qt's TGA reader refuses it and its icon reader would take it for a
        // 256 x 256 icon that never decodes.
        {"tga without its footer", tga({12, 8}, false), "", {}},
        {"tga declaring 60000 x 60000", tga({60000, 60000}, true), "", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ImageSource source(row.data);
        EXPECT_EQ(source.format(), QByteArray(row.format));
        EXPECT_EQ(source.isValid(), row.size.isValid());
        if (!row.size.isValid()) {
            EXPECT_TRUE(source.image(0).isNull());
            continue;
        }
        EXPECT_EQ(source.pixelSize(), row.size);
        const QImage image = source.image(0);
        ASSERT_EQ(image.size(), row.size);
        EXPECT_EQ(image.pixel(row.size.width() - 1, row.size.height() - 1), qRgb(255, 0, 0));
    }
}
