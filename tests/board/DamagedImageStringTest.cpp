// A board with one damaged image string among good items opens with everything else intact, and
// the damaged string goes back into the file unchanged, whichever reader took the document.
#include "board/Base64.h"
#include "board/Renderer.h"
#include "board/Scene.h"
#include "board/SceneDocumentCoding.h"
#include "board/SceneFileInput.h"
#include "support/ImageFixtures.h"

#include <QFile>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace mosaro;

namespace {

using fixtures::noise;

// The same call makes the pictures put into a board and the bytes the tests expect back, so the
// comparisons rely on the encoder giving equal bytes for equal pixels.
QByteArray pngBytes()
{
    return fixtures::encode(fixtures::solid(QSize(8, 6), QColor(30, 140, 200)), "png");
}

// Pastes both arguments between quotes without escaping. `imageText` is therefore JSON source,
// backslashes included, which is what lets a case hold escapes or text that is no valid JSON
// string.
QByteArray imageRecord(const QByteArray& imageText, const char* name)
{
    return R"({"kind":"image","cx":0,"cy":0,"w":40,"h":30,"rotation":0,"opacity":1,"grayscale":false,)"
           R"("bilinear":true,"name":")"
        + QByteArray(name) + R"(","crop":[0,0,1,1],"imageUTI":"public.png","imageData":")" + imageText
        + "\"}";
}

// Two good pictures and a note around the image string under test, written as it stands.
QByteArray boardWith(const QByteArray& damagedText)
{
    // The items' order is fixed, since the tests pick them by index: 0 is "first", 1 holds the
    // string under test, 2 is the note and 3 is "last".
    const QByteArray good = Base64::encode(pngBytes());
    return R"({"format":"mosaro","background":{"r":0,"g":0,"b":0,"a":1},"camera":{"cx":0,"cy":0,"zoom":1},)"
           R"("items":[)"
        + imageRecord(good, "first") + "," + imageRecord(damagedText, "damaged") + ","
        + R"({"kind":"note","cx":5,"cy":5,"w":200,"h":80,"rotation":0,"opacity":1,"grayscale":false,)"
          R"("bilinear":true,"name":"","crop":[0,0,1,1],"text":"hello"},)"
        + imageRecord(good, "last") + "]}";
}

// Opening with WriteOnly empties an existing file, so cases can share one path without leftovers
// of a longer board. It returns void because the ASSERT macros need that, and a failed one leaves
// only this helper, not the calling test.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    // A file that does not open reads as empty, so the failure shows up in the caller's checks on
    // the content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One way from a path to a document. Giving the in-memory decoder the same signature as the file
// reader lets a test run every case through all of them in one loop.
struct Reader
{
    const char* name;
    std::function<Result<SceneDocument>(const QString& path)> read;
};

const Reader readers[] = {
    {"in memory", [](const QString& path) { return SceneDocumentCoding::decode(readBytes(path)); }},
    {"file", [](const QString& path) { return SceneDocumentCoding::readFile(path); }},
    // Every image string goes through the decoding threads, in pieces of a few characters.
    {"file in small pieces",
        [](const QString& path) {
            return SceneDocumentCoding::readFile(
                path, SceneFileTuning{.minimumImageString = 4, .pieceCharacters = 8, .readBlock = 16});
        }},
};

// Base64 text with `separator` after every `every` characters, as a line-breaking writer makes it.
QByteArray brokenEvery(const QByteArray& text, qsizetype every, const QByteArray& separator)
{
    // The last piece gets no separator, even when the length divides evenly: 8 characters broken
    // every 4 become 4, separator, 4. `every` must be above zero, or the loop would not advance.
    QByteArray out;
    for (qsizetype at = 0; at < text.size(); at += every)
        out += text.mid(at, every) + (at + every < text.size() ? separator : QByteArray());
    return out;
}

} // namespace

TEST(DamagedImageString, OnlyItsItemLosesThePictureAndSavingWritesItBack)
{
    const QByteArray goodText = Base64::encode(pngBytes());
    QByteArray badCharacter = Base64::encode(noise(200 << 10, 3)); // handed to the decoding threads
    // `*` is outside the Base64 alphabet, and it stands far into the text, so a long sound stretch
    // comes before the damage.
    badCharacter[100000] = '*';
    // `text` and `value` differ only where the string holds JSON escapes: `\r\n` is four
    // characters in the file and two in the item.
    struct Case
    {
        const char* name;
        QByteArray text; // as the file has it
        QByteArray value; // what the item keeps
    };
    // 150001 is 4 * 37500 + 1, and a single left-over character carries 6 bits, too few for a
    // byte. That case turns the `*` back into a letter so that the length is its only damage.
    const Case cases[] = {
        {"not base64 at all", "!!!not base64!!!", "!!!not base64!!!"},
        {"truncated", goodText.left(goodText.size() - 3), goodText.left(goodText.size() - 3)},
        {"large, one bad character", badCharacter, badCharacter},
        {"large, length not a multiple of four", badCharacter.left(150001).replace('*', 'A'),
            badCharacter.left(150001).replace('*', 'A')},
        {"looks like the file reader's reference", "#0", "#0"},
        {"escapes", R"(caf\u00e9 \/ \"q\")", "caf\xc3\xa9 / \"q\""},
        {"line broken, one bad character", R"(Zm9v\r\nYm*y)", "Zm9v\r\nYm*y"},
        {"spaced, one bad character", "Zm9v Ym*y", "Zm9v Ym*y"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        for (const Reader& reader : readers) {
            SCOPED_TRACE(std::string(c.name) + ", " + reader.name);
            const QString path = dir.filePath("board.mosaro");
            writeBytes(path, boardWith(c.text));
            const Result<SceneDocument> document = reader.read(path);
            ASSERT_TRUE(document.ok()) << document.error().detail.toStdString();
            const Scene scene = Scene::load(*document);
            // Stops the test before the indexing below if an item was dropped or added.
            ASSERT_EQ(scene.items.size(), 4u);
            EXPECT_TRUE(scene.items[0]->image());
            EXPECT_EQ(scene.items[2]->text(), "hello");
            EXPECT_TRUE(scene.items[3]->image());
            const BoardItem& damaged = *scene.items[1];
            EXPECT_EQ(damaged.kind(), ItemKind::image);
            EXPECT_EQ(damaged.name(), "damaged");
            // Neither a picture nor original bytes may appear; the string is all the item has of
            // its image data.
            EXPECT_FALSE(damaged.image());
            EXPECT_FALSE(damaged.originalData());
            EXPECT_EQ(damaged.damagedImageString(), c.value);

            // Undo copies keep it too.
            EXPECT_EQ(damaged.copy()->damagedImageString(), c.value);

            // Saves from the scene, not from the document just read, so the string has to survive
            // the way into the item and out again.
            const QString saved = dir.filePath("saved.mosaro");
            ASSERT_FALSE(SceneDocumentCoding::writeFile(scene.document(), saved));
            const QByteArray written = readBytes(saved);
            // A string with escapes may be spelled differently when written, for example `\/` as a
            // plain slash. Those cases rest on the value compared after the second reading.
            if (!c.text.contains('\\')) {
                EXPECT_TRUE(written.contains("\"imageData\":\"" + c.text + "\""))
                    << "kept string not written as read";
            }
            const Result<SceneDocument> again = reader.read(saved);
            ASSERT_TRUE(again.ok()) << again.error().detail.toStdString();
            ASSERT_EQ(again->items.size(), 4u);
            // An item's picture arrives either as decoded bytes or as kept text; the damaged one
            // must have only the text after the round trip as well.
            EXPECT_FALSE(again->items[1].imageData);
            EXPECT_EQ(again->items[1].imageDataText, c.value);
            EXPECT_EQ(again->items[0].imageData, pngBytes());
            EXPECT_EQ(again->items[3].imageData, pngBytes());
        }
    }
}

// Base64 broken into lines, as mail writes it (JSON escapes in the string), or spaced out, is the
// picture, whichever reader took the document.
TEST(DamagedImageString, LineBrokenOrSpacedBase64OpensAsThePicture)
{
    const QByteArray png = pngBytes();
    const QByteArray pngText = Base64::encode(png);
    const QByteArray large = noise(200 << 10, 7); // handed to the decoding threads
    const QByteArray largeText = Base64::encode(large);
    struct Case
    {
        const char* name;
        QByteArray text; // as the file has it
        QByteArray bytes;
    };
    // Line breaks go in as JSON escapes, because a raw control character is not allowed inside a
    // JSON string, while spaces can stand as they are. `brokenEvery` ends without a separator, so
    // the second case adds a final one itself.
    const Case cases[] = {
        {"CR LF every 76", brokenEvery(pngText, 76, R"(\r\n)"), png},
        {"LF every 76 and at the end", brokenEvery(pngText, 76, R"(\n)") + R"(\n)", png},
        {"spaces", brokenEvery(pngText, 4, " "), png},
        {"large, CR LF every 76", brokenEvery(largeText, 76, R"(\r\n)"), large},
        {"large, spaces", brokenEvery(largeText, 76, " "), large},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        for (const Reader& reader : readers) {
            SCOPED_TRACE(std::string(c.name) + ", " + reader.name);
            const QString path = dir.filePath("board.mosaro");
            writeBytes(path, boardWith(c.text));
            const Result<SceneDocument> document = reader.read(path);
            ASSERT_TRUE(document.ok()) << document.error().detail.toStdString();
            ASSERT_EQ(document->items.size(), 4u);
            EXPECT_EQ(document->items[1].imageData, c.bytes);
            EXPECT_FALSE(document->items[1].imageDataText);
            // The large cases are noise, not an image file, so only their bytes are compared and
            // no picture is expected of them.
            if (c.bytes == png) {
                EXPECT_TRUE(Scene::load(*document).items[1]->image());
            }
        }
    }

    // A sample as a mail program wrote it.
    const auto sample = SceneDocumentCoding::readFile(
        QStringLiteral(MOSARO_TEST_DATA "/kept-image-strings/mime-base64.mosaro"));
    ASSERT_TRUE(sample.ok()) << sample.error().detail.toStdString();
    ASSERT_EQ(sample->items.size(), 1u);
    ASSERT_TRUE(sample->items[0].imageData);
    // These are the first four bytes of the PNG signature. The hex escape ends before `P`, which
    // is no hex digit.
    EXPECT_TRUE(sample->items[0].imageData->startsWith("\x89PNG"));
    EXPECT_FALSE(sample->items[0].imageDataText);
}

// The card is found on the board: it draws as the placeholder, not as nothing.
TEST(DamagedImageString, DrawsAsThePlaceholderCard)
{
    const Result<SceneDocument> document = SceneDocumentCoding::decode(boardWith("!!!"));
    ASSERT_TRUE(document.ok());
    const Scene scene = Scene::load(*document);
    QImage canvas(100, 100, QImage::Format_ARGB32_Premultiplied);
    // On a transparent canvas a pixel with alpha above zero can only come from the item drawn.
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    // The record has `cx` and `cy` at 0, so this moves the card from the canvas corner to (50,
    // 50), the pixel checked below.
    painter.translate(50, 50);
    Renderer::drawItem(*scene.items.at(1), painter);
    painter.end();
    EXPECT_GT(canvas.pixelColor(50, 50).alpha(), 0);
}

// What is not a JSON string at all still refuses the document, in both readers alike.
TEST(DamagedImageString, MalformedStringsStillRefuseTheDocument)
{
    QByteArray large = Base64::encode(noise(200 << 10, 5));
    struct Case
    {
        const char* name;
        QByteArray text;
    };
    // Here the line breaks are real newline bytes, unlike the escaped ones that open as the
    // picture. The bytes 0xff and 0xfe never occur in UTF-8. Both large cases only insert bytes
    // after character 1000 and lose none of the text.
    const Case cases[] = {
        {"bad escape", R"(Zm9\q)"},
        {"bad escape in a string like a reference", R"(#0\q)"},
        {"line break", QByteArray("Zm9v\nYmFy")},
        {"line break in a large string", large.left(1000) + "\n" + large.mid(1000)},
        {"invalid UTF-8 in a large string", large.left(1000) + "\xff\xfe" + large.mid(1000)},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath("board.mosaro");
        writeBytes(path, boardWith(c.text));
        const auto inMemory = SceneDocumentCoding::decode(boardWith(c.text));
        EXPECT_FALSE(inMemory.ok());
        const auto fromFile = SceneDocumentCoding::readFile(path);
        ASSERT_FALSE(fromFile.ok());
        // The code is compared too, so that a refusal for some other reason, such as a file that
        // could not be read, is not taken for this one.
        EXPECT_EQ(fromFile.error().code, Error::notAScene);
    }
}
