#include "platform/HeifReader.h"
#include "platform/HeifStreams.h"
#include "platform/ImageSource.h"
#include "platform/TypeIdentifiers.h"
#include "support/ImageFixtures.h"

#include <QtEndian>
#include <gtest/gtest.h>

using namespace mosaro;
using namespace mosaro::fixtures;

namespace {

struct Probe
{
    QPoint at;
    QRgb expected; // with alpha; premultiplied colours of a transparent pixel are all zero
};

// Within the loss of a high-quality encode.
::testing::AssertionResult near(QRgb actual, QRgb expected)
{
    const int d
        = std::max({std::abs(qRed(actual) - qRed(expected)), std::abs(qGreen(actual) - qGreen(expected)),
            std::abs(qBlue(actual) - qBlue(expected)), std::abs(qAlpha(actual) - qAlpha(expected))});
    if (d <= 6)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << QString::number(actual, 16).toStdString() << " is not near "
                                         << QString::number(expected, 16).toStdString();
}

const QRgb red = qRgb(255, 0, 0);
const QRgb green = qRgb(0, 255, 0);
const QRgb blue = qRgb(0, 0, 255);
const QRgb white = qRgb(255, 255, 255);
const QRgb clear = qRgba(0, 0, 0, 0);

// Replaces the four bytes at `at` (a brand of the leading "ftyp" box).
QByteArray withBytes(QByteArray data, qsizetype at, const char* four)
{
    data.replace(at, 4, QByteArray(four, 4));
    return data;
}

} // namespace

TEST(HeifDecoding, readsTheHeaderAndDecodesColoursAlphaAndTransforms)
{
    struct Row
    {
        const char* file;
        const char* format;
        QSize size;
        std::vector<Probe> probes;
    } rows[] = {
        {"quad.heic", "heic", {64, 48},
            {{{8, 6}, red}, {{56, 6}, green}, {{8, 42}, blue}, {{56, 42}, white}}},
        {"alpha.heic", "heic", {64, 48},
            {{{8, 6}, red}, {{56, 6}, green}, {{8, 42}, blue}, {{56, 42}, clear}}},
        {"quad.avif", "avif", {64, 48},
            {{{8, 6}, red}, {{56, 6}, green}, {{8, 42}, blue}, {{56, 42}, white}}},
        {"alpha.avif", "avif", {64, 48},
            {{{8, 6}, red}, {{56, 6}, green}, {{8, 42}, blue}, {{56, 42}, clear}}},
        // A quarter turn anticlockwise: the right-hand quadrants come to the top.
        {"rotated.avif", "avif", {48, 64},
            {{{6, 8}, green}, {{42, 8}, white}, {{6, 56}, red}, {{42, 56}, blue}}},
        // Cropped to the left half by its clean aperture.
        {"cropped.avif", "avif", {32, 48},
            {{{8, 6}, red}, {{24, 6}, red}, {{8, 42}, blue}, {{24, 42}, blue}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        const ImageSource source(heifFile(row.file));
        ASSERT_TRUE(source.isValid());
        EXPECT_EQ(source.format(), row.format);
        EXPECT_EQ(source.frameCount(), 1);
        EXPECT_FALSE(source.animation());
        // The header gives the size the decode will have, so items are sized before decoding.
        EXPECT_EQ(source.pixelSize(), row.size);

        const QImage image = source.image(0);
        ASSERT_EQ(image.size(), row.size);
        EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
        for (const Probe& p : row.probes)
            EXPECT_TRUE(near(image.pixel(p.at), p.expected)) << p.at.x() << "," << p.at.y();

        // Decoded whole and scaled: the same picture at half size.
        const QImage half = source.thumbnail(0, std::max(row.size.width(), row.size.height()) / 2);
        ASSERT_EQ(half.size(), row.size / 2);
        for (const Probe& p : row.probes)
            EXPECT_TRUE(near(half.pixel(p.at / 2), p.expected)) << p.at.x() << "," << p.at.y();
    }
}

TEST(HeifDecoding, damagedCutShortOversizedSequencesAndForeignBrandsAreRefused)
{
    const QByteArray heic = heifFile("quad.heic");
    const QByteArray avif = heifFile("quad.avif");
    ASSERT_EQ(heic.mid(4, 8), "ftypheic");
    ASSERT_EQ(avif.mid(4, 8), "ftypavif");
    // The size of the leading "ftyp" box: its compatible brands follow the major one and its version.
    const qsizetype avifTypeEnd = qsizetype(qFromBigEndian<quint32>(avif.constData()));
    QByteArray foreign = withBytes(avif, 8, "crx ");
    for (qsizetype at = 16; at + 4 <= avifTypeEnd; at += 4)
        foreign = withBytes(foreign, at, "isom");

    struct Row
    {
        const char* name;
        QByteArray data;
    } rows[] = {
        {"cut short in its picture data", heic.left(heic.size() - 40)},
        {"avif cut short", avif.left(avif.size() - 10)},
        {"only the file type box", heic.left(32)},
        {"an animated AVIF's brand", withBytes(avif, 8, "avis")},
        {"an image sequence brand", withBytes(heic, 8, "msf1")},
        {"a HEIF brand coded with a codec not decoded here", withBytes(heic, 8, "vvic")},
        {"another ISO media brand", foreign},
        {"a damaged box structure", withBytes(heic, heic.indexOf("meta") - 4, "\xff\xff\xff\xf0")},
        {"garbage after the file type box", heic.left(32) + QByteArray(400, '\x5a')},
        // A 64 x 48 image whose decode would allocate 16384 x 12288, refused before decoding.
        {"an HEVC stream larger than its image", heifFile("oversized-stream.heic")},
        {"an AV1 stream larger than its image", heifFile("oversized-stream.avif")},
        {"a grid canvas larger than its image", heifFile("oversized-grid.heic")},
    };
    for (const Row& row : rows) {
        const ImageSource source(row.data);
        EXPECT_FALSE(source.isValid()) << row.name;
        EXPECT_TRUE(source.image(0).isNull()) << row.name;
        EXPECT_TRUE(source.thumbnail(0, 16).isNull()) << row.name;
        EXPECT_TRUE(HeifReader::decode(row.data).isNull()) << row.name;
    }

    // Coded data overwritten in the middle: whatever the decoder makes of it, the result is no
    // picture or one of the declared size.
    QByteArray scrambled = heic;
    for (qsizetype i = scrambled.size() - 200; i < scrambled.size() - 20; i += 3)
        scrambled[i] = char(~scrambled[i]);
    const ImageSource damaged(scrambled);
    const QImage picture = damaged.image(0);
    EXPECT_TRUE(picture.isNull() || picture.size() == QSize(64, 48));
}

TEST(HeifDecoding, aDeclaredSizeOverThePixelCapIsRefusedBeforeDecoding)
{
    const qint64 cap = ImageSource::maxPixelCount();
    ImageSource::setMaxPixelCount(64 * 48 - 1);
    const ImageSource over(heifFile("quad.heic"));
    const QImage direct = HeifReader::decode(heifFile("quad.avif"));
    // The crop leaves 32 x 48, but the decoder allocates the whole coded 64 x 48 first.
    const ImageSource cropped(heifFile("cropped.avif"));
    ImageSource::setMaxPixelCount(cap);
    EXPECT_FALSE(over.isValid());
    EXPECT_TRUE(over.image(0).isNull());
    EXPECT_TRUE(direct.isNull());
    EXPECT_FALSE(cropped.isValid());
}

// The reader keeps to the pixel cap itself, whoever calls it, for what the decoder allocates as
// well as for the picture it gives: a crop or a padded tile whose picture is within the cap but
// whose coded size is over it is not decoded.
TEST(HeifDecoding, theReaderItselfRefusesACodedSizeOverThePixelCap)
{
    struct Row
    {
        const char* file;
        QSize size;
        QSize coded;
    } rows[] = {
        {"cropped.avif", {32, 48}, {64, 48}},
        // heif-enc's one-tile grid: a 64 x 64 tile for a 64 x 48 picture.
        {"quad.heic", {64, 48}, {64, 64}},
    };
    const qint64 cap = ImageSource::maxPixelCount();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        const QByteArray data = heifFile(row.file);
        const std::optional<HeifReader::Header> header = HeifReader::readHeader(data);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->size, row.size);
        EXPECT_EQ(header->codedSize, row.coded);
        const qint64 coded = qint64(row.coded.width()) * row.coded.height();
        ImageSource::setMaxPixelCount(coded - 1);
        const QImage over = HeifReader::decode(data);
        ImageSource::setMaxPixelCount(coded);
        const QImage within = HeifReader::decode(data);
        ImageSource::setMaxPixelCount(cap);
        EXPECT_TRUE(over.isNull());
        EXPECT_EQ(within.size(), row.size);
    }
}

TEST(HeifDecoding, onlyFormatsThatDecodeAreImageTypes)
{
    // libheif with its HEVC and AV1 decoders is a dependency: HEIC, HEIF and AVIF are offered.
    for (const char* id : {"public.heic", "public.heif", "public.avif", "public.png", "public.jpeg"})
        EXPECT_TRUE(TypeIdentifiers::isReadableImage(QString::fromLatin1(id))) << id;
    // Known types that nothing here decodes, and files that are not pictures, are not.
    for (const char* id : {"public.jpeg-2000", "com.adobe.photoshop-image", "com.adobe.pdf", "public.json"})
        EXPECT_FALSE(TypeIdentifiers::isReadableImage(QString::fromLatin1(id))) << id;
    const std::vector<QString> extensions = TypeIdentifiers::readableImageExtensions();
    for (const char* ext : {"heic", "heif", "avif", "png", "jpg", "tif", "webp"})
        EXPECT_NE(std::find(extensions.begin(), extensions.end(), QString::fromLatin1(ext)), extensions.end())
            << ext;
    for (const char* ext : {"jp2", "psd", "pdf", "txt"})
        EXPECT_EQ(std::find(extensions.begin(), extensions.end(), QString::fromLatin1(ext)), extensions.end())
            << ext;
    EXPECT_EQ(ImageSource::formatOf(heifFile("alpha.avif")), "avif");
    EXPECT_EQ(ImageSource::formatOf(heifFile("alpha.heic")), "heic");
}

TEST(HeifDecoding, theSizesADecodeWouldAllocateAreReadFromTheBoxes)
{
    struct Row
    {
        const char* file;
        QSize image;
        QSize decoded;
    } rows[] = {
        // heif-enc wraps its picture in a one-tile grid to crop it: the tile is 64 x 64.
        {"quad.heic", {64, 64}, {64, 64}},
        {"quad.avif", {64, 48}, {64, 48}},
        {"oversized-stream.heic", {64, 64}, {16384, 12288}},
        {"oversized-stream.avif", {64, 48}, {16384, 12288}},
        {"oversized-grid.heic", {64, 64}, {16384, 12288}},
    };
    for (const Row& row : rows) {
        const std::optional<HeifStreams::Sizes> sizes = HeifStreams::read(heifFile(row.file));
        ASSERT_TRUE(sizes) << row.file;
        EXPECT_EQ(sizes->largestImage, row.image) << row.file;
        EXPECT_EQ(sizes->largestDecoded, row.decoded) << row.file;
    }
    // Encoders pad a stream to whole coding blocks, never more.
    EXPECT_TRUE(HeifStreams::streamsFitImages({{64, 48}, {128, 112}}));
    EXPECT_FALSE(HeifStreams::streamsFitImages({{64, 48}, {129, 48}}));
    EXPECT_FALSE(HeifStreams::streamsFitImages({{64, 48}, {64, 113}}));
    // Items whose data runs past the file's end cannot be checked, so the file is not read.
    QByteArray cut = heifFile("quad.avif");
    cut.chop(20);
    EXPECT_FALSE(HeifStreams::read(cut));
}
