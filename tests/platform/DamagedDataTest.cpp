#include "platform/AnimationReader.h"
#include "platform/ImageSource.h"
#include "platform/JpegIntegrity.h"
#include "platform/JpegReader.h"
#include "support/ChildMemory.h"
#include "support/DamagedImages.h"
#include "support/DamagedJpegTable.h"
#include "support/HostileFiles.h"
#include "support/ImageFixtures.h"
#include "support/LibjpegBlocks.h"
#include "support/LibjpegRows.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QtEndian>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <map>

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
        // A JPEG is judged by its rows as it is opened: with no row, there is no picture. Noise
        // that libjpeg reads without a word is what libjpeg shows, a mosaic.
        {"JPEG with noise for its scan", jpegWithNoiseScan(), false, false},
        {"JPEG with noise libjpeg reads without a word for its scan", jpegWithSilentNoiseScan(), true},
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
    const QByteArray arithmeticEveryBlock
        = fixtures::codedJpeg(pattern({320, 240}), {RestartEvery::block, false, true});
    // White but for a grey stripe: its coder leaves out the zero bytes its data ends in, which the
    // decoder reads back as zeros past the end.
    QImage stripe(320, 240, QImage::Format_RGB32);
    stripe.fill(Qt::white);
    for (int y = 40; y < 60; ++y)
        for (int x = 0; x < stripe.width(); ++x)
            stripe.setPixel(x, y, qRgb(102, 102, 102));
    const QByteArray arithmeticStripe = fixtures::codedJpeg(stripe, {RestartEvery::none, false, true});
    const size_t all = std::numeric_limits<size_t>::max();
    // The marker right after the start of image, where libjpeg reads it and goes on.
    auto withMarkerAfterStart = [](const QByteArray& jpeg, const char* marker) {
        return jpeg.left(2) + QByteArray(marker, 2) + jpeg.mid(2);
    };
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
        // libjpeg reads this noise's first row without a word, and shows it as it reads it.
        {"noise without markers for its scan", jpegWithSilentNoiseScan(), true},
        {"a scan that runs out inside the file", jpegWithShortNoiseScan(), false},
        {"progressive, noise for its first scan",
            progressive.left(progressiveStart) + noiseWithoutMarkers(progressiveEnd - progressiveStart, 4)
                + progressive.mid(progressiveEnd),
            true},
        {"cut before its data", jpegCutBeforeItsData(), false},
        {"cut in its header", jpeg.left(start - 30), false},
        {"not a JPEG", fixtures::encode(pattern({8, 8}), "png"), false},
        // After a restart marker the decoder starts afresh, so a row below a damaged first row
        // decodes; noise does not, though it holds markers by chance or in their places, unless
        // libjpeg reads its first row without a word.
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
        // Judged in the colours it is drawn in, as its twin in RGB is.
        {"CMYK, a marker every row, the first row noise",
            jpegWithNoisyIntervals(fixtures::cmykJpeg({320, 240}, JCS_CMYK, {RestartEvery::row}), 0, 1),
            true},
        {"YCCK, a marker every row, the first row noise",
            jpegWithNoisyIntervals(fixtures::cmykJpeg({320, 240}, JCS_YCCK, {RestartEvery::row}), 0, 1),
            true},
        {"a marker every row, the first row gone, its marker kept",
            everyRow.left(jpegScan(everyRow).first) + everyRow.mid(jpegIntervals(everyRow)[0].second), true},
        {"a marker every row, noise between its markers", jpegWithNoisyIntervals(everyRow, 0, all), true},
        {"a marker every row, noise from the first row", jpegWithNoiseFromTheStart(everyRow), false},
        // libjpeg shows the one row whose intervals hold no stray code: the intervals that do are
        // cut short there, and their data does not end at their markers.
        {"a marker every row, the first row noise, a stray code in every row below but one",
            jpegWithStrayCodes(jpegWithNoisyIntervals(everyRow, 0, 1), 1, 1, 9), true},
        {"a marker every block, the first row noise, a stray code in a block of every row but one",
            jpegWithStrayCodes(jpegWithNoisyIntervals(everyBlock, 0, 20), 20 + 7, 20, 20 * 9 + 7), true},
        // Restart and TEM markers have no length, wherever they stand.
        {"a restart marker before its header, a marker every block, the first row noise",
            withMarkerAfterStart(jpegWithNoisyIntervals(everyBlock, 0, 20), "\xff\xd0"), true},
        {"a TEM marker before its header, a marker every row, the first row noise",
            withMarkerAfterStart(jpegWithNoisyIntervals(everyRow, 0, 1), "\xff\x01"), true},
        {"arithmetic coded, a restart marker before its header, a marker every block, the first row noise",
            withMarkerAfterStart(jpegWithNoisyIntervals(arithmeticEveryBlock, 0, 20), "\xff\xd0"), true},
        {"arithmetic coded, a marker every block, noise between its markers",
            jpegWithNoisyIntervals(arithmeticEveryBlock, 0, all), false},
        {"arithmetic coded, white but for a stripe, no markers", arithmeticStripe, true},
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

// A damaged JPEG is judged as libjpeg reads it: brought in when libjpeg reads its first row
// without a word, or shows a row's worth of the picture it was coded from, in its place or moved
// along by whole blocks; refused when it does neither, or gives no row at all. What is brought in
// is drawn with libjpeg's rows, whole and reduced.
TEST(DamagedData, AJpegIsRefusedExactlyWhenLibjpegShowsNothing)
{
    int skippedPairsShown = 0;
    int movedShown = 0;
    for (const DamagedJpeg& row : damagedJpegTable(11)) {
        SCOPED_TRACE(row.name);
        const bool refused = !fixtures::libjpegShowsSomething(row.bytes, row.sound);
        EXPECT_EQ(JpegIntegrity::aRowDecodes(row.bytes), !refused);
        const ImageSource source(row.bytes);
        EXPECT_EQ(source.isValid(), !refused);
        if (refused || !source.isValid())
            continue;
        // What is drawn is what libjpeg gives, at every size a view asks for.
        EXPECT_EQ(fixtures::rowsUnlikeLibjpeg(source.image(0), fixtures::libjpegRows(row.bytes)),
            std::vector<int>{});
        const QSize size = source.pixelSize(0);
        const int eighth = (std::max(size.width(), size.height()) + 7) / 8;
        EXPECT_EQ(
            fixtures::rowsUnlikeLibjpeg(source.thumbnail(0, eighth), fixtures::libjpegRows(row.bytes, 8)),
            std::vector<int>{});
        const QByteArray damage
            = row.bytes.mid(jpegScan(row.bytes).first + firstRowDamageOffset, firstRowDamageLength);
        if (row.name.find("random bytes") != std::string::npos && holdsASkippedPair(damage))
            ++skippedPairsShown;
        // Shown, though not one row is in its place.
        if (fixtures::rowsAsInTheSound(row.bytes, row.sound) == 0)
            ++movedShown;
    }
    // The table holds the damage libjpeg reads past that a marker scan once stopped at, and damage
    // after which libjpeg shows the picture moved along.
    EXPECT_GE(skippedPairsShown, 3);
    EXPECT_GE(movedShown, 6);
}

// Judging and drawing a JPEG cost what its bytes hold, whatever size it declares and however it is
// coded: judging decodes no more than its bytes can hold and keeps no more restart intervals than
// it holds markers; neither takes memory, or walks scans, that the bytes do not pay for. A picture
// that would cost more to draw is refused, and its drawing stops before it costs it.
TEST(DamagedData, JudgingAndDrawingAJpegCostWhatItsBytesHold)
{
    // A grey picture with a marker every block, declaring 11584 x 11584, its first block noise.
    QByteArray grey
        = jpegWithRestarts(pattern({64, 64}).convertToFormat(QImage::Format_Grayscale8), RestartEvery::block);
    const qsizetype frame = grey.indexOf(QByteArray("\xff\xc0", 2));
    qToBigEndian(quint16(11584), grey.data() + frame + 5);
    qToBigEndian(quint16(11584), grey.data() + frame + 7);
    const QByteArray greyDeclaringMore = jpegWithNoisyIntervals(grey, 0, 1);
    // The same with its data nothing but restart markers, one after the other.
    QByteArray markers;
    for (int k = 0; k < 600; ++k)
        markers += QByteArray("\xff", 1) + char(0xD0 + k % 8);
    const QByteArray onlyMarkers = grey.left(jpegScan(grey).first) + markers + QByteArray("\xff\xd9", 2);
    const QByteArray photo = jpegWithRestarts(pattern({640, 480}), RestartEvery::block);
    struct Row
    {
        const char* name;
        QByteArray bytes;
        bool shows;
        // Whether libjpeg gives a preview of it, judged or not: a picture it refuses for what it
        // would cost gives none.
        bool drawn;
    };
    const Row rows[] = {
        // libjpeg's arithmetic decoder reads the data that is not there as zeros, without a word.
        {"arithmetic coded, a few bytes declaring 16384 x 8192, empty intervals",
            hostile::jpegOfAFewBytesDeclaring({16384, 8192}, true), true, true},
        {"Huffman coded, a few bytes declaring 16384 x 8192, empty intervals",
            hostile::jpegOfAFewBytesDeclaring({16384, 8192}, false), false, true},
        {"grey, a marker every block, declaring 11584 x 11584, its first block noise", greyDeclaringMore,
            false, true},
        {"grey, declaring 11584 x 11584, nothing but markers", onlyMarkers, false, true},
        {"a marker every block, noise between its markers",
            jpegWithNoisyIntervals(photo, 0, std::numeric_limits<size_t>::max()), false, true},
        {"a marker every block, the top half noise", jpegWithNoisyIntervals(photo, 0, 40 * 15), true, true},
        // Its coefficients alone would take 800 MB.
        {"progressive, arithmetic coded, declaring 16384 x 8192, its first scan 810 KB of noise",
            hostile::progressiveJpegOfNoiseDeclaring({16384, 8192}, 810'000), false, false},
        {"progressive, grey, declaring 16384 x 8192, 1000 empty scans",
            hostile::progressiveJpegWithEmptyScans({16384, 8192}, 1000), false, false},
        {"progressive, grey, declaring 16384 x 8192, 10000 empty scans",
            hostile::progressiveJpegWithEmptyScans({16384, 8192}, 10000), false, false},
        // Its coefficients fit; walking its scans would take seconds.
        {"progressive, grey, declaring 4096 x 4096, 1000 empty scans",
            hostile::progressiveJpegWithEmptyScans({4096, 4096}, 1000), false, false},
        {"progressive, grey, declaring 1024 x 1024, 20 empty scans",
            hostile::progressiveJpegWithEmptyScans({1024, 1024}, 20), true, true},
        {"progressive photo", fixtures::codedJpeg(damaged::photo({640, 480}), {RestartEvery::none, true}),
            true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto bytes = quint64(row.bytes.size());
        const std::optional<qint64> memory = fixtures::peakMemoryOf([&] {
            const JpegIntegrity::Judgement judgement = JpegIntegrity::judge(row.bytes);
            // The drawing keeps to what the bytes pay for of itself, judged or not. An eighth of the
            // size is what libjpeg makes itself: no scaling by Qt's threads, which a child lacks.
            const QSize size = JpegReader::pixelSize(row.bytes).value_or(QSize(8, 8));
            const QSize eighth((size.width() + 7) / 8, (size.height() + 7) / 8);
            const QImage preview = JpegReader::read(row.bytes, eighth, false, ImageSource::maxPixelCount());
            if (judgement.showsSomething != row.shows || preview.isNull() == row.drawn)
                _exit(1);
        });
        ASSERT_TRUE(memory.has_value()) << "the verdict or the drawing was not as expected, or crashed";
        EXPECT_LT(*memory, qint64(64) << 20);
        const JpegIntegrity::Judgement judgement = JpegIntegrity::judge(row.bytes);
        EXPECT_EQ(judgement.showsSomething, row.shows);
        EXPECT_LE(judgement.runBlocksDecoded, 48 * bytes);
        // A marker takes two bytes; the decoder reads at most three intervals a marker.
        EXPECT_LE(judgement.intervalsRead, 3 * (bytes / 2) + 1);
    }
    // Markers one after the other are taken one a restart: every one is an interval.
    EXPECT_EQ(JpegIntegrity::judge(onlyMarkers).intervalsRead, 601u);
}

// A picture taken for one that decodes draws something at every size a view or an export asks
// for: never a card that fills at one zoom and not at another. One that cannot be drawn at all is
// not taken, so that it is named at import and shown as a card that cannot be decoded.
TEST(DamagedData, APictureThatDecodesDrawsAtEverySize)
{
    QFile tiff(QStringLiteral(MOSARO_TEST_DATA "/damaged/lzw-damaged.tif"));
    ASSERT_TRUE(tiff.open(QIODevice::ReadOnly));
    const QByteArray photo = photoJpeg({320, 240});
    const struct
    {
        const char* name;
        QByteArray bytes;
        bool taken;
    } rows[] = {
        {"a TIFF whose data goes wrong partway", tiff.readAll(), true},
        {"a JPEG with a stray frame marker halfway",
            [&] {
                QByteArray bytes = photo;
                bytes.insert(jpegDataPlace(photo, 0.5), QByteArray("\xff\xc0", 2));
                return bytes;
            }(),
            true},
        {"a JPEG cut in half", jpegCutInHalf(), true},
        // libjpeg reads them without an error, but their samples are in no colours it knows.
        {"a grey JPEG whose frame names two components", hostile::jpegOfComponents(2), false},
        {"a JPEG of six components", hostile::jpegOfComponents(6), false},
        {"a JPEG of ten components", hostile::jpegOfComponents(10), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ImageSource source(row.bytes);
        ASSERT_EQ(source.decodes(), row.taken);
        if (!row.taken) {
            EXPECT_FALSE(source.isValid());
            continue;
        }
        const QSize size = source.pixelSize(0);
        EXPECT_FALSE(source.image(0).isNull());
        for (const int longest : {1, 17, std::max(size.width(), size.height())})
            EXPECT_FALSE(source.thumbnail(0, longest).isNull()) << longest;
    }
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
