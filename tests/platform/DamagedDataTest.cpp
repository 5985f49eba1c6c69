#include "platform/AnimationReader.h"
#include "platform/ImageSource.h"
#include "platform/JpegIntegrity.h"
#include "support/DamagedImages.h"
#include "support/ImageFixtures.h"

#include <gtest/gtest.h>

using namespace mosaro;
using namespace mosaro::damaged;

TEST(DamagedData, EveryFormatTellsDataThatDoesNotDecodeFromDataThatDoes)
{
    struct Row
    {
        const char* name;
        QByteArray bytes;
        bool decodes;
        bool headerReads = true;
    };
    const std::vector<QColor> three{Qt::red, Qt::green, Qt::blue};
    const Row rows[] = {
        {"PNG", fixtures::encode(pattern({64, 48}), "png"), true},
        {"PNG with noise for its data", pngWithNoiseData(), false},
        {"PNG cut short", fixtures::encode(pattern({64, 48}), "png").chopped(40), false},
        {"JPEG", fixtures::encode(pattern({320, 240}), "jpeg", 90), true},
        {"JPEG with noise for its scan", jpegWithNoiseScan(), false},
        {"JPEG whose scan runs out inside the file", jpegWithShortNoiseScan(), false},
        {"JPEG cut before its data", jpegCutBeforeItsData(), false},
        // What is there is shown, and the decoder shows the rest grey.
        {"JPEG cut in half", jpegCutInHalf(), true},
        {"WebP", fixtures::encode(pattern({64, 48}), "webp", 80), true},
        {"WebP with noise for its data", webpWithNoiseData(), false},
        {"GIF", gifWithBadFrame(three, 2), true},
        {"GIF whose first frame has bad LZW codes", gifWithBadFrame(three, 0), false},
        {"animated PNG", apngWithBadFrame(three, 2), true},
        {"animated PNG whose first frame is noise", apngWithBadFrame(three, 0), false},
        {"HEIC", fixtures::heifFile("alpha.heic"), true},
        {"SVG",
            QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'><rect "
                       "width='8' height='8' fill='red'/></svg>"),
            true},
        // Qt reads the whole document to learn an SVG's size: broken XML never gets that far.
        {"SVG cut short", QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'><rect w"),
            false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ImageSource source(row.bytes);
        // Apart from SVG the header reads in every case: only decoding the data tells.
        EXPECT_EQ(source.isValid(), row.headerReads);
        EXPECT_EQ(source.decodes(), row.decodes);
    }
}

TEST(DamagedData, JpegDataIsJudgedByWhatLibjpegMetOnTheWay)
{
    using JpegIntegrity::Verdict;
    const QByteArray jpeg = fixtures::encode(pattern({320, 240}), "jpeg", 90);
    const auto [start, end] = jpegScan(jpeg);
    QByteArray padded = jpeg;
    padded.insert(end, QByteArray(8, '\0'));
    QByteArray stray = jpeg;
    // The decoder reads a few bytes ahead of the last block; those are not counted as left over.
    stray.insert(end, QByteArray(JpegIntegrity::strayByteLimit + 16, '\0'));
    struct Row
    {
        const char* name;
        QByteArray bytes;
        Verdict verdict;
    };
    const Row rows[] = {
        {"sound", jpeg, Verdict::whole},
        {"a writer's few bytes of padding", padded, Verdict::whole},
        {"more bytes left over than padding", stray, Verdict::damaged},
        {"noise for its scan", jpegWithNoiseScan(), Verdict::damaged},
        {"a scan that runs out inside the file", jpegWithShortNoiseScan(), Verdict::damaged},
        {"cut in half", jpegCutInHalf(), Verdict::cutShort},
        {"cut before its data", jpegCutBeforeItsData(), Verdict::damaged},
        {"cut in its header", jpeg.left(start - 30), Verdict::damaged},
        {"not a JPEG", fixtures::encode(pattern({8, 8}), "png"), Verdict::damaged},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(JpegIntegrity::check(row.bytes), row.verdict);
        // Checked while decoding a reduced picture, the verdict is the same, and only data
        // that is not damaged gives a picture.
        QImage picture;
        EXPECT_EQ(JpegIntegrity::check(row.bytes, {80, 60}, &picture), row.verdict);
        EXPECT_EQ(picture.isNull(), row.verdict == Verdict::damaged);
    }

    // The reduced picture is the one Qt's reader makes, give or take the smoothing.
    QImage ours;
    ASSERT_EQ(JpegIntegrity::check(jpeg, {80, 60}, &ours), Verdict::whole);
    const QImage qts = ImageSource(jpeg).thumbnail(0, 80).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(ours.size(), QSize(80, 60));
    ASSERT_EQ(qts.size(), QSize(80, 60));
    double difference = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x) {
            const QRgb a = ours.pixel(x, y);
            const QRgb b = qts.pixel(x, y);
            difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b))
                + std::abs(qBlue(a) - qBlue(b));
        }
    EXPECT_LT(difference / (80 * 60 * 3), 6);
}

TEST(DamagedData, ADamagedLaterFrameLeavesTheFramesBeforeItUp)
{
    const std::vector<QColor> colors{Qt::red, Qt::green, Qt::blue};
    const QByteArray files[] = {gifWithBadFrame(colors, 1), apngWithBadFrame(colors, 1)};
    for (const QByteArray& file : files) {
        const ImageSource source(file);
        ASSERT_EQ(source.frameCount(), 3);
        EXPECT_TRUE(source.decodes());
        const QImage first = source.image(0);
        const QImage second = source.image(1);
        const QImage third = source.image(2);
        ASSERT_FALSE(first.isNull());
        // The damaged frame shows the canvas as the first frame left it, and the next one draws.
        ASSERT_FALSE(second.isNull());
        EXPECT_EQ(second.pixel(1, 1), first.pixel(1, 1));
        ASSERT_FALSE(third.isNull());
        EXPECT_EQ(QColor(third.pixel(1, 1)), QColor(Qt::blue));
    }
    // A first frame that does not decode leaves nothing to show.
    EXPECT_TRUE(ImageSource(gifWithBadFrame(colors, 0)).image(0).isNull());
}
