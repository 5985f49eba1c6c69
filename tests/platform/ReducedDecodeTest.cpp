/*
 * Compares pictures decoded straight to a small size with whole decodes scaled down afterwards,
 * over several PNG, WebP and TIFF layouts. The pictures are drawn as two flat halves, encoded in
 * memory and handed over as bytes, so no files are needed. The reducing readers answer in three
 * ways: none for a format that is not theirs, a null picture for a damaged file that is, and
 * otherwise the reduced picture.
 */
#include "platform/ImageSource.h"
#include "platform/PngReduction.h"
#include "platform/TiffReduction.h"
#include "platform/WebpReduction.h"
#include "support/ImageFixtures.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <gtest/gtest.h>
#include <png.h>

using namespace mosaro;

namespace {

// Left half opaque red, right half half-transparent blue, in the given format.
QImage halves(QSize size, QImage::Format format)
{
    QImage image(size, QImage::Format_ARGB32);
    // The painter blends over what is already there, so the image has to start transparent for the
    // right half to keep its alpha of 128.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, size.width() / 2, size.height()), QColor(255, 0, 0));
    // The right half takes whatever the left one leaves, so an odd width has no bare column: 601
    // splits into 300 and 301.
    painter.fillRect(
        QRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height()), QColor(0, 0, 255, 128));
    painter.end();
    return image.convertToFormat(format);
}

void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
    // libpng keeps the pointer given to png_set_write_fn and hands it back here; it is the output
    // array.
    static_cast<QByteArray*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), qsizetype(length));
}

// Qt writes no interlaced PNG; this one is 8-bit RGBA, Adam7.
QByteArray interlacedPng(const QImage& source)
{
    const QImage image = source.convertToFormat(QImage::Format_RGBA8888);
    QByteArray bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point with a nonzero value. Both structs are
    // then freed and the array comes back empty, which the test asserts against before decoding.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &bytes, appendBytes, nullptr);
    png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), 8, PNG_COLOR_TYPE_RGBA,
        PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Adam7 has seven passes. With interlace handling on, libpng wants every row of the image in
    // each pass and picks out the pixels that belong to it.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < image.height(); ++y)
            png_write_row(png, image.constScanLine(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// A TIFF as Qt writes it, LZW-compressed when asked.
QByteArray tiff(const QImage& image, bool lzw)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    writer.setCompression(lzw ? 1 : 0);
    writer.write(image);
    return bytes;
}

} // namespace

TEST(ReducedDecode, givesTheColoursOfAWholeDecodeForEveryLayout)
{
    const QSize size(600, 400);
    struct Case
    {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"png rgba 16-bit", fixtures::encode(halves(size, QImage::Format_RGBA64), "png")},
        {"png rgba 8-bit", fixtures::encode(halves(size, QImage::Format_ARGB32), "png")},
        {"png rgb", fixtures::encode(halves(size, QImage::Format_RGB32), "png")},
        {"png palette",
            fixtures::encode(
                halves(size, QImage::Format_ARGB32).convertToFormat(QImage::Format_Indexed8), "png")},
        {"png grey 16-bit",
            fixtures::encode(
                halves(size, QImage::Format_RGB32).convertToFormat(QImage::Format_Grayscale16), "png")},
        {"png interlaced", interlacedPng(halves(size, QImage::Format_ARGB32))},
        {"webp", fixtures::encode(halves(size, QImage::Format_ARGB32), "webp", 100)},
        {"tiff rgba", tiff(halves(size, QImage::Format_ARGB32), false)},
        {"tiff rgb lzw", tiff(halves(size, QImage::Format_RGB32), true)},
        {"tiff grey",
            tiff(halves(size, QImage::Format_RGB32).convertToFormat(QImage::Format_Grayscale8), true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.isEmpty());
        const ImageSource source(c.bytes);
        // The right colours alone would not tell which decoder produced them, so the TIFF reader
        // is also asked directly.
        if (source.format() == "tiff")
            ASSERT_TRUE(TiffReduction::read(c.bytes, {60, 40})) << "read by the reducing decoder";
        // The longer side becomes 60, so 600 by 400 shrinks by ten to 60 by 40.
        const QImage reduced = source.thumbnail(0, 60);
        ASSERT_EQ(reduced.size(), QSize(60, 40));
        const QImage expected = source.image(0)
                                    .scaled(60, 40, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // The halves meet at column 30 of the small picture. Columns 5 and 10 lie well inside the
        // red half, 50 and 54 inside the blue one, away from pixels that scaling blends at the
        // border.
        for (QPoint p : {QPoint(5, 20), QPoint(54, 20), QPoint(10, 3), QPoint(50, 37)}) {
            const QRgb got = reduced.pixel(p);
            const QRgb want = expected.pixel(p);
            // Each channel may be up to 4 steps of 255 off, so the two ways of decoding and
            // scaling need not round alike.
            EXPECT_NEAR(qRed(got), qRed(want), 4) << p.x() << "," << p.y();
            EXPECT_NEAR(qGreen(got), qGreen(want), 4) << p.x() << "," << p.y();
            EXPECT_NEAR(qBlue(got), qBlue(want), 4) << p.x() << "," << p.y();
            EXPECT_NEAR(qAlpha(got), qAlpha(want), 4) << p.x() << "," << p.y();
        }
    }
}

TEST(ReducedDecode, refusesOtherFormatsAndDamagedFiles)
{
    const QByteArray png = fixtures::encode(halves({600, 400}, QImage::Format_RGBA64), "png");
    const QByteArray jpeg = fixtures::encode(halves({600, 400}, QImage::Format_RGB32), "jpeg");
    // Not theirs: the caller decodes another way.
    EXPECT_FALSE(PngReduction::read(jpeg, {60, 40}));
    EXPECT_FALSE(WebpReduction::read(png, {60, 40}));
    EXPECT_FALSE(TiffReduction::read(png, {60, 40}));
    // Theirs but cut short: no picture at all.
    const std::optional<QImage> truncated = PngReduction::read(png.left(png.size() / 2), {60, 40});
    // Asserted before the dereference below, because reading through an empty optional is
    // undefined.
    ASSERT_TRUE(truncated);
    EXPECT_TRUE(truncated->isNull());
    EXPECT_TRUE(ImageSource(png.left(png.size() / 2)).thumbnail(0, 60).isNull());
    const QByteArray tif = tiff(halves({600, 400}, QImage::Format_ARGB32), true);
    // The first cut loses the second half of the file. The other leaves the 8-byte TIFF header and
    // 8 bytes more, too few for a directory with even one entry.
    for (const QByteArray& cut : {tif.left(tif.size() / 2), tif.left(16)}) {
        const std::optional<QImage> damaged = TiffReduction::read(cut, {60, 40});
        ASSERT_TRUE(damaged);
        EXPECT_TRUE(damaged->isNull());
    }
}
