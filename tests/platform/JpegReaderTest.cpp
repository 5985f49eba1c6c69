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
#include <QPainter>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

using namespace mosaro;

namespace {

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

// A page of a document scanned at 300 dpi, or a screenshot: flat white with a little text (and
// for a screenshot, a title bar and a window). Coders spend less than a bit a block on most of it.
QImage page(QSize size, bool screenshot)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(screenshot ? QColor(240, 240, 240) : QColor(Qt::white));
    QPainter painter(&image);
    if (screenshot) {
        painter.fillRect(0, 0, size.width(), 40, QColor(48, 112, 192));
        painter.fillRect(100, 100, 800, 600, Qt::white);
    }
    QFont font = painter.font();
    font.setPixelSize(screenshot ? 18 : 60);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(200, 300, QStringLiteral("Reference board: the first line of text"));
    painter.drawText(200, 400, QStringLiteral("and a second line"));
    return image;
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

// A sound JPEG is brought in and drawn as Qt's own reader draws it (both are libjpeg's rows),
// whatever its colours are coded as, however it is coded and whatever profile it carries: the
// picture is the same, only the reader is ours. Arithmetic-coded pages and screenshots spend less
// than a bit a block, and so does a flat picture's every restart interval.
TEST(JpegReader, ASoundJpegIsDrawnAsQtDrawsIt)
{
    using fixtures::JpegCoding;
    using fixtures::RestartEvery;
    QImage profiled = damaged::photo({120, 80});
    profiled.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    QImage white(256, 256, QImage::Format_RGB32);
    white.fill(Qt::white);
    const QImage a4 = page({2480, 3508}, false);
    const QImage grey = damaged::photo({2048, 2048}).convertToFormat(QImage::Format_Grayscale8);
    // A restart marker every 8191 blocks, a prime that lays out as no frame of whole rows.
    const QByteArray primeIntervals = fixtures::libjpegCoded(
        grey.size(), 1, JCS_GRAYSCALE,
        [](jpeg_compress_struct& info) {
            info.arith_code = TRUE;
            info.restart_interval = 8191;
        },
        [&](int y, JSAMPLE* row) { std::memcpy(row, grey.constScanLine(y), size_t(grey.width())); });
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
        {"CMYK", fixtures::cmykJpeg({120, 80}, JCS_CMYK)},
        {"YCCK", fixtures::cmykJpeg({120, 80}, JCS_YCCK)},
        {"with a Display P3 profile", fixtures::encode(profiled, "jpeg", 90)},
        {"arithmetic coded, white", fixtures::codedJpeg(white, {RestartEvery::none, false, true})},
        {"arithmetic coded, a page with two lines of text",
            fixtures::codedJpeg(a4, {RestartEvery::none, false, true})},
        {"arithmetic coded, a screenshot",
            fixtures::codedJpeg(page({1920, 1080}, true), {RestartEvery::none, false, true})},
        {"arithmetic coded, progressive, a page with a marker every row",
            fixtures::codedJpeg(a4, {RestartEvery::row, true, true})},
        {"arithmetic coded, a photo without markers",
            fixtures::codedJpeg(damaged::photo({1001, 777}), {RestartEvery::none, false, true})},
        {"arithmetic coded, grey, a marker every 8191 blocks", primeIntervals},
        {"arithmetic coded, CMYK",
            fixtures::cmykJpeg({120, 80}, JCS_CMYK, {RestartEvery::none, false, true})},
        {"arithmetic coded, YCCK",
            fixtures::cmykJpeg({120, 80}, JCS_YCCK, {RestartEvery::none, false, true})},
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
        ASSERT_EQ(std::max(reduced.width(), reduced.height()), 30);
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
