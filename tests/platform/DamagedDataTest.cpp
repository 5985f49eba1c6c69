#include "platform/AnimationReader.h"
#include "platform/ImageSource.h"
#include "platform/JpegIntegrity.h"
#include "support/DamagedImages.h"
#include "support/DamagedJpegTable.h"
#include "support/ImageFixtures.h"
#include "support/LibjpegRows.h"

#include <QBuffer>
#include <QImageWriter>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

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
        // A JPEG is judged by its rows as it is opened: with no row, there is no picture.
        {"JPEG with noise for its scan", jpegWithNoiseScan(), false, false},
        {"JPEG whose scan runs out inside the file", jpegWithShortNoiseScan(), false, false},
        {"JPEG cut before its data", jpegCutBeforeItsData(), false, false},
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
        // Apart from SVG and JPEG the header reads in every case: only decoding the data tells.
        EXPECT_EQ(source.isValid(), row.headerReads);
        EXPECT_EQ(source.decodes(), row.decodes);
    }
}

TEST(DamagedData, AJpegDecodesWhenARowDoes)
{
    const QByteArray everyBlock = jpegWithRestarts(pattern({320, 240}), RestartEvery::block);
    const QByteArray everyRow = jpegWithRestarts(pattern({320, 240}), RestartEvery::row);
    const QByteArray greyEveryBlock = jpegWithRestarts(
        pattern({320, 240}).convertToFormat(QImage::Format_Grayscale8), RestartEvery::block);
    const size_t all = std::numeric_limits<size_t>::max();
    const QByteArray jpeg = fixtures::encode(pattern({320, 240}), "jpeg", 90);
    const auto [start, end] = jpegScan(jpeg);
    QByteArray trailing = jpeg;
    trailing.insert(end, QByteArray(4096, '\0'));
    QByteArray progressive;
    {
        QBuffer buffer(&progressive);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setProgressiveScanWrite(true);
        ASSERT_TRUE(writer.write(pattern({320, 240})));
    }
    const auto [progressiveStart, progressiveEnd] = jpegScan(progressive);
    struct Row
    {
        const char* name;
        QByteArray bytes;
        bool decodes;
    };
    const Row rows[] = {
        {"sound", jpeg, true},
        // Whatever follows the picture's data is not part of it.
        {"bytes left over after the data", trailing, true},
        {"cut in half", jpegCutInHalf(), true},
        {"progressive", progressive, true},
        {"progressive, cut after its first scan",
            progressive.left(progressive.indexOf("\xff\xda", progressiveStart)), true},
        {"noise for its scan", jpegWithNoiseScan(), false},
        {"a scan that runs out inside the file", jpegWithShortNoiseScan(), false},
        {"progressive, noise for its first scan",
            progressive.left(progressiveStart) + noiseWithoutMarkers(progressiveEnd - progressiveStart, 4)
                + progressive.mid(progressiveEnd),
            false},
        {"cut before its data", jpegCutBeforeItsData(), false},
        {"cut in its header", jpeg.left(start - 30), false},
        {"not a JPEG", fixtures::encode(pattern({8, 8}), "png"), false},
        // After a restart marker the decoder starts afresh, so a row below a damaged first row
        // decodes; noise does not, though it holds markers by chance or in their places.
        {"a marker every block", everyBlock, true},
        {"a marker every block, the first block noise", jpegWithNoisyIntervals(everyBlock, 0, 1), true},
        {"a marker every block, the first row noise", jpegWithNoisyIntervals(everyBlock, 0, 20), true},
        {"a marker every block, the first two rows noise", jpegWithNoisyIntervals(everyBlock, 0, 40), true},
        {"a marker every block, cut in the first row", everyBlock.left(jpegIntervals(everyBlock)[10].first),
            false},
        {"a marker every block, noise between its markers", jpegWithNoisyIntervals(everyBlock, 0, all),
            false},
        {"a marker every block, noise from the first row", jpegWithNoiseFromTheStart(everyBlock), false},
        {"grey, a marker every block, the first row noise", jpegWithNoisyIntervals(greyEveryBlock, 0, 40),
            true},
        {"grey, a marker every block, noise between its markers",
            jpegWithNoisyIntervals(greyEveryBlock, 0, all), false},
        {"a marker every row, the first row noise", jpegWithNoisyIntervals(everyRow, 0, 1), true},
        {"a marker every row, the first row gone, its marker kept",
            everyRow.left(jpegScan(everyRow).first) + everyRow.mid(jpegIntervals(everyRow)[0].second), true},
        {"a marker every row, noise between its markers", jpegWithNoisyIntervals(everyRow, 0, all), false},
        {"a marker every row, noise from the first row", jpegWithNoiseFromTheStart(everyRow), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(JpegIntegrity::aRowDecodes(row.bytes), row.decodes);
        if (!JpegIntegrity::claims(row.bytes))
            continue;
        // The source agrees, and so does every picture made from it.
        const ImageSource source(row.bytes);
        EXPECT_EQ(source.isValid(), row.decodes);
        EXPECT_EQ(source.thumbnail(0, 80).isNull(), !row.decodes);
        EXPECT_EQ(source.image(0).isNull(), !row.decodes);
    }
}

// A damaged JPEG is judged as libjpeg reads it in full: refused exactly when not one row of its
// pixels comes out as the sound file's, and otherwise shown with those rows as they were.
TEST(DamagedData, AJpegIsRefusedExactlyWhenLibjpegShowsNoRowOfIt)
{
    int skippedPairsShown = 0;
    for (const DamagedJpeg& row : damagedJpegTable(11)) {
        SCOPED_TRACE(row.name);
        const int asCoded = fixtures::rowsAsInTheSound(row.bytes, row.sound);
        const bool refused = asCoded == 0;
        EXPECT_EQ(JpegIntegrity::aRowDecodes(row.bytes), !refused) << asCoded << " rows as coded";
        const ImageSource source(row.bytes);
        EXPECT_EQ(source.isValid(), !refused);
        if (refused || !source.isValid())
            continue;
        // What is shown holds the rows that came through, as they were.
        const QImage shown = source.image(0).convertToFormat(QImage::Format_RGB888);
        const QImage sound = ImageSource(row.sound).image(0).convertToFormat(QImage::Format_RGB888);
        int same = 0;
        for (int y = 0; y < shown.height(); ++y)
            same += std::memcmp(shown.constScanLine(y), sound.constScanLine(y), size_t(shown.width()) * 3)
                == 0;
        EXPECT_EQ(same, asCoded);
        const QByteArray damage
            = row.bytes.mid(jpegScan(row.bytes).first + firstRowDamageOffset, firstRowDamageLength);
        if (row.name.find("random bytes") != std::string::npos && holdsASkippedPair(damage))
            ++skippedPairsShown;
    }
    // The table holds the damage libjpeg reads past that a marker scan once stopped at.
    EXPECT_GE(skippedPairsShown, 3);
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
