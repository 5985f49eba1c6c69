/*
 * Runs boards through SceneDocumentCoding, in memory and on disk, and compares the decoded
 * document, the written bytes or the error with what is expected. Small builders give JSON that is
 * just valid and then change or drop one key, so that a refusal can be laid to that key;
 * fullDocument instead fills the structs for the round trips. The encode and write tests guard the
 * other direction: what is written can be read again, and a failed save keeps the previous file.
 * The tests keep nothing between them, and the one that lowers a process-wide limit puts it back
 * before it checks its result.
 */
#include "board/SceneDocumentCoding.h"
#include "board/SceneFileInput.h"
#include "support/ImageFixtures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <simdjson.h>
#include <sys/resource.h>
#include <vector>

using namespace mosaro;

namespace {

// Holds the eleven keys the encoder writes for a bare item and none of the optional ones. Whole
// numbers and fractions are mixed on purpose of use as a base: a case replaces, adds or removes
// one key and the rest stays acceptable.
QJsonObject requiredItem()
{
    return QJsonObject{
        {"kind", "image"},
        {"cx", 1.5},
        {"cy", -2},
        {"w", 100},
        {"h", 50},
        {"rotation", 0.25},
        {"opacity", 0.5},
        {"grayscale", false},
        {"bilinear", true},
        {"name", "a.png"},
        {"crop", QJsonArray{0, 0, 1, 1}},
    };
}

// The smallest root that decodes: four keys, an opaque black background and, unless items are
// passed in, an empty list. QJsonObject keeps its keys sorted, so the text starts with
// "background" whatever the order here, which matters to the tests that cut and splice it.
QJsonObject minimalRoot(QJsonArray items = {})
{
    return QJsonObject{
        {"format", "mosaro"},
        {"background", QJsonObject{{"r", 0}, {"g", 0}, {"b", 0}, {"a", 1}}},
        {"camera", QJsonObject{{"cx", 0}, {"cy", 0}, {"zoom", 1}}},
        {"items", items},
    };
}

// Compact output has no white space between tokens, so the tests can search for exact fragments
// such as "zoom":1 and count bytes.
QByteArray json(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Wraps a single item in a valid root, so it is item 1 in the messages, which count from one.
QByteArray withItem(const QJsonObject& item)
{
    return json(minimalRoot(QJsonArray{item}));
}

// insert replaces the key if requiredItem has it and adds it if not, so this serves both for a
// wrong type in a required key and for an optional key. A null value is stored as null; it does
// not remove the key.
QJsonObject itemWith(const char* key, const QJsonValue& value)
{
    QJsonObject o = requiredItem();
    o.insert(QLatin1String(key), value);
    return o;
}

// Leaves the key out altogether, which is a different input from a key set to null; both are
// refused for a required key, and the cases try each.
QJsonObject itemWithout(const char* key)
{
    QJsonObject o = requiredItem();
    o.remove(QLatin1String(key));
    return o;
}

// The same replace-or-add as itemWith, for the keys of the root, with an empty item list.
QJsonObject rootWith(const char* key, const QJsonValue& value)
{
    QJsonObject o = minimalRoot();
    o.insert(QLatin1String(key), value);
    return o;
}

// Drops one root key to show that the root's own required keys are checked, apart from those of
// its items.
QJsonObject rootWithout(const char* key)
{
    QJsonObject o = minimalRoot();
    o.remove(QLatin1String(key));
    return o;
}

// A document that sets every field, with texts that need escaping and bytes with "/" in base64.
SceneDocument fullDocument()
{
    SceneDocument d;
    d.background = RGBA(0.1, 0.2, 0.3, 0.4);
    // A negative number and a very small one, so that the sign and the exponent of a number have
    // to survive the round trip as well.
    d.camera = CameraDTO{-12.5, 1e-9, 3.75};
    d.viewMode = 2;
    // The UUIDs are random, so two calls give documents that differ. A test that compares must
    // keep one document and use it for both sides.
    d.focusCurrentID = QUuid::createUuid();
    d.boardFlipped = true;
    d.flipCenterX = 44.125;

    ItemDTO image;
    image.kind = "image";
    // A third has no finite decimal form, and the comparison after the round trip is exact.
    // Writing too few digits would bring back a neighbouring double and fail it.
    image.cx = 1.0 / 3.0;
    image.cy = -7;
    image.w = 640;
    image.h = 480;
    image.rotation = 0.1;
    image.cardRotation = -0.7853981633974483;
    image.opacity = 0.9;
    image.grayscale = true;
    image.bilinear = false;
    image.flipX = true;
    // A quote that must be escaped, a slash that files leave plain and the clipboard escapes, and
    // a letter that takes two bytes in UTF-8.
    image.name = QString::fromUtf8("photo \"one\"/é.jpg");
    image.crop = {0.1, 0.2, 0.5, 0.25};
    image.contentZoom = 2;
    image.contentScale = std::vector<double>{1.5, 0.5};
    image.contentOffset = std::vector<double>{3, -4};
    image.focusZoom = 1.25;
    image.focusRotation = 3.14;
    image.focusPan = std::vector<double>{10, 20};
    image.focusFlipX = true;
    image.focusFlipAxis = -0.5;
    image.focusInitialized = true;
    image.sourcePath = "/home/me/pictures/photo.jpg";
    image.imageUTI = "public.jpeg";
    // The length is given because the fifth byte is zero: taken as a C string the data would stop
    // after four bytes. Six bytes and the seven of " binary" make 13.
    image.imageData = QByteArray("\xff\xff\xff\xd8\x00\x01 binary", 13);
    image.fontSize = 16;
    image.strokeColor = RGBA(1, 0, 0.5, 1);
    image.strokeWidth = 3;
    image.playbackFrame = 3;
    image.playbackSpeed = 2;
    image.id = QUuid::createUuid();

    // The note fills the fields the image leaves empty, text, alignment and strokes, and has no
    // picture, so between them the two items cover both states of those optionals.
    ItemDTO note;
    note.kind = "note";
    note.w = 240;
    note.h = 64;
    note.name = "";
    note.crop = {0, 0, 1, 1};
    // A line break and a tab must be escaped in JSON, the backslash must be doubled, and the tick
    // takes three bytes in UTF-8.
    note.text = QString::fromUtf8("line one\nline two\ttab ✓ \\ end");
    note.fontSize = 32;
    note.noteAlignment = 1;
    // A stroke of two points, an empty stroke, and a stroke of one point with three numbers:
    // neither the length of a stroke nor that of a point may be assumed.
    note.strokes = ItemDTO::StrokeList{{{0, 0}, {10, 10}}, {}, {{1, 2, 3}}};
    note.id = QUuid::createUuid();

    d.items = {image, note};
    return d;
}

} // namespace

// Equality is checked on the whole document, so a field that the encoder forgets or the decoder
// skips shows here as long as fullDocument gives it a value other than its default. A new field
// needs a value there too.
TEST(SceneDocumentCoding, FullDocumentRoundTripsEveryField)
{
    const SceneDocument original = fullDocument();
    const auto bytes = SceneDocumentCoding::encode(original);
    ASSERT_TRUE(bytes.ok()) << bytes.error().detail.toStdString();
    const auto back = SceneDocumentCoding::decode(*bytes);
    ASSERT_TRUE(back.ok()) << back.error().detail.toStdString();
    EXPECT_EQ(*back, original);

    // The file form leaves "/" plain, writes UUIDs in upper case and the item ids under "id".
    EXPECT_TRUE(bytes->contains("\"sourcePath\":\"/home/me/pictures/photo.jpg\""));
    // Searches the entire output, so it covers the name and the base64 of the picture as well as
    // the path.
    EXPECT_FALSE(bytes->contains("\\/"));
    EXPECT_TRUE(bytes->contains("\"focusCurrentID\":\""
        + original.focusCurrentID->toString(QUuid::WithoutBraces).toUpper().toLatin1() + "\""));
    EXPECT_TRUE(bytes->contains(
        "\"id\":\"" + original.items[0].id->toString(QUuid::WithoutBraces).toUpper().toLatin1() + "\""));
    // The 13 bytes make four groups of three and one byte over. The first group, ff ff ff, becomes
    // "////", and the byte left over brings the "==" at the end.
    EXPECT_TRUE(bytes->contains("\"imageData\":\"////2AABIGJpbmFyeQ==\""));
}

// A document with nothing optional set must come out with the required keys alone, neither extra
// keys nor keys holding null.
TEST(SceneDocumentCoding, WritesOptionalKeysOnlyWhenTheyHaveAValue)
{
    SceneDocument d;
    ItemDTO item;
    item.kind = "image";
    item.crop = {0, 0, 1, 1};
    d.items = {item};
    const auto bytes = SceneDocumentCoding::encode(d);
    ASSERT_TRUE(bytes.ok());
    const QJsonObject root = QJsonDocument::fromJson(*bytes).object();
    // keys() gives sorted names, so the list is alphabetical and does not tell the order in the
    // file.
    EXPECT_EQ(root.keys(), (QStringList{"background", "camera", "format", "items"}));
    const QJsonObject written = root["items"].toArray()[0].toObject();
    // The count and the loop below work together: eleven keys in all and each of the eleven
    // present means that there is no other.
    EXPECT_EQ(written.size(), 11);
    for (const char* key :
        {"kind", "cx", "cy", "w", "h", "rotation", "opacity", "grayscale", "bilinear", "name", "crop"})
        EXPECT_TRUE(written.contains(QLatin1String(key))) << key;
    // Looks at the raw text rather than the parsed object, so a null at any depth would be found.
    EXPECT_FALSE(bytes->contains("null"));
}

// Each case is decoded and its check then looks at the fields the case is about. Acceptance alone
// is not enough, since a tolerated value could still land in the document wrongly.
TEST(SceneDocumentCoding, AcceptsWhatTheRulesAllow)
{
    struct Case
    {
        const char* name;
        QByteArray json;
        std::function<void(const SceneDocument&)> check;
    };
    const Case cases[] = {
        {"minimal root", json(minimalRoot()),
            [](const SceneDocument& d) {
                EXPECT_EQ(d.format, "mosaro");
                EXPECT_EQ(d.background, RGBA::black);
                EXPECT_EQ(d.camera, (CameraDTO{0, 0, 1}));
                EXPECT_TRUE(d.items.empty());
                EXPECT_FALSE(d.viewMode || d.focusCurrentID || d.boardFlipped || d.flipCenterX);
            }},
        {"only the required item keys", withItem(requiredItem()),
            [](const SceneDocument& d) {
                // Leaves only this lambda when it fails, which is enough to keep items[0] from
                // being read out of an empty list.
                ASSERT_EQ(d.items.size(), 1u);
                const ItemDTO& i = d.items[0];
                EXPECT_EQ(i.kind, "image");
                EXPECT_EQ(i.cy, -2.0);
                EXPECT_EQ(i.crop, (std::vector<double>{0, 0, 1, 1}));
                EXPECT_FALSE(i.cardRotation || i.imageData || i.strokes || i.id);
            }},
        {"integer for a number",
            R"({"format":"mosaro","background":{"r":0,"g":0,"b":0,"a":1},"camera":{"cx":100,"cy":-3,"zoom":2},"items":[]})",
            [](const SceneDocument& d) {
                // The text has 100, -3 and 2 without a decimal point, while the fields are
                // doubles. Numbers that happen to be whole must not be taken for a wrong type.
                EXPECT_EQ(d.camera, (CameraDTO{100.0, -3.0, 2.0}));
            }},
        {"crop of three numbers", withItem(itemWith("crop", QJsonArray{0.5, 0.5, 0.5})),
            [](const SceneDocument& d) { EXPECT_EQ(d.items[0].crop.size(), 3u); }},
        {"unknown keys everywhere",
            R"({"format":"other","future":{"deep":[1,{"x":null}]},"background":{"r":0,"g":0,"b":0,"a":1,"space":"p3"},"camera":{"cx":0,"cy":0,"zoom":1,"tilt":5},"items":[{"kind":"sticker","cx":0,"cy":0,"w":1,"h":1,"rotation":0,"opacity":1,"grayscale":false,"bilinear":false,"name":"","crop":[],"glow":[true,false,"x"]}]})",
            [](const SceneDocument& d) {
                EXPECT_EQ(d.format, "other"); // the tag is opening's concern
                // An item kind the tests use nowhere else is kept as it stands, so decoding does
                // not hold kinds to a fixed list.
                EXPECT_EQ(d.items[0].kind, "sticker");
            }},
        {"null optionals are absent", withItem(itemWith("cardRotation", QJsonValue::Null)),
            [](const SceneDocument& d) { EXPECT_FALSE(d.items[0].cardRotation); }},
        {"null optional root keys", json(rootWith("viewMode", QJsonValue::Null)),
            [](const SceneDocument& d) { EXPECT_FALSE(d.viewMode); }},
        {"integral number in an integer field", withItem(itemWith("noteAlignment", 2.0)),
            [](const SceneDocument& d) { EXPECT_EQ(d.items[0].noteAlignment, 2); }},
        {"escaped slashes and unicode in base64",
            R"({"format":"mosaro","background":{"r":0,"g":0,"b":0,"a":1},"camera":{"cx":0,"cy":0,"zoom":1},"items":[{"kind":"image","cx":0,"cy":0,"w":1,"h":1,"rotation":0,"opacity":1,"grayscale":false,"bilinear":false,"name":"a\/b","crop":[],"imageData":"\/\/\/\u0041"}]})",
            [](const SceneDocument& d) {
                EXPECT_EQ(d.items[0].name, "a/b");
                EXPECT_EQ(d.items[0].imageData, QByteArray::fromBase64("///A"));
            }},
        {"image strings that are not base64 are kept as text",
            withItem(itemWith("imageData", "Zm9v\nYm\u00e9")),
            [](const SceneDocument& d) {
                // The line break and the accented letter do not belong to base64, so there are no
                // bytes to give. The string goes to imageDataText instead, as UTF-8 with its
                // escapes resolved, and is not lost.
                EXPECT_FALSE(d.items[0].imageData);
                EXPECT_EQ(d.items[0].imageDataText, QByteArray("Zm9v\nYm\xc3\xa9"));
            }},
        {"lower-case focus id", json(rootWith("focusCurrentID", "0f8fad5b-d9cb-469f-a165-70867728950e")),
            [](const SceneDocument& d) {
                // The encoder writes UUIDs in upper case, but reading must take lower case too.
                EXPECT_EQ(d.focusCurrentID, QUuid("{0f8fad5b-d9cb-469f-a165-70867728950e}"));
            }},
        {"malformed item id only loses the id", withItem(itemWith("id", "not-a-uuid")),
            [](const SceneDocument& d) { EXPECT_FALSE(d.items[0].id); }},
        {"surrounding white space", "  \n" + json(minimalRoot()) + "\n\t ", [](const SceneDocument&) {}},
    };
    // SCOPED_TRACE adds the case name to any failure below, including one inside a check. A
    // refused document ends the whole test, as the ASSERT returns from it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = SceneDocumentCoding::decode(c.json);
        ASSERT_TRUE(result.ok()) << result.error().detail.toStdString();
        c.check(*result);
    }
}

// Every refusal is the one "not a scene" error; the detail names the fault.
TEST(SceneDocumentCoding, RefusesWhatTheRulesForbid)
{
    // detail is a fragment to look for in the error, not its full wording, so these cases pin down
    // which fault was named and leave the phrasing free. The test of plain words compares whole
    // messages.
    struct Case
    {
        const char* name;
        QByteArray json;
        const char* detail;
    };
    // The sound base of the cases that cut it, add to it or put something in front of its first
    // key. As it decodes on its own, the refusal comes from the change.
    const QByteArray valid = json(minimalRoot());
    // Some numbers sit just past a limit: 18446744073709551615 is 2^64 - 1, too large for a signed
    // 64-bit integer, and 1e400 is beyond the largest double, about 1.8e308. Faults under unknown
    // keys are listed as well, because a key the board ignores must still hold valid JSON. In the
    // nesting case valid.mid(1) drops the opening brace, so the board carries on after the deep
    // value.
    const Case cases[] = {
        {"empty input", "", "the file is empty"},
        {"not JSON", "hello", "not JSON"},
        {"truncated", valid.left(valid.size() - 5), "ends early at byte"},
        {"root is an array", "[]", "not a board"},
        {"root is a number", "42", "not a board"},
        {"content after the root", valid + " {}", "goes on after"},
        {"root without items", json(rootWithout("items")), "missing key \"items\""},
        {"root without format", json(rootWithout("format")), "missing key \"format\""},
        {"root without camera", json(rootWithout("camera")), "missing key \"camera\""},
        {"null background", json(rootWith("background", QJsonValue::Null)), "background"},
        {"colour without alpha", json(rootWith("background", QJsonObject{{"r", 0}, {"g", 0}, {"b", 0}})),
            "colour lacks"},
        {"camera without zoom", json(rootWith("camera", QJsonObject{{"cx", 0}, {"cy", 0}})),
            "camera: missing"},
        {"items not an array", json(rootWith("items", QJsonObject{})), "items"},
        {"item not an object", json(minimalRoot(QJsonArray{1})), "item 1 has the wrong type"},
        {"item without crop", withItem(itemWithout("crop")), "missing key \"crop\""},
        {"item without name", withItem(itemWithout("name")), "missing key \"name\""},
        {"required key null", withItem(itemWith("cx", QJsonValue::Null)), "cx"},
        {"string for a number", withItem(itemWith("w", "100")), "key \"w\" of item 1 has the wrong type"},
        {"number for a flag", withItem(itemWith("grayscale", 1)), "grayscale"},
        {"flag for a text", withItem(itemWith("name", true)), "name"},
        {"fraction in an integer field", withItem(itemWith("noteAlignment", 2.5)),
            "noteAlignment: not an integer"},
        {"fraction in the view mode", json(rootWith("viewMode", 1.5)), "viewMode"},
        {"integer too large",
            R"({"format":"mosaro","background":{"r":0,"g":0,"b":0,"a":1},"camera":{"cx":0,"cy":0,"zoom":1},"items":[],"viewMode":18446744073709551615})",
            "viewMode"},
        {"string in a number array", withItem(itemWith("crop", QJsonArray{0, "0", 1, 1})), "crop"},
        {"point not an array", withItem(itemWith("strokes", QJsonArray{QJsonArray{1, 2}})), "strokes"},
        {"image string with a bad escape",
            R"({"format":"mosaro","background":{"r":0,"g":0,"b":0,"a":1},"camera":{"cx":0,"cy":0,"zoom":1},"items":[{"kind":"image","cx":0,"cy":0,"w":1,"h":1,"rotation":0,"opacity":1,"grayscale":false,"bilinear":false,"name":"","crop":[],"imageData":"Zm9\q"}]})",
            "imageData"},
        {"image string of another type", withItem(itemWith("imageData", 5)), "imageData"},
        {"focus id not a UUID", json(rootWith("focusCurrentID", "{0F8FAD5B-D9CB-469F-A165-70867728950E}")),
            "focusCurrentID"},
        {"number out of range",
            R"({"format":"mosaro","background":{"r":0,"g":0,"b":0,"a":1},"camera":{"cx":1e400,"cy":0,"zoom":1},"items":[]})",
            "camera"},
        {"NaN literal",
            R"({"format":"mosaro","background":{"r":0,"g":0,"b":0,"a":1},"camera":{"cx":NaN,"cy":0,"zoom":1},"items":[]})",
            ""},
        {"Infinity literal",
            R"({"format":"mosaro","background":{"r":0,"g":0,"b":0,"a":1},"camera":{"cx":0,"cy":0,"zoom":Infinity},"items":[]})",
            ""},
        {"bad literal in an unknown key",
            R"({"format":"mosaro","x":nul,"background":{"r":0,"g":0,"b":0,"a":1},"camera":{"cx":0,"cy":0,"zoom":1},"items":[]})",
            ""},
        {"bad number in an unknown key",
            R"({"format":"mosaro","x":[01],"background":{"r":0,"g":0,"b":0,"a":1},"camera":{"cx":0,"cy":0,"zoom":1},"items":[]})",
            ""},
        {"deep nesting in an unknown key",
            "{\"x\":" + QByteArray(5000, '[') + QByteArray(5000, ']') + "," + valid.mid(1),
            "nested too deeply"},
        {"invalid UTF-8",
            "{\"format\":\"mos\xff\xfe\",\"background\":{\"r\":0,\"g\":0,\"b\":0,\"a\":1},\"camera\":{\"cx\":"
            "0,\"cy\":0,\"zoom\":1},\"items\":[]}",
            ""},
        {"unterminated string", "{\"format\":\"mosaro", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = SceneDocumentCoding::decode(c.json);
        // Reading error() makes sense only for a failed result, so an accepted document has to end
        // the test here.
        ASSERT_FALSE(result.ok());
        // Domain, code and message are the same for each case; only the detail may differ. Callers
        // can therefore recognise the refusal without looking at its text.
        EXPECT_EQ(result.error().domain, "Mosaro");
        EXPECT_EQ(result.error().code, 1);
        EXPECT_EQ(result.error().message, "This is not a Mosaro scene.");
        EXPECT_TRUE(result.error().detail.contains(QLatin1String(c.detail)))
            << result.error().detail.toStdString();
    }
}

// A file that the JSON parser refuses is refused in words a person can use, read from memory or
// from a file, never with the parser's own messages, which are written for programmers.
TEST(SceneDocumentCoding, SaysWhyTheParserRefusedInPlainWords)
{
    const QByteArray valid = json(minimalRoot());
    // Starts at the first comma of the text. As keys are sorted, that is the one after "a":1
    // inside the background, so the cases that add rest depend on the fault placed before it being
    // the one reported.
    const QByteArray rest = valid.mid(valid.indexOf(','));
    const QString notJson = QStringLiteral("it is not JSON");
    const QString notABoard = QStringLiteral("it is JSON, but not a board");
    const QString misplaced
        = QStringLiteral("it is not JSON: a comma, colon, brace or bracket is missing or out of place");
    // reason is the complete detail, compared for equality, unlike the fragments of the test
    // above. Changing a word of a message means changing it here.
    struct Case
    {
        const char* name;
        QByteArray json;
        QString reason;
    };
    // Two items, so that a place in the second is told from one in the first.
    const QByteArray items = json(minimalRoot(QJsonArray{requiredItem(), requiredItem()}));
    // Finds the opening brace of the second item: keys are sorted, so an item starts with
    // "bilinear", and the last match belongs to the last item.
    const qsizetype secondItem = items.lastIndexOf("{\"bilinear\"");
    const QByteArray spaced = QJsonDocument::fromJson(items).toJson(QJsonDocument::Indented);
    // Puts the keys right after that brace, with a comma to join them to what follows. It works on
    // a copy, so the cases do not affect each other. For "x":nul the second item then begins
    // {"x":nul,"bilinear".
    auto inSecondItem
        = [&](const QByteArray& keys) { return QByteArray(items).insert(secondItem + 1, keys + ','); };
    const Case cases[] = {
        {"words", "not json at all", notJson},
        {"markup", "<svg/>", notJson},
        {"two texts", "\"a\" \"b\"", notJson},
        {"a number", "42", notABoard},
        {"a text", "\"mosaro\"", notABoard},
        {"null", "null", notABoard},
        {"an array", "[{\"format\":\"mosaro\"}]", notABoard},
        {"a key without quotes", "{format:\"mosaro\"" + rest, misplaced},
        {"a comma too many", valid.chopped(1) + ",}", misplaced},
        {"a brace too many", valid + "}", QStringLiteral("it goes on after the end of the board")},
        {"a comma missing", "{\"format\":\"mosaro\" " + rest.mid(1), misplaced},
        {"a number JSON does not know", "{\"format\":\"mosaro\",\"x\":01" + rest,
            QStringLiteral("it is not JSON: a number in it cannot be read")},
        {"cut short", valid.chopped(5), QStringLiteral("it ends early at byte %1").arg(valid.size() - 5)},
        {"cut short in a text", "{\"format\":\"mosa", QStringLiteral("it ends early at byte 15")},
        {"cut short after a number", valid.left(valid.indexOf("\"zoom\":1") + 8),
            QStringLiteral("it ends early at byte %1").arg(valid.indexOf("\"zoom\":1") + 8)},
        {"cut short in a word", "{\"format\":\"mosaro\",\"x\":fal",
            QStringLiteral("it ends early at byte 26")},
        {"cut short inside a character", "{\"format\":\"caf\xc3", QStringLiteral("it ends early at byte 15")},
        {"cut short before the last brace", valid.chopped(1),
            QStringLiteral("it ends early at byte %1").arg(valid.size() - 1)},
        {"cut short in the second item", items.left(secondItem + 40),
            QStringLiteral("it ends early at byte %1").arg(secondItem + 40)},
        {"cut short, spaced out", spaced.left(spaced.size() / 2),
            QStringLiteral("it ends early at byte %1").arg(spaced.size() / 2)},
        {"a bracket closed by a brace", "{\"format\":\"mosaro\",\"x\":[1}" + rest, misplaced},
        {"a brace opened after the board", valid + " {",
            QStringLiteral("it goes on after the end of the board")},
        {"a comma too many after an escaped quote", valid.chopped(1) + ",\"x\":\"\\\"\",}", misplaced},
        {"not UTF-8", "{\"format\":\"mos\xff\xfe\"" + rest,
            QStringLiteral("it is not JSON: it is not UTF-8 text")},
        {"a control character in a text", "{\"format\":\"mos\x01\"" + rest,
            QStringLiteral("it is not JSON: a text in it holds a line break or another control character")},
        {"a broken escape", "{\"format\":\"mo\\qsaro\"" + rest,
            QStringLiteral("it is not JSON: the text of key \"format\" has a broken escape")},
        {"a broken escape under a key the board does not know",
            valid.chopped(1) + ",\"note\":\"caf\\ud800\"}",
            QStringLiteral("it is not JSON: the text of key \"note\" has a broken escape")},
        {"a broken escape in a list the board does not know",
            valid.chopped(1) + ",\"tags\":[[\"a\",\"b\\q\"]]}",
            QStringLiteral("it is not JSON: the text of key \"tags\" has a broken escape")},
        {"a broken escape in a key", valid.chopped(1) + ",\"no\\qte\":1}",
            QStringLiteral("it is not JSON: a key in it has a broken escape")},
        {"a broken escape in an item", inSecondItem("\"sourcePath\":\"a\\q\""),
            QStringLiteral("it is not JSON: in item 2, the text of key \"sourcePath\" has a broken escape")},
        {"a broken escape under a key an item does not know", inSecondItem("\"note\":{\"more\":\"a\\q\"}"),
            QStringLiteral("it is not JSON: in item 2, the text of key \"more\" has a broken escape")},
        {"a broken escape in a key of an item", inSecondItem("\"no\\qte\":1"),
            QStringLiteral("it is not JSON: in item 2, a key in it has a broken escape")},
        {"a word JSON does not know in an item", inSecondItem("\"x\":nul"),
            QStringLiteral("it is not JSON: in item 2, it holds a word other than true, false and null")},
        {"an item of the wrong type", json(minimalRoot(QJsonArray{requiredItem(), 1})),
            QStringLiteral("item 2 has the wrong type")},
        {"a key of an item of the wrong type", inSecondItem("\"w\":\"1\""),
            QStringLiteral("key \"w\" of item 2 has the wrong type")},
        {"a key of the camera of the wrong type", "{\"camera\":{\"cx\":\"0\"}" + rest,
            QStringLiteral("key \"cx\" of \"camera\" has the wrong type")},
        {"a word JSON does not know", "{\"format\":\"mosaro\",\"x\":nul" + rest,
            QStringLiteral("it is not JSON: it holds a word other than true, false and null")},
        {"more after the board", valid + " {}", QStringLiteral("it goes on after the end of the board")},
        {"only white space", " \n\t ", QStringLiteral("the file is empty")},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("board.mosaro"));
        QFile file(path);
        // The same path serves each case, so the file is emptied first; otherwise a shorter text
        // would keep the tail of the longer one before it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.json);
        // QFile buffers what is written. Closing it puts the bytes in the file before readFile
        // opens the path by itself.
        file.close();
        // Both ways of reading must give the same words and the same byte position for the same
        // text.
        for (const Result<SceneDocument>& result :
            {SceneDocumentCoding::decode(c.json), SceneDocumentCoding::readFile(path)}) {
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error().message, "This is not a Mosaro scene.");
            // Compared as std::string so that a failure prints both texts in readable form.
            EXPECT_EQ(result.error().detail.toStdString(), c.reason.toStdString());
            // Goes through the library's whole range of error codes after SUCCESS and makes sure
            // that none of its standard messages has slipped into the detail.
            for (int code = simdjson::SUCCESS + 1; code < simdjson::NUM_ERROR_CODES; ++code)
                EXPECT_FALSE(result.error().detail.contains(
                    QLatin1String(simdjson::error_message(simdjson::error_code(code)))))
                    << result.error().detail.toStdString();
        }
    }
}

// A board cut short anywhere is said to end early, at the byte where the file as it is ends:
// written compact or spaced out, read from memory or from a file (every cut in its picture, and
// some others, each of which costs a file), its picture taken out of the text or left in it.
TEST(SceneDocumentCoding, ABoardCutAnywhereEndsEarly)
{
    // One document serves both forms, because another call would bring new UUIDs. The indented
    // form is made from the compact one, so they differ only in layout and order of keys.
    const QByteArray compact = *SceneDocumentCoding::encode(fullDocument());
    const QByteArray spaced = QJsonDocument::fromJson(compact).toJson(QJsonDocument::Indented);
    SceneFileTuning pictureTakenOut;
    // The picture is just 20 characters of base64. With the minimum at 4 it is long enough to be
    // taken out of the text, which the default tuning is not asked to do here.
    pictureTakenOut.minimumImageString = 4;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("board.mosaro"));
    int inPicture = 0;
    for (const QByteArray& board : {compact, spaced}) {
        ASSERT_TRUE(SceneDocumentCoding::decode(board).ok());
        // "imageData" with its quotes is 11 characters and the colon is the twelfth, so the search
        // from picture + 12 meets the quote that opens the value, with or without a space before
        // it. The next quote after that one closes it, as base64 holds none.
        const qsizetype picture = board.indexOf("\"imageData\"");
        const qsizetype pictureEnd = board.indexOf('"', board.indexOf('"', picture + 12) + 1);
        ASSERT_GT(picture, 0);
        // The indented form ends in a line break. A cut that loses only that would still be a
        // complete board, so the sizes stop short of the trimmed length.
        const qsizetype end = board.trimmed().size();
        // Starts at 1 because a file of no bytes is reported as empty, not as cut short.
        for (qsizetype size = 1; size < end; ++size) {
            const QByteArray cut = board.left(size);
            std::vector<Result<SceneDocument>> results;
            results.push_back(SceneDocumentCoding::decode(cut));
            // Each file is written once and read twice, so outside the picture only every
            // sixteenth size goes to disk. Inside it all sizes do, up to pictureEnd, where the cut
            // has the whole base64 but not its closing quote.
            if (size % 16 == 0 || (size > picture && size <= pictureEnd)) {
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write(cut);
                file.close();
                results.push_back(SceneDocumentCoding::readFile(path));
                results.push_back(SceneDocumentCoding::readFile(path, pictureTakenOut));
            }
            // The position is the length of the cut file itself. It must hold even when the
            // picture has been taken out and the parser sees a shorter text.
            const QString reason = QStringLiteral("it ends early at byte %1").arg(size);
            for (const Result<SceneDocument>& result : results) {
                ASSERT_FALSE(result.ok()) << cut.toStdString();
                const QString& detail = result.error().detail;
                // Adds one for each result that names the picture, since the comparison counts as
                // 0 or 1.
                inPicture += detail == reason + QStringLiteral(", inside a picture");
                EXPECT_TRUE(detail == reason || detail == reason + QStringLiteral(", inside a picture"))
                    << cut.toStdString() << "\n"
                    << detail.toStdString();
            }
        }
    }
    // Both wordings are accepted above, so without this count the test would pass even if no cut
    // was ever said to lie inside a picture.
    EXPECT_GT(inPicture, 0);
}

// The limit is inclusive: a text of exactly maxTextBytes is read and one byte more is refused.
TEST(SceneDocumentCoding, RefusesATextLongerThanTheLimit)
{
    // Left open after the last comma, so each document can go on with its own keys.
    const QByteArray head
        = R"({"format":"mosaro","background":{"r":0,"g":0,"b":0,"a":1},"camera":{"cx":0,"cy":0,"zoom":1},)";
    // Stops inside the text of the name, just after its opening quote; the long text and the
    // closing characters follow.
    const QByteArray item
        = R"({"kind":"image","cx":0,"cy":0,"w":1,"h":1,"rotation":0,"opacity":1,"grayscale":false,"bilinear":false,"crop":[],"name":")";
    const QByteArray tooLong(SceneDocumentCoding::maxTextBytes + 1, 'n');
    const QByteArray fits(SceneDocumentCoding::maxTextBytes, 'n');
    // The first document has the long text in a key the board knows, the second in one it does
    // not. Skipping an unknown key must not let its text past the limit.
    for (const QByteArray& document : {head + R"("items":[)" + item + tooLong + R"("}]})",
             head + R"("comment":")" + tooLong + R"(","items":[]})"}) {
        const auto result = SceneDocumentCoding::decode(document);
        ASSERT_FALSE(result.ok());
        EXPECT_TRUE(result.error().detail.contains("text too long")) << result.error().detail.toStdString();
    }
    const auto result = SceneDocumentCoding::decode(head + R"("items":[)" + item + fits + R"("}]})");
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->items[0].name.size(), SceneDocumentCoding::maxTextBytes);
}

// White space between tokens costs nothing, so padding far past the bound on what lies outside
// image strings reads; content past it is refused before it is parsed, with the reason. One
// buffer serves every case.
TEST(SceneDocumentCoding, HoldsWhatLiesOutsideImageStringsToABound)
{
    const qsizetype bound = qsizetype(SceneDocumentCoding::maxStructureBytes);
    const QByteArray root = json(minimalRoot());
    // Longer than the bound by more than the root itself, and all spaces. The root goes into the
    // middle, so there is a great deal of padding on both sides of it.
    QByteArray text(bound + root.size() + 16, ' ');
    // Replaces as many characters as it puts in, so the size stays and the large buffer is not
    // shifted. The later replacements of equal length rely on the same.
    text.replace(bound / 2, root.size(), root);
    const auto read = SceneDocumentCoding::decode(text);
    ASSERT_TRUE(read.ok()) << read.error().detail.toStdString();
    // Padding must change nothing in the result, so it is held against the root decoded without
    // it.
    EXPECT_EQ(*read, SceneDocumentCoding::decode(root).value());
    // Without a size, fill overwrites the buffer at its present length and so wipes out the root
    // before the empty list goes in.
    text.fill(' ');
    text.replace(bound / 2, 2, "[]");
    const auto none = SceneDocumentCoding::decodeItems(text);
    ASSERT_TRUE(none.ok()) << none.error().detail.toStdString();
    EXPECT_TRUE(none->empty());

    // A note's text past the bound; it would be refused later as too long a text, but not read.
    const QByteArray head = "{\"note\":\"";
    // Closes the note's text and carries on with the root after its opening brace, so the buffer
    // reads {"note":"nnn...","background":... and is a proper object.
    const QByteArray tail = "\"," + root.mid(1);
    text.fill('n');
    text.replace(0, head.size(), head);
    text.replace(text.size() - tail.size(), tail.size(), tail);
    const auto document = SceneDocumentCoding::decode(text);
    // Only the outer characters become those of a list; what is between them still has a key and a
    // colon and would not parse as one. The answer is the bound all the same, because it is
    // checked before parsing.
    text.replace(0, 1, "[");
    text.append(']');
    const auto records = SceneDocumentCoding::decodeItems(text);
    ASSERT_FALSE(document.ok());
    ASSERT_FALSE(records.ok());
    for (const Error& error : {document.error(), records.error()}) {
        EXPECT_EQ(error.message, "This is not a Mosaro scene.");
        EXPECT_EQ(error.detail, "it holds more than 256 MB besides its pictures");
    }
}

// Read from memory as from a file, the pictures do not count against the bound: records and a
// document whose pictures come to many times the bound read while what lies outside them is
// within it, and one byte past it is refused.
TEST(SceneDocumentCoding, PicturesReadFromMemoryDoNotCountAgainstTheBound)
{
    SceneDocument d = fullDocument();
    // An empty picture is still a value, so its key is written with "" after it. The note, which
    // had none, gets one too, and both items then have the same keys as in the large version.
    for (ItemDTO& item : d.items)
        item.imageData = QByteArray();
    // The same text with every picture empty: only the pictures' two quotes each are left of them.
    const qsizetype quotes = 2 * qsizetype(d.items.size());
    // Measured apart from the document, because records escape their slashes, leave out the ids
    // and have no root around them.
    const size_t itemsStructure = size_t(SceneDocumentCoding::encodeItems(d.items)->size() - quotes);
    const size_t documentStructure = size_t(SceneDocumentCoding::encode(d)->size() - quotes);
    // Two pictures of four times the document's structure each, and base64 adds a third to that.
    // Counting even one of them against the bound would refuse the text.
    for (size_t i = 0; i < d.items.size(); ++i)
        d.items[i].imageData = fixtures::noise(qsizetype(4 * documentStructure), quint32(i + 1));
    const QByteArray items = *SceneDocumentCoding::encodeItems(d.items);
    const QByteArray document = *SceneDocumentCoding::encode(d);
    // Makes sure the pictures really outweigh the structure; otherwise the reads below would prove
    // little.
    ASSERT_GT(size_t(items.size()), 8 * itemsStructure);

    using Read = std::function<Result<std::vector<ItemDTO>>(const SceneFileTuning&)>;
    // structure is the exact number of bytes outside the pictures, and read hides whether records
    // or a document are decoded, so both go through the same two checks.
    struct Case
    {
        const char* name;
        size_t structure;
        Read read;
    };
    const Case cases[] = {
        {"clipboard records", itemsStructure,
            [&](const SceneFileTuning& t) { return SceneDocumentCoding::decodeItems(items, t); }},
        {"document", documentStructure,
            [&](const SceneFileTuning& t) -> Result<std::vector<ItemDTO>> {
                auto read = SceneDocumentCoding::decode(document, t);
                if (!read.ok())
                    return read.error();
                return std::move(read).value().items;
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneFileTuning tuning;
        // The bound is inclusive: a text with exactly this many bytes outside its pictures is
        // read.
        tuning.maxStructureBytes = c.structure;
        const auto within = c.read(tuning);
        ASSERT_TRUE(within.ok()) << within.error().detail.toStdString();
        // The last picture is compared to show that the pictures before it, which do not count,
        // were still read to the end.
        EXPECT_EQ(within->back().imageData, d.items.back().imageData);
        // A bound one byte lower turns the same text into one byte too many, which pins the count
        // exactly.
        tuning.maxStructureBytes = c.structure - 1;
        const auto past = c.read(tuning);
        ASSERT_FALSE(past.ok());
        EXPECT_EQ(past.error().detail,
            QStringLiteral("it holds more than %1 bytes besides its pictures").arg(c.structure - 1));
    }
}

TEST(SceneDocumentCoding, NeverWritesATextTheReaderRefuses)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("board.mosaro");
    {
        // The inner scope closes the file, and so writes out its contents, before the save under
        // test starts.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("previous board");
    }
    // Counted in UTF-8 bytes, as the reader counts: half as many two-byte letters is one byte
    // too many although it is far fewer UTF-16 units.
    const qsizetype limit = SceneDocumentCoding::maxTextBytes;
    // With an even limit, half as many two-byte letters fill it exactly and the x is the byte too
    // many. For a limit of 10 that is five letters and x, 11 bytes but only 6 UTF-16 units.
    const QString tooLong = QString(limit / 2, QChar(0xe9)) + QLatin1Char('x');
    // One letter fewer and two x come to the limit exactly: for 10, four letters and xx, 8 + 2
    // bytes.
    const QString fits = QString(limit / 2 - 1, QChar(0xe9)) + QStringLiteral("xx");
    SceneDocument d = fullDocument();
    d.items[1].text = tooLong;

    const auto error = SceneDocumentCoding::writeFile(d, path);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, "Mosaro");
    EXPECT_EQ(error->code, Error::textTooLong);
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The save is refused without touching the file that was there, so a text that is too long
    // does not cost the board already saved.
    EXPECT_EQ(kept.readAll(), "previous board");
    EXPECT_FALSE(SceneDocumentCoding::encodeItems(d.items).ok());
    // The note's text is cleared first, so that the name is the only thing left to refuse.
    d.items[1].text.reset();
    d.items[0].name = tooLong;
    EXPECT_FALSE(SceneDocumentCoding::encode(d).ok()) << "names are texts too";

    d.items[0].name = QStringLiteral("a.png");
    d.items[1].text = fits;
    ASSERT_FALSE(SceneDocumentCoding::writeFile(d, path));
    // The writer and the reader must agree at the limit itself; if the writer allowed one byte
    // more, a board could be saved and never opened again.
    const auto back = SceneDocumentCoding::readFile(path);
    ASSERT_TRUE(back.ok()) << back.error().detail.toStdString();
    EXPECT_EQ(back->items[1].text, fits);
    const auto copied = SceneDocumentCoding::encodeItems(d.items);
    ASSERT_TRUE(copied.ok());
    EXPECT_TRUE(SceneDocumentCoding::decodeItems(*copied).ok());
}

TEST(SceneDocumentCoding, ClipboardRecordsEscapeSlashesAndCarryNoIDs)
{
    const SceneDocument d = fullDocument();
    const auto bytes = SceneDocumentCoding::encodeItems(d.items);
    ASSERT_TRUE(bytes.ok());
    EXPECT_TRUE(bytes->startsWith('['));
    EXPECT_TRUE(bytes->contains("\"sourcePath\":\"\\/home\\/me\\/pictures\\/photo.jpg\""));
    EXPECT_TRUE(bytes->contains("\"imageData\":\"\\/\\/\\/\\/2AABIGJpbmFyeQ==\""));
    // The ids are left out so that the copied items carry none, although both items of the
    // document have one.
    EXPECT_FALSE(bytes->contains("\"id\""));

    const auto back = SceneDocumentCoding::decodeItems(*bytes);
    ASSERT_TRUE(back.ok()) << back.error().detail.toStdString();
    // What comes back should be the original items but for their ids, so these are cleared before
    // the comparison.
    auto expected = d.items;
    for (auto& item : expected)
        item.id.reset();
    EXPECT_EQ(*back, expected);

    // An object in place of the list, an element that is no object, an item without its required
    // keys, and a list that is cut short.
    for (const QByteArray& bad : {QByteArray("{}"), QByteArray("[1]"), QByteArray("[{}]"), QByteArray("[")})
        EXPECT_FALSE(SceneDocumentCoding::decodeItems(bad).ok()) << bad.constData();
    EXPECT_TRUE(SceneDocumentCoding::decodeItems("[]").ok());
    // Records are counted as a person counts them.
    const auto second = SceneDocumentCoding::decodeItems("[" + json(requiredItem()) + ",1]");
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error().detail.toStdString(), "item 2 has the wrong type");
}

// JSON has no way to write an infinity or a NaN, so the save has to fail as a whole rather than
// write something the reader would refuse.
TEST(SceneDocumentCoding, NonFiniteNumbersFailTheSaveAndTheCopy)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("board.mosaro");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("previous board");
    }
    for (double bad : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        SceneDocument d = fullDocument();
        // The bad number sits in the second point of a stroke, three lists deep, so checking only
        // the plain number fields would miss it.
        d.items[1].strokes->at(0).at(1).at(0) = bad;
        const auto error = SceneDocumentCoding::writeFile(d, path);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain, "Mosaro");
        EXPECT_EQ(error->code, Error::unwritableNumber);
        QFile kept(path);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // Part of the document may have been produced before the number is met, and the old file
        // must still be whole.
        EXPECT_EQ(kept.readAll(), "previous board");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"board.mosaro"}); // no leftovers

        EXPECT_FALSE(SceneDocumentCoding::encodeItems(d.items).ok());
        d.camera.zoom = bad;
        EXPECT_FALSE(SceneDocumentCoding::encode(d).ok());
    }
}

TEST(SceneDocumentCoding, FilesWriteAndReadBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("board.mosaro");
    const SceneDocument d = fullDocument();
    // The writing functions hand back an error or nothing, so false here means that the save
    // succeeded.
    ASSERT_FALSE(SceneDocumentCoding::writeFile(d, path));
    const auto back = SceneDocumentCoding::readFile(path);
    ASSERT_TRUE(back.ok()) << back.error().detail.toStdString();
    EXPECT_EQ(*back, d);

    const auto missing = SceneDocumentCoding::readFile(dir.filePath("none.mosaro"));
    ASSERT_FALSE(missing.ok());
    // A file that cannot be opened is not the same as one that is no board; the domain lets a
    // caller tell the two apart.
    EXPECT_NE(missing.error().domain, "Mosaro");

    // The folders do not exist and are not created on the way; the save fails.
    const auto unwritable = SceneDocumentCoding::writeFile(d, dir.filePath("no/such/folder/board.mosaro"));
    EXPECT_TRUE(unwritable);

    // A device that refuses the bytes fails the write with its own error, not a number error.
    QByteArray sink;
    QBuffer readOnly(&sink);
    readOnly.open(QIODevice::ReadOnly);
    const auto refused = SceneDocumentCoding::write(d, readOnly);
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->domain, "Mosaro");
}

TEST(SceneDocumentCoding, AShortWriteReportsTheSystemsReasonAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("board.mosaro");
    SceneDocument small = fullDocument();
    ASSERT_FALSE(SceneDocumentCoding::writeFile(small, path));
    // Reads the bytes of the good save as they are on disk, so the check at the end compares files
    // and not decoded documents.
    const QByteArray before = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    // A file-size limit cuts the write short as a full disk does; the program ignores SIGXFSZ.
    SceneDocument large = small;
    // 256 KiB of data come to about 341 KiB in base64, well past the limit of 100 KiB set below,
    // so the write cannot finish.
    large.items[0].imageData = QByteArray(256 * 1024, 'x');
    // By default SIGXFSZ ends the process. Ignored, it lets the write come back with EFBIG
    // instead, which is the error the save has to pass on.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Only the soft limit is lowered. The hard one is kept, since an ordinary process could not
    // raise it again afterwards.
    rlimit limited = previous;
    limited.rlim_cur = 100 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The result is kept and checked later, once the limit and the signal handler are back. A
    // failing ASSERT here would return with the limit still in force for the tests that run after
    // this one.
    const auto error = SceneDocumentCoding::writeFile(large, path);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    ASSERT_TRUE(error);
    // The message must be the system's own text for the reason, in the local encoding, and not a
    // general remark that saving failed.
    EXPECT_EQ(error->message, QString::fromLocal8Bit(std::strerror(EFBIG)));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

// The corpus of damaged documents under tests/data (also the fuzzer's seeds): each is refused.
TEST(SceneDocumentCoding, RefusesTheMalformedCorpus)
{
    const QDir corpus(QStringLiteral(MOSARO_TEST_DATA "/malformed-documents"));
    const QStringList files = corpus.entryList(QDir::Files);
    // A missing or emptied folder would give no names and the loop would pass without reading
    // anything.
    ASSERT_GE(files.size(), 8);
    for (const QString& name : files) {
        const auto result = SceneDocumentCoding::readFile(corpus.filePath(name));
        ASSERT_FALSE(result.ok()) << name.toStdString();
        // Code 1 is the refusal of something that is not a scene, so a file that merely could not
        // be read does not count as refused.
        EXPECT_EQ(result.error().code, 1) << name.toStdString();
    }
}
