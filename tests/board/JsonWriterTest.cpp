/*
 * Drives the streaming JSON writer through an in-memory buffer and compares its output byte for
 * byte. Values, keys and brackets are passed in document order, the writer adds the separators,
 * and finish() says whether the whole document was written. Failures are not reported call by
 * call: a caller may go on writing after one and learns of it from finish() and failure(). The
 * larger inputs run to megabytes so that output passes through the writer's buffer in parts.
 */
#include "board/JsonWriter.h"

#include <QBuffer>
#include <QLocale>
#include <charconv>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace mosaro;

namespace {

// Runs one sequence of writer calls and returns the bytes with the result of finish(). The writer
// buffers its output, so the bytes are taken only after finish().
template <class Write>
std::pair<QByteArray, bool> written(Write write, JsonWriter::Slashes slashes = JsonWriter::Slashes::plain)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    JsonWriter w(buffer, slashes);
    write(w);
    const bool ok = w.finish();
    return {bytes, ok};
}

} // namespace

// Doubles come out in their shortest form and read back bit for bit, whatever the locale.
TEST(JsonWriter, NumbersRoundTripExactlyInAnyLocale)
{
    // German writes a decimal comma, so a number formatted by the default locale would come out as
    // 0,1 and break the JSON.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The list takes in negative zero, the smallest subnormal (5e-324) and the largest double.
    // 9007199254740993 is 2^53 + 1, which a double can't hold, so that entry is already rounded to
    // 9007199254740992 before it is written.
    const double values[] = {0.0, -0.0, 100.0, 0.1, 1.0 / 3.0, -2.5e-7, 1e300, 5e-324, 123456789.125,
        std::numeric_limits<double>::max(), 9007199254740993.0};
    for (double v : values) {
        const auto [text, ok] = written([v](JsonWriter& w) { w.value(v); });
        ASSERT_TRUE(ok);
        EXPECT_FALSE(text.contains(',')) << text.constData();
        double back = 0;
        const auto r = std::from_chars(text.constData(), text.constData() + text.size(), back);
        EXPECT_EQ(r.ec, std::errc()) << text.constData();
        // Negative zero compares equal to zero, so the sign needs a check of its own.
        EXPECT_EQ(std::signbit(back), std::signbit(v));
        EXPECT_EQ(back, v) << text.constData();
    }
    EXPECT_EQ(written([](JsonWriter& w) { w.value(100.0); }).first, "100");
    // As an integer the same magnitude keeps its last digit, which it would lose on the way
    // through a double.
    EXPECT_EQ(written([](JsonWriter& w) { w.value(int64_t(-9007199254740993)); }).first, "-9007199254740993");
    QLocale::setDefault(QLocale::c());
}

TEST(JsonWriter, RefusesNonFiniteNumbersAndNeverWritesNull)
{
    for (double v : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
             std::numeric_limits<double>::quiet_NaN()}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        JsonWriter w(buffer);
        w.beginArray();
        w.value(1.0);
        // The refused number stands between two good ones: the calls after it must be harmless,
        // and the failure must still be there at the end.
        w.value(v);
        w.value(2.0);
        w.endArray();
        EXPECT_FALSE(w.finish());
        EXPECT_EQ(w.failure(), JsonWriter::Failure::nonFiniteNumber);
        EXPECT_FALSE(bytes.contains("null"));
        EXPECT_FALSE(bytes.contains("nan"));
        EXPECT_FALSE(bytes.contains("inf"));
    }
}

TEST(JsonWriter, EscapesStringsAndSlashesOnlyWhenAsked)
{
    const QString text = QString::fromUtf8("a/b \"q\" \\ \n\t\r\b\f \x01 \x1f é ✓");
    const auto [plain, ok1] = written([&](JsonWriter& w) { w.value(text); });
    ASSERT_TRUE(ok1);
    EXPECT_EQ(plain,
        QByteArray("\"a/b \\\"q\\\" \\\\ \\n\\t\\r\\b\\f \\u0001 \\u001f ")
            + QString::fromUtf8("é ✓\"").toUtf8());
    const auto [escaped, ok2]
        = written([&](JsonWriter& w) { w.value(QStringLiteral("a/b")); }, JsonWriter::Slashes::escaped);
    ASSERT_TRUE(ok2);
    EXPECT_EQ(escaped, "\"a\\/b\"");

    // Base64 carries "/" too: 0xFF 0xFF 0xFF codes as "////".
    const QByteArray ones(3000, char(0xFF));
    // 3000 bytes divide evenly into groups of three, so the text is 4000 slashes without padding,
    // and 8000 characters once each slash is escaped.
    const auto [b64plain, ok3] = written([&](JsonWriter& w) { w.base64Value(ones); });
    EXPECT_EQ(b64plain, "\"" + ones.toBase64() + "\"");
    const auto [b64escaped, ok4]
        = written([&](JsonWriter& w) { w.base64Value(ones); }, JsonWriter::Slashes::escaped);
    EXPECT_EQ(b64escaped, "\"" + ones.toBase64().replace("/", "\\/") + "\"");
}

TEST(JsonWriter, SeparatesMembersAndStreamsPastItsBuffer)
{
    const QByteArray big(3 << 20, 'x'); // larger than the buffer, so it is flushed in parts
    const auto [text, ok] = written([&](JsonWriter& w) {
        w.beginObject();
        w.key("a");
        w.beginArray();
        w.value(int64_t(1));
        w.value(true);
        w.beginObject();
        w.endObject();
        w.endArray();
        w.key("b");
        w.valueUtf8(std::string_view(big.constData(), size_t(big.size())));
        w.key("c");
        w.value(false);
        w.endObject();
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(text, "{\"a\":[1,true,{}],\"b\":\"" + big + "\",\"c\":false}");
}

// Image strings, quotes included, are left out of the count against the structure bound; every
// other byte is in it, however far past the buffer it lies. One byte over the bound fails.
TEST(JsonWriter, CountsAllButImageStringsAgainstItsStructureBound)
{
    const QByteArray text(3 << 20, 't');
    const QByteArray picture(3 << 20, char(0xFF)); // "////...", escaped on the clipboard
    const std::string_view kept = "not base64 \"quoted\"";
    // The same calls are run without a bound for the reference text and then against each bound.
    // The picture and the kept string are the two values that must not count.
    auto document = [&](JsonWriter& w) {
        w.beginObject();
        w.key("name");
        w.valueUtf8(std::string_view(text.constData(), size_t(text.size())));
        w.key("imageData");
        w.base64Value(picture);
        w.key("imageData");
        w.keptStringValue(kept);
        w.key("n");
        w.value(int64_t(12345));
        w.endObject();
    };
    for (const JsonWriter::Slashes slashes : {JsonWriter::Slashes::plain, JsonWriter::Slashes::escaped}) {
        const QByteArray whole = written(document, slashes).first;
        // The picture codes to 4,194,304 slashes, and escaping doubles them. The structure count
        // must stay the same in both modes.
        QByteArray imageString = "\"" + picture.toBase64() + "\"";
        if (slashes == JsonWriter::Slashes::escaped)
            imageString.replace("/", "\\/");
        const QByteArray keptString = R"("not base64 \"quoted\"")";
        // The 2 stands for the quotes around the long name, which count because it is ordinary
        // text; the literal holds the rest of the document with its image strings taken out.
        const size_t structure = size_t(text.size()) + 2
            + std::string_view(R"({"name":,"imageData":,"imageData":,"n":12345})").size();
        // Confirms that the two parts add up to the whole output before one of them is used as the
        // bound.
        ASSERT_EQ(size_t(whole.size()), structure + size_t(imageString.size() + keptString.size()));

        for (const size_t bound : {structure, structure - 1}) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            JsonWriter w(buffer, slashes, SIZE_MAX, bound);
            document(w);
            const bool ok = w.finish();
            EXPECT_EQ(ok, bound == structure) << bound;
            EXPECT_EQ(w.failure(), ok ? JsonWriter::Failure::none : JsonWriter::Failure::tooLarge);
            if (ok) {
                // Compared inside EXPECT_TRUE so that a mismatch doesn't print megabytes of text.
                EXPECT_TRUE(bytes == whole);
            }
        }
    }
}
