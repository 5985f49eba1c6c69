#include "platform/JpegReader.h"
#include "platform/Image.h"
#include "platform/ImageSource.h"
#include "support/DamagedImages.h"
#include "support/ImageFixtures.h"
#include "support/JpegWithRestarts.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QImageWriter>
#include <gtest/gtest.h>
#include <string>

using namespace mosaro;

namespace {

// A picture coded by libjpeg from four samples a pixel (cyan, magenta, yellow, black as Adobe's
// applications store them, inverted), kept as CMYK or turned into YCCK.
QByteArray cmykJpeg(QSize size, J_COLOR_SPACE coded)
{
    return fixtures::libjpegCoded(
        size, 4, JCS_CMYK, [&](jpeg_compress_struct& info) { jpeg_set_colorspace(&info, coded); },
        [&](int y, JSAMPLE* row) {
            for (int x = 0; x < size.width(); ++x) {
                row[x * 4] = JSAMPLE(255 - x * 4);
                row[x * 4 + 1] = JSAMPLE(255 - y * 4);
                row[x * 4 + 2] = JSAMPLE(128 + (x ^ y));
                row[x * 4 + 3] = JSAMPLE(200 + (x + y) % 50);
            }
        });
}

// The picture Qt's own JPEG reader makes of the bytes, in the form every decoded picture takes.
QImage readByQt(const QByteArray& jpeg)
{
    QBuffer buffer;
    buffer.setData(jpeg);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    reader.setAutoTransform(false);
    return Image::normalized(reader.read());
}

QColor colorAt(const QImage& image, double x, double y)
{
    return image.pixelColor(int(x * image.width()), int(y * image.height()));
}

bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 60;
}

} // namespace

// A sound JPEG is drawn as Qt's own reader draws it, whatever its colours are coded as and
// whatever profile it carries: the picture is the same, only the reader is ours.
TEST(JpegReader, ASoundJpegIsDrawnAsQtDrawsIt)
{
    using fixtures::JpegCoding;
    using fixtures::RestartEvery;
    QImage profiled = damaged::photo({120, 80});
    profiled.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    const struct
    {
        const char* name;
        QByteArray bytes;
    } rows[] = {
        {"colour, as Qt writes it", fixtures::encode(damaged::photo({120, 80}), "jpeg", 90)},
        {"grey",
            fixtures::codedJpeg(damaged::photo({120, 80}).convertToFormat(QImage::Format_Grayscale8), {})},
        {"progressive", fixtures::codedJpeg(damaged::photo({120, 80}), {RestartEvery::row, true})},
        {"arithmetic coded",
            fixtures::codedJpeg(damaged::photo({120, 80}), {RestartEvery::block, false, true})},
        {"CMYK", cmykJpeg({120, 80}, JCS_CMYK)},
        {"YCCK", cmykJpeg({120, 80}, JCS_YCCK)},
        {"with a Display P3 profile", fixtures::encode(profiled, "jpeg", 90)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ImageSource source(row.bytes);
        ASSERT_TRUE(source.isValid());
        const QImage ours = source.image(0);
        const QImage qts = readByQt(row.bytes);
        ASSERT_FALSE(qts.isNull());
        EXPECT_EQ(ours.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(ours, qts);
        // Reduced, it is the same picture.
        const QImage reduced = source.thumbnail(0, 30);
        ASSERT_EQ(reduced.size(), QSize(30, 20));
        EXPECT_TRUE(near(colorAt(reduced, 0.3, 0.6), colorAt(qts, 0.3, 0.6)));
    }
}

// Asked to, a JPEG is turned upright as its Exif orientation tag says, in either byte order; not
// asked, its pixels stay as stored.
TEST(JpegReader, TheOrientationTagTurnsThePictureUpright)
{
    // Red on the left, blue on the right, and a green corner at the top left.
    QImage stored(64, 32, QImage::Format_RGB32);
    stored.fill(Qt::red);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            stored.setPixelColor(x, y,
                x < 16 && y < 16 ? QColor(Qt::green)
                    : x < 32     ? QColor(Qt::red)
                                 : QColor(Qt::blue));
    const QPointF topLeft(0.1, 0.1), topRight(0.9, 0.1), bottomLeft(0.1, 0.9), bottomRight(0.9, 0.9);
    const struct
    {
        quint16 orientation;
        QPointF green; // where the stored top left corner is drawn
        QPointF blue; // a place of the stored right half
        bool quarterTurn;
    } rows[] = {
        {1, topLeft, bottomRight, false},
        {2, topRight, bottomLeft, false},
        {3, bottomRight, topLeft, false},
        {4, bottomLeft, topRight, false},
        {5, topLeft, bottomRight, true},
        {6, topRight, bottomLeft, true},
        {7, bottomRight, topLeft, true},
        {8, bottomLeft, topRight, true},
    };
    for (const bool intel : {false, true})
        for (const auto& row : rows) {
            SCOPED_TRACE("orientation " + std::to_string(row.orientation) + (intel ? ", little-endian" : ""));
            const ImageSource source(fixtures::jpegWithOrientation(stored, row.orientation, intel));
            ASSERT_TRUE(source.isValid());
            EXPECT_EQ(source.pixelSize(0), QSize(64, 32));
            const QImage upright = source.thumbnail(0, 64, true);
            EXPECT_EQ(upright.size(), row.quarterTurn ? QSize(32, 64) : QSize(64, 32));
            EXPECT_TRUE(near(colorAt(upright, row.green.x(), row.green.y()), Qt::green));
            EXPECT_TRUE(near(colorAt(upright, row.blue.x(), row.blue.y()), Qt::blue));
            const QImage asStored = source.image(0);
            EXPECT_TRUE(near(colorAt(asStored, 0.1, 0.1), Qt::green));
            EXPECT_TRUE(near(colorAt(asStored, 0.9, 0.5), Qt::blue));
        }
}

// Bytes that are no JPEG, or hardly begin one, give nothing and no error.
TEST(JpegReader, BytesThatHoldNoPictureGiveNothing)
{
    for (const QByteArray& bytes : {QByteArray(), QByteArray("\xff\xd8", 2),
             QByteArray("\xff\xd8\xff\xd9", 4), fixtures::noise(300, 3)}) {
        EXPECT_FALSE(JpegReader::pixelSize(bytes).has_value());
        EXPECT_TRUE(JpegReader::read(bytes, QSize(), false, qint64(1) << 27).isNull());
        EXPECT_TRUE(JpegReader::read(bytes, QSize(8, 8), true, qint64(1) << 27).isNull());
    }
}
