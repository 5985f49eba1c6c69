#include "board/BoardExport.h"
#include "board/AnimatedImage.h"
#include "board/BoardItem.h"
#include "board/ImageCodec.h"
#include "board/Renderer.h"
#include "platform/GifWriter.h"
#include "platform/Image.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <set>

using namespace mosaro;

TEST(BoardExport, PixelSizeAndBudget)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        QRectF bounds;
        double scale;
        QSize size; // expected when accepted
        QString message; // expected part of the message when refused
    };
    const Case cases[] = {
        {{0, 0, 1000, 500}, 2, {2000, 1000}, {}},
        {{-30, 40, 1000, 500}, 0, {10, 5}, {}},
        {{0, 0, 1000, 500}, nan, {10, 5}, {}},
        {{5, 5, 0, 0}, 1, {1, 1}, {}},
        {{0, 0, -40, 12.2}, 1, {1, 13}, {}},
        {{0, 0, 10000, 10000}, 1, {10000, 10000}, {}},
        {{0, 0, 20000, 5000}, 1, {20000, 5000}, {}},
        {{0, 0, 700, 730}, 2, {1400, 1460}, {}},
        {{0, 0, 10001, 10}, 2, {},
            "The export would be 20002 × 20 pixels. Reduce the scale or choose a smaller area."},
        {{0, 0, 15000, 15000}, 1, {}, "15000 × 15000"},
        {{0, 0, 20000, 5001}, 1, {}, "20000 × 5001"},
        {{0, 0, 20000, 20000}, 2, {}, "40000 × 40000"},
        // Sizes far beyond any integer are refused, not converted.
        {{0, 0, 1e19, 10}, 1, {}, "10000000000000000000 × 10"},
        {{0, 0, 10, 10}, 1e300, {}, " × "},
        {{0, 0, inf, 10}, 1, {}, "The export size is not finite."},
        {{0, 0, nan, 10}, 1, {}, "not finite"},
        {{0, 0, 10, 10}, inf, {}, "not finite"},
        {{nan, 0, 10, 10}, 1, {}, "not finite"},
        {{0, -inf, 10, 10}, 1, {}, "not finite"},
    };
    for (const Case& c : cases) {
        const Result<QSize> result = BoardExport::pixelSize(c.bounds, c.scale);
        if (c.message.isEmpty()) {
            ASSERT_TRUE(result.ok()) << c.bounds.width() << " " << result.error().message.toStdString();
            EXPECT_EQ(result.value(), c.size) << c.bounds.width();
        } else {
            ASSERT_FALSE(result.ok()) << c.bounds.width();
            EXPECT_EQ(result.error().domain, "Mosaro");
            EXPECT_EQ(result.error().code, 3);
            EXPECT_TRUE(result.error().message.contains(c.message)) << result.error().message.toStdString();
        }
    }
}

TEST(BoardExport, SanitizedStem)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 units
    const std::pair<QString, QString> cases[] = {
        {"  .hidden:name?.png", "hidden-name-"},
        {"../a:b.png", "-a-b"},
        {"....", "Image"},
        {"", "Image"},
        {"   \n", "Image"},
        {QString("a") + QChar(0) + "b.jpg", "ab"},
        {"photo.final.jpeg", "photo.final"},
        {"anim.gif 5", "anim.gif 5"}, // a frame taken from anim.gif: no extension
        {"Shot 2024.05.01", "Shot 2024.05.01"},
        {"photo1.JPG", "photo1"},
        {".bashrc", "bashrc"},
        {"dir.d/name", "dir.d-name"},
        {"x<y>|z*\"w\"%.gif", "x-y--z--w--"},
        {QString(200, u'a') + ".png", QString(120, u'a')},
        {QString(119, u'a') + emoji + "tail", QString(119, u'a')},
        {QString(118, u'a') + emoji + "tail", QString(118, u'a') + emoji},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(BoardExport::sanitizedStem(name), expected) << name.toStdString();
}

TEST(BoardExport, UniqueFileNamesInARealFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    auto touch = [&](const QString& name) {
        QFile file(QDir(folder).filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
    };

    QSet<QString> used;
    // The used set alone separates names, before anything is written.
    EXPECT_EQ(BoardExport::uniqueFileName("shot", "png", folder, used), "shot.png");
    EXPECT_EQ(BoardExport::uniqueFileName("shot", "png", folder, used), "shot (2).png");
    EXPECT_EQ(BoardExport::uniqueFileName("SHOT", "PNG", folder, used), "SHOT (3).PNG");
    EXPECT_EQ(BoardExport::uniqueFileName("plain", "", folder, used), "plain.png");

    // An existing file is skipped; the extension keeps its case.
    ASSERT_TRUE(touch("photo.JPG"));
    QSet<QString> fresh;
    EXPECT_EQ(BoardExport::uniqueFileName("photo", "JPG", folder, fresh), "photo (2).JPG");
    EXPECT_EQ(BoardExport::uniqueFileName("photo", "JPG", folder, fresh), "photo (3).JPG");
    EXPECT_TRUE(fresh.contains("photo (2).jpg"));

    // Long non-ASCII stems are cut between characters to fit the 255-byte limit, and the file
    // system accepts the result, also with a number added.
    const QString accented = QString::fromUtf8("e\xCC\x81").repeated(120); // e + combining acute
    const QString wide = QString::fromUtf8("\xE5\x86\x99").repeated(120); // 3 bytes each
    const QString faces = QString::fromUtf8("\xF0\x9F\x98\x80").repeated(60); // 4 bytes each
    for (const QString& stem : {accented, wide, faces}) {
        QSet<QString> names;
        for (int round = 0; round < 2; ++round) {
            const QString name = BoardExport::uniqueFileName(stem, "jpeg", folder, names);
            EXPECT_LE(name.toUtf8().size(), BoardExport::maxFileNameBytes);
            EXPECT_TRUE(name.endsWith(round == 0 ? ".jpeg" : " (2).jpeg")) << name.toStdString();
            const QString kept = name.left(name.indexOf(round == 0 ? ".jpeg" : " (2).jpeg"));
            EXPECT_TRUE(stem.startsWith(kept));
            EXPECT_GT(kept.size(), 50);
            EXPECT_FALSE(kept.back().isHighSurrogate());
            if (stem == accented) {
                EXPECT_EQ(kept.back(), QChar(0x0301));
            }
            EXPECT_TRUE(touch(name)) << name.toStdString();
        }
    }
    // ASCII stems of up to 120 characters are never shortened.
    QSet<QString> ascii;
    EXPECT_EQ(
        BoardExport::uniqueFileName(QString(120, u'a'), "png", folder, ascii), QString(120, u'a') + ".png");
}

TEST(BoardExport, FileNamesStayWithinTheByteLimitWhateverTheStem)
{
    // Stems mixing lone and paired surrogates, combining marks and joiners, where grapheme
    // boundaries and UTF-8 lengths disagree; each name is checked at every suffix length.
    const char16_t units[] = {u'a', 0x00e9, 0x5199, 0xd83d, 0xde00, 0x0301, 0x200d, 0xfe0f, 0xdc00, 0xd800};
    quint32 state = 26;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 16;
    };
    const QString folder = QStringLiteral("/nonexistent-mosaro-test-folder");
    for (int sample = 0; sample < 400; ++sample) {
        QString stem;
        while (stem.size() < BoardExport::maxStemLength)
            stem.append(QChar(units[next() % std::size(units)]));
        for (const char* ext : {"p", "png", "jpeg", "abcdefghijklmnop"}) {
            QSet<QString> used;
            for (int round = 0; round < 3; ++round) {
                const QString name
                    = BoardExport::uniqueFileName(stem, QString::fromLatin1(ext), folder, used);
                ASSERT_LE(name.toUtf8().size(), BoardExport::maxFileNameBytes) << sample << " " << ext;
            }
        }
    }
}

namespace {

ImageRef solidPicture(QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return Image::fromPixels(image);
}

BoardItemPtr pictureItem(ImageRef picture, QPointF center, QSizeF size)
{
    auto item = BoardItem::make(ItemKind::image);
    item->setImage(std::move(picture));
    item->setCenter(center);
    item->setSize(size);
    return item;
}

QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

} // namespace

TEST(BoardExport, RenderSizeBackgroundAndBudget)
{
    const RGBA board{0.11, 0.11, 0.12, 1};
    const std::vector<BoardItemPtr> items{pictureItem(solidPicture({10, 10}, Qt::red), {50, 50}, {20, 20})};
    const QRectF bounds(0, 0, 70, 73);

    const Result<ImageRef> scaled = BoardExport::render(items, bounds, board, 2);
    ASSERT_TRUE(scaled.ok()) << scaled.error().message.toStdString();
    EXPECT_EQ((*scaled)->size(), QSize(140, 146));
    const QImage pixels = (*scaled)->pixels();
    EXPECT_EQ(pixels.pixel(0, 0), board.color().rgba());
    EXPECT_EQ(pixels.pixel(100, 100), qRgb(255, 0, 0)) << "the item at board (50, 50) lands at 2 × that";

    // A transparent PNG keeps the empty board clear; the same choice for JPEG fills the board colour.
    const auto png
        = ExportBackgrounds::color(BoardExportBackground::transparent, board, ExportImageFormat::png);
    const auto jpeg
        = ExportBackgrounds::color(BoardExportBackground::transparent, board, ExportImageFormat::jpeg);
    const Result<ImageRef> clear = BoardExport::render(items, bounds, png);
    ASSERT_TRUE(clear.ok());
    EXPECT_EQ(qAlpha((*clear)->pixels().pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha((*clear)->pixels().pixel(50, 50)), 255);
    const Result<ImageRef> filled = BoardExport::render(items, bounds, jpeg);
    ASSERT_TRUE(filled.ok());
    EXPECT_EQ((*filled)->pixels().pixel(0, 0), board.color().rgba());

    // Over budget: refused before a bitmap is made (40000 × 40000 would take 6 GB).
    const Result<ImageRef> huge
        = BoardExport::render({}, QRectF(0, 0, BoardExport::maxSide, BoardExport::maxSide), std::nullopt, 2);
    ASSERT_FALSE(huge.ok());
    EXPECT_EQ(huge.error().code, 3);
    const Result<ImageRef> tiny = BoardExport::render({}, QRectF(3, 3, 0, 0), std::nullopt);
    ASSERT_TRUE(tiny.ok());
    EXPECT_EQ((*tiny)->size(), QSize(1, 1));
}

TEST(BoardExport, RendersFullResolutionWithoutKeepingIt)
{
    // 2000 × 2000 pixels goes through the display tiers. A one-pixel line at column 1001 is lost
    // at the 320 tier the canvas asked for but must be in a full-resolution export.
    QImage source(2000, 2000, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::black);
    for (int y = 0; y < 2000; ++y)
        source.setPixel(1001, y, qRgb(255, 255, 255));
    const QByteArray bytes = pngBytes(source);
    auto item = BoardItem::make(ItemKind::image);
    item->setImage(ImageCodec::decode(bytes));
    item->setOriginalData(bytes);
    item->setSize(QSizeF(100, 100));
    item->setCenter(QPointF(50, 50));
    ASSERT_TRUE(item->croppedImage(320));
    ASSERT_EQ(item->decodedLimit(), 320);

    const Result<ImageRef> out = BoardExport::render({item}, QRectF(0, 0, 100, 100), std::nullopt, 20);
    ASSERT_TRUE(out.ok()) << out.error().message.toStdString();
    const QImage pixels = (*out)->pixels();
    EXPECT_EQ(pixels.size(), QSize(2000, 2000));
    EXPECT_EQ(qRed(pixels.pixel(1001, 700)), 255);
    EXPECT_EQ(qRed(pixels.pixel(1000, 700)), 0);
    EXPECT_EQ(qRed(pixels.pixel(1002, 700)), 0);

    // The item still holds its 320 tier: the export left no full-size picture behind.
    EXPECT_EQ(item->decodedLimit(), 320);
    ASSERT_TRUE(item->displaySource());
    EXPECT_LE(std::max(item->displaySource()->width(), item->displaySource()->height()), 320);

    // Crop and grey are taken at full resolution too.
    item->setCrop(QRectF(0.5, 0, 0.5, 1));
    item->setGrayscale(true);
    const Result<ImageRef> cropped = BoardExport::render({item}, QRectF(0, 0, 100, 100), std::nullopt, 10);
    ASSERT_TRUE(cropped.ok());
    // Column 1001 is the second column of the right half, drawn one to one across here.
    const QImage c = (*cropped)->pixels();
    EXPECT_EQ(c.size(), QSize(1000, 1000));
    EXPECT_EQ(qRed(c.pixel(1, 500)), 255);
    EXPECT_EQ(qRed(c.pixel(1, 500)), qBlue(c.pixel(1, 500)));
    EXPECT_EQ(qRed(c.pixel(3, 500)), 0);
}

// An SVG is drawn into an export from a decode on another thread, cropped and grey as before,
// while the main thread goes on handling what is posted to it: the decode holds every picture
// the document embeds, whatever its own size.
TEST(BoardExport, AnSvgIsDecodedWhileEventsAreHandled)
{
    const QByteArray inner = "<svg xmlns='http://www.w3.org/2000/svg' width='400' height='400'>"
                             "<rect width='400' height='400' fill='red'/></svg>";
    const QByteArray bytes
        = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
          "width='100' height='100'><rect width='100' height='100' fill='blue'/>"
          "<image width='50' height='100' xlink:href='data:image/svg+xml;base64,"
        + inner.toBase64() + "'/></svg>";
    auto item = BoardItem::make(ItemKind::image);
    item->setImage(ImageCodec::decode(bytes));
    ASSERT_TRUE(item->image());
    item->setOriginalData(bytes);
    item->setSize(QSizeF(100, 100));
    item->setCenter(QPointF(50, 50));

    for (const bool grey : {false, true}) {
        SCOPED_TRACE(grey ? "grey" : "in colour");
        item->setGrayscale(grey);
        bool handled = false;
        QMetaObject::invokeMethod(
            qApp, [&handled] { handled = true; }, Qt::QueuedConnection);
        const Result<ImageRef> out = BoardExport::render({item}, QRectF(0, 0, 100, 100), std::nullopt);
        ASSERT_TRUE(out.ok()) << out.error().message.toStdString();
        EXPECT_TRUE(handled);
        const QImage pixels = (*out)->pixels();
        const QRgb left = pixels.pixel(20, 50);
        const QRgb right = pixels.pixel(80, 50);
        EXPECT_EQ(left, grey ? qRgb(54, 54, 54) : qRgb(255, 0, 0));
        EXPECT_EQ(right, grey ? qRgb(18, 18, 18) : qRgb(0, 0, 255));
    }
}

// An export draws a note's letters however small they come out, where the canvas would draw a faint
// bar in their place: along the text line the ink rises and falls with the letters and the gaps
// between words. A card holding megabytes on one line exports its lines the same way.
TEST(BoardExport, NotesKeepTheirLettersAtAnySize)
{
    struct Case
    {
        const char* name;
        QString text;
        double scale; // 16-point letters come out 16 × scale pixels tall
    };
    const QString words = "Shopping list: milk, eggs, flour and a large loaf of bread";
    const Case cases[] = {
        {"two pixel letters", words, 0.125},
        {"pixel and a half", words, 0.09},
        {"a line of megabytes", words + QString("a").repeated(4 << 20), 0.125},
    };
    // The ink of the first line, column by column along its first words: glyphs and the gaps
    // between them make it rise and fall, a faint bar keeps it flat.
    auto firstLineInk = [](const QImage& image, double scale) {
        const int top = int(8 * scale);
        const int bottom = int(std::ceil((8 + 22) * scale));
        std::vector<int> ink;
        for (int x = int(std::ceil(8 * scale)) + 1; x < int(150 * scale); ++x) {
            int column = 0;
            for (int y = top; y <= bottom; ++y)
                column += qGray(image.pixel(x, y));
            ink.push_back(column);
        }
        return ink;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto note = BoardItem::make(ItemKind::note);
        note->setText(c.text);
        note->setFontSize(16);
        note->setSize(QSizeF(2400, 120));
        note->setCenter(QPointF(1200, 60));
        auto render = [&] {
            const Result<ImageRef> rendered
                = BoardExport::render({note}, QRectF(0, 0, 2400, 120), RGBA{0, 0, 0, 1}, c.scale);
            EXPECT_TRUE(rendered.ok());
            return rendered.ok() ? (*rendered)->pixels() : QImage();
        };

        const QImage exported = render();
        ASSERT_FALSE(exported.isNull());
        const std::vector<int> ink = firstLineInk(exported, c.scale);
        const auto [least, most] = std::minmax_element(ink.begin(), ink.end());
        EXPECT_GT(*most, 3 * *least) << "letters, not a flat bar";
        EXPECT_GT(std::set<int>(ink.begin(), ink.end()).size(), 6u) << "letters, not a flat bar";

        // Drawn in a view's frame, the same note is the faint bar the probe tells apart.
        const Renderer::FrameBudget frame(1, [] {});
        const std::vector<int> bar = firstLineInk(render(), c.scale);
        const auto [barLeast, barMost] = std::minmax_element(bar.begin(), bar.end());
        EXPECT_LE(*barMost - *barLeast, 2);
    }
}

TEST(BoardExport, MirrorEncodeAndWrite)
{
    QImage source(3, 2, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::blue);
    source.setPixel(0, 0, qRgb(255, 0, 0));
    const ImageRef picture = Image::fromPixels(source);

    const Result<ImageRef> mirrored = BoardExport::mirroredHorizontally(picture);
    ASSERT_TRUE(mirrored.ok());
    EXPECT_EQ((*mirrored)->size(), QSize(3, 2));
    EXPECT_EQ((*mirrored)->pixels().pixel(2, 0), qRgb(255, 0, 0));
    EXPECT_EQ((*mirrored)->pixels().pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(BoardExport::mirroredHorizontally(nullptr).error().code, 6);

    QTemporaryDir dir;
    for (ExportImageFormat format : ExportFormats::allCases) {
        const QString path = dir.filePath("out." + ExportFormats::fileExtension(format));
        EXPECT_FALSE(BoardExport::write(picture, path, format).has_value());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        EXPECT_TRUE(ImageCodec::decode(written)) << ExportFormats::title(format).toStdString();
        EXPECT_EQ(BoardExport::preferredExtension(written, std::nullopt, std::nullopt),
            format == ExportImageFormat::png ? "png" : "jpeg");
    }

    // Nothing to encode is code 8 and writes nothing; a folder that is not there is the file
    // system's own error.
    const std::optional<Error> unencoded
        = BoardExport::write(nullptr, dir.filePath("none.png"), ExportImageFormat::png);
    ASSERT_TRUE(unencoded);
    EXPECT_EQ(unencoded->code, 8);
    EXPECT_EQ(unencoded->message, "Could not encode the image as PNG.");
    EXPECT_FALSE(QFile::exists(dir.filePath("none.png")));
    const std::optional<Error> missing
        = BoardExport::write(picture, dir.filePath("no/such/folder/x.png"), ExportImageFormat::png);
    ASSERT_TRUE(missing);
    EXPECT_NE(missing->domain, "Mosaro");
    EXPECT_FALSE(missing->message.isEmpty());
}

TEST(BoardExport, ItemFilesAndExtensions)
{
    const QByteArray png = pngBytes(QImage(4, 4, QImage::Format_ARGB32));
    const std::optional<QByteArray> gif = GifWriter::solidFrames(QSize(4, 4), {Qt::red, Qt::blue});
    ASSERT_TRUE(gif);
    const QByteArray junk("not an image at all");
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(QImage(4, 4, QImage::Format_RGB32).save(&buffer, "JPEG"));
    }
    struct Case
    {
        QByteArray bytes;
        std::optional<QString> uti;
        std::optional<QString> sourcePath;
        QString expected;
    };
    const Case cases[] = {
        {*gif, QString("public.png"), QString("/pictures/named.png"), "gif"}, // the bytes decide first
        {png, std::nullopt, std::nullopt, "png"},
        {junk, QString("public.jpeg"), QString("/a/b.gif"), "jpeg"},
        {junk, std::nullopt, QString("/a/Photo.WebP"), "webp"},
        {junk, QString("no.such.type"), QString("/a/archive.tar.GZ"), "gz"},
        {junk, std::nullopt, QString("/a/b.we/bp"), "png"},
        {junk, std::nullopt, QString("/a/b.jp g"), "png"},
        {junk, std::nullopt, QString("/a/b.") + QString(17, u'x'), "png"},
        {junk, std::nullopt, QString("/a/b.") + QString(16, u'x'), QString(16, u'x')},
        {junk, std::nullopt, QString("/a/.hidden"), "png"},
        {junk, std::nullopt, QString("/a/b.ext\u00e9"), "png"},
        {QByteArray(), std::nullopt, std::nullopt, "png"},
        // The source's own extension stays when it names the same type as the bytes or the type.
        {jpeg, QString("public.jpeg"), QString("/a/photo1.jpg"), "jpg"},
        {jpeg, std::nullopt, QString("/a/photo1.JPE"), "jpe"},
        {jpeg, std::nullopt, QString("/a/photo1.jpeg"), "jpeg"},
        {jpeg, std::nullopt, QString("/a/misnamed.png"), "jpeg"},
        {junk, QString("public.jpeg"), QString("/a/b.jpg"), "jpg"},
        {junk, QString("public.tiff"), QString("/a/scan.tif"), "tif"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BoardExport::preferredExtension(c.bytes, c.uti, c.sourcePath), c.expected)
            << c.sourcePath.value_or("-").toStdString();

    // An imported GIF gives its own bytes; a pasted picture without bytes a PNG; a note nothing.
    auto imported = BoardItem::make(ItemKind::image);
    imported->setOriginalData(*gif);
    imported->setOriginalUTI(QString("com.compuserve.gif"));
    imported->setAnimation(AnimatedImage::make(*gif));
    const auto file = BoardExport::originalData(*imported);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->data, *gif);
    EXPECT_EQ(file->fileExtension, "gif");

    auto pasted = pictureItem(solidPicture({5, 3}, Qt::green), {0, 0}, {5, 3});
    const auto made = BoardExport::originalData(*pasted);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->fileExtension, "png");
    const ImageRef decoded = ImageCodec::decode(made->data);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->size(), QSize(5, 3));

    EXPECT_FALSE(BoardExport::originalData(*BoardItem::make(ItemKind::note)));
}
