#include "board/BoardItem.h"
#include "board/ImageCodec.h"
#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "platform/Alert.h"
#include "platform/DecodingQueue.h"
#include "platform/Image.h"
#include "platform/ImageSource.h"
#include "platform/SettingsStore.h"
#include "shell/BoardController.h"
#include "shell/PassthroughLabel.h"
#include "support/DamagedImages.h"
#include "support/DamagedJpegTable.h"
#include "support/ImageFixtures.h"
#include "support/LibjpegBlocks.h"
#include "support/LibjpegRows.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>
#include <optional>

using namespace mosaro;
using namespace mosaro::damaged;

namespace {

// How far rows of `picture` agree with the sound picture's: the mean difference of their channels
// over `rows` rows from `from` (a share of the height) on, scaled to the same size.
double bandDifference(const QImage& picture, const QImage& sound, double from, int rows)
{
    const QImage a = picture.convertToFormat(QImage::Format_RGB32);
    const QImage b = sound.scaled(a.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_RGB32);
    const int top = int(from * a.height());
    double sum = 0;
    for (int y = top; y < top + rows; ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q))
                + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * rows * a.width());
}

// Imports the bytes as photo.jpg onto a new board: one picture comes in, or, when `refused`,
// none and a notice that names the file as not decodable.
void expectImport(const QByteArray& bytes, const QString& folder, bool refused)
{
    const QString file = folder + QStringLiteral("/photo.jpg");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
    }
    BoardController importer;
    importer.load({QUrl::fromLocalFile(file)}, true);
    EXPECT_EQ(importer.scene()->items.size(), refused ? 0u : 1u);
    if (refused) {
        ASSERT_TRUE(importer.noticeLabelForTesting());
        EXPECT_EQ(importer.noticeLabelForTesting()->text(), QStringLiteral("photo.jpg cannot be decoded"));
    }
}

// Opens a board holding the bytes as one picture, draws it until its tier has come, and returns
// the item.
BoardItemPtr drawnFromABoard(const QByteArray& bytes, QSize declared, const QString& folder)
{
    const QString path = folder + QStringLiteral("/board.mosaro");
    {
        BoardController writer;
        BoardItemPtr item = BoardItem::make(ItemKind::image);
        item->setImage(Image::fromData(bytes, declared));
        item->setOriginalData(bytes);
        item->setOriginalUTI(QStringLiteral("public.jpeg"));
        item->setName(QStringLiteral("photo.jpg"));
        item->setSize(QSizeF(declared));
        writer.document().scene().items.push_back(item);
        EXPECT_FALSE(writer.document().toSave(0).writeFile(path).has_value());
    }
    auto reader = std::make_unique<BoardController>();
    EXPECT_TRUE(reader->open(QUrl::fromLocalFile(path)));
    reader->fitBoardToWindow();
    QImage target(reader->board()->size(), QImage::Format_ARGB32_Premultiplied);
    for (int pass = 0; pass < 3; ++pass) {
        reader->board()->render(&target);
        DecodingQueue::shared().waitUntilIdle();
        QCoreApplication::processEvents();
    }
    return reader->scene()->items.empty() ? nullptr : reader->scene()->items.front();
}

} // namespace

// A JPEG is refused, at import and on an opened board alike, exactly when libjpeg reports its
// first row damaged and no row of it decodes; any other is brought in and drawn as far as it goes,
// at every size. With restart markers, the rows after a damaged first row decode, and are shown.
// Noise whose first row libjpeg reads without a word is shown as libjpeg shows it, a mosaic.
TEST(DamagedJpeg, RefusedExactlyWhenNoRowDecodes)
{
    SettingsStore::shared().usePrivateStore();
    Alert::setAnswerForTesting([](const Alert&) { return Alert::firstButton; });
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QSize size : {QSize(800, 600), QSize(2600, 1800)}) {
        const QByteArray sound = photoJpeg(size);
        const QImage soundPicture = QImage::fromData(sound);
        const auto [start, end] = jpegScan(sound);
        const QByteArray everyBlock = jpegWithRestarts(photo(size), RestartEvery::block);
        const QByteArray everyRow = jpegWithRestarts(photo(size), RestartEvery::row);
        const size_t blocksInARow = size_t(size.width() + 15) / 16;
        const size_t all = std::numeric_limits<size_t>::max();
        // Below the damaged first row: its third row of blocks on.
        const double belowTheFirstRow = 32.0 / size.height();
        // Noise is refused unless libjpeg reads its first row without a word, as it may or may not.
        constexpr std::optional<bool> noise = std::nullopt;
        struct Row
        {
            const char* name;
            QByteArray bytes;
            std::optional<bool> isRefused;
            // The share of the height from which the picture is as it was; none when it shows noise.
            std::optional<double> soundFrom = 0.0;
            QByteArray original = {}; // the sound file it was made from, when not `sound`
        };
        const Row rows[] = {
            {"sound", sound, false},
            {"a stray marker early", jpegWithStrayMarker(sound, 0.1), false},
            {"a stray marker late", jpegWithStrayMarker(sound, 0.75), false},
            {"a stray marker in the first row", jpegWithStrayMarker(sound, 0.001), true},
            {"a bad code", jpegWithBadCode(sound, 0.5), false},
            {"flipped bytes", jpegWithFlippedBytes(sound, 0.4), false},
            {"cut short", sound.left(start + (end - start) * 6 / 10), false},
            {"noise from the first row", jpegWithNoiseFromTheStart(sound), true},
            {"noise without markers from the first row",
                sound.left(start) + noiseWithoutMarkers(end - start, 9) + sound.mid(end), noise,
                std::nullopt},
            {"header only", sound.left(start), true},
            {"a marker every block", everyBlock, false, 0, everyBlock},
            {"a marker every block, 12 noisy bytes in the first block",
                jpegWithNoisyIntervals(everyBlock, 0, 1, 12), false, belowTheFirstRow, everyBlock},
            {"a marker every block, the first row noise", jpegWithNoisyIntervals(everyBlock, 0, blocksInARow),
                false, belowTheFirstRow, everyBlock},
            {"a marker every block, the fourth row noise",
                jpegWithNoisyIntervals(everyBlock, 3 * blocksInARow, blocksInARow), false, 0, everyBlock},
            {"a marker every block, noise between its markers", jpegWithNoisyIntervals(everyBlock, 0, all),
                true},
            {"a marker every block, noise from the first row", jpegWithNoiseFromTheStart(everyBlock), true},
            {"a marker every row", everyRow, false, 0, everyRow},
            {"a marker every row, 12 noisy bytes in the first row",
                jpegWithNoisyIntervals(everyRow, 0, 1, 12), false, belowTheFirstRow, everyRow},
            {"a marker every row, the first row noise", jpegWithNoisyIntervals(everyRow, 0, 1), false,
                belowTheFirstRow, everyRow},
            {"a marker every row, the fourth row noise", jpegWithNoisyIntervals(everyRow, 3, 1), false, 0,
                everyRow},
            {"a marker every row, noise between its markers", jpegWithNoisyIntervals(everyRow, 0, all), noise,
                std::nullopt},
            {"a marker every row, noise from the first row", jpegWithNoiseFromTheStart(everyRow), true},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(QStringLiteral("%1 x %2, %3")
                             .arg(size.width())
                             .arg(size.height())
                             .arg(row.name)
                             .toStdString());
            const bool refused
                = row.isRefused.value_or(!fixtures::libjpegReadsTheFirstRowSilently(row.bytes));
            // What is shown is the photo as it is above the damage, or below a damaged first row.
            const QImage original = row.original.isEmpty() ? soundPicture : QImage::fromData(row.original);
            if (!refused) {
                const QImage shown = ImageSource(row.bytes).thumbnail(0, 400);
                ASSERT_FALSE(shown.isNull());
                if (row.soundFrom)
                    EXPECT_LT(bandDifference(shown, original, *row.soundFrom, 4), 6);
            }

            // Import.
            expectImport(row.bytes, dir.path(), refused);

            // Opened board.
            const BoardItemPtr opened = drawnFromABoard(row.bytes, size, dir.path());
            ASSERT_TRUE(opened);
            EXPECT_EQ(opened->pictureUndecodable(), refused);
            if (!refused) {
                ASSERT_TRUE(opened->displaySource());
                if (row.soundFrom)
                    EXPECT_LT(
                        bandDifference(opened->displaySource()->pixels(), original, *row.soundFrom, 2), 6);
            }
        }
    }
    Alert::setAnswerForTesting({});
}

// Damage as libjpeg reads it past (bytes of any value in the first row, markers overwritten, noise
// in the intervals of the top rows with their markers kept, a cut or a flipped bit far down) leaves
// a picture brought in, at import and on an opened board, exactly when libjpeg reads its first row
// without a word or shows a row's worth of the sound file's picture, in its place or moved along.
TEST(DamagedJpeg, BroughtInExactlyWhereLibjpegShowsARow)
{
    SettingsStore::shared().usePrivateStore();
    Alert::setAnswerForTesting([](const Alert&) { return Alert::firstButton; });
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const DamagedJpeg& row : damagedJpegTable(4)) {
        SCOPED_TRACE(row.name);
        const bool refused = !fixtures::libjpegShowsSomething(row.bytes, row.sound);
        expectImport(row.bytes, dir.path(), refused);

        const QSize size = QImage::fromData(row.sound).size();
        const BoardItemPtr opened = drawnFromABoard(row.bytes, size, dir.path());
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->pictureUndecodable(), refused);
        EXPECT_EQ(opened->displaySource() != nullptr, !refused);
    }
    Alert::setAnswerForTesting({});
}
