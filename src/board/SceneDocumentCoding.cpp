#include "board/SceneDocumentCoding.h"

#include "board/Base64.h"
#include "board/JsonSpace.h"
#include "board/JsonWriter.h"
#include "board/ParallelBase64Writer.h"
#include "board/SceneFileInput.h"
#include "platform/FileWriteback.h"
#include "platform/MemoryHints.h"
#include "platform/ReplacedFile.h"
#include "platform/StagedFile.h"

#include <QBuffer>
#include <QFile>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <simdjson.h>

namespace mosaro::SceneDocumentCoding {

namespace {

// ---- Writing ----

QString uuidText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

void writeNumbers(JsonWriter& w, const std::vector<double>& numbers)
{
    w.beginArray();
    for (double n : numbers)
        w.value(n);
    w.endArray();
}

void writeColor(JsonWriter& w, const RGBA& c)
{
    w.beginObject();
    w.key("r");
    w.value(c.r);
    w.key("g");
    w.value(c.g);
    w.key("b");
    w.value(c.b);
    w.key("a");
    w.value(c.a);
    w.endObject();
}

template <class T, class Write>
void writeOptional(JsonWriter& w, std::string_view key, const std::optional<T>& field, Write write)
{
    if (!field)
        return;
    w.key(key);
    write(*field);
}

void writeItem(JsonWriter& w, const ItemDTO& item, bool withID)
{
    auto number = [&w](double n) { w.value(n); };
    auto integer = [&w](int64_t n) { w.value(n); };
    auto flag = [&w](bool b) { w.value(b); };
    auto text = [&w](const QString& s) { w.value(s); };
    auto numbers = [&w](const std::vector<double>& n) { writeNumbers(w, n); };

    w.beginObject();
    w.key("kind");
    w.value(item.kind);
    w.key("cx");
    w.value(item.cx);
    w.key("cy");
    w.value(item.cy);
    w.key("w");
    w.value(item.w);
    w.key("h");
    w.value(item.h);
    w.key("rotation");
    w.value(item.rotation);
    writeOptional(w, "cardRotation", item.cardRotation, number);
    w.key("opacity");
    w.value(item.opacity);
    w.key("grayscale");
    w.value(item.grayscale);
    w.key("bilinear");
    w.value(item.bilinear);
    writeOptional(w, "flipX", item.flipX, flag);
    w.key("name");
    w.value(item.name);
    w.key("crop");
    writeNumbers(w, item.crop);
    writeOptional(w, "contentZoom", item.contentZoom, number);
    writeOptional(w, "contentScale", item.contentScale, numbers);
    writeOptional(w, "contentOffset", item.contentOffset, numbers);
    writeOptional(w, "focusZoom", item.focusZoom, number);
    writeOptional(w, "focusRotation", item.focusRotation, number);
    writeOptional(w, "focusPan", item.focusPan, numbers);
    writeOptional(w, "focusFlipX", item.focusFlipX, flag);
    writeOptional(w, "focusFlipAxis", item.focusFlipAxis, number);
    writeOptional(w, "focusInitialized", item.focusInitialized, flag);
    writeOptional(w, "sourcePath", item.sourcePath, text);
    writeOptional(w, "imageUTI", item.imageUTI, text);
    writeOptional(w, "imageData", item.imageData, [&w](const QByteArray& bytes) { w.base64Value(bytes); });
    if (!item.imageData && item.imageDataText) {
        w.key("imageData");
        w.keptStringValue(
            std::string_view(item.imageDataText->constData(), size_t(item.imageDataText->size())));
    }
    writeOptional(w, "text", item.text, text);
    writeOptional(w, "fontSize", item.fontSize, number);
    writeOptional(w, "noteAlignment", item.noteAlignment, integer);
    writeOptional(w, "strokes", item.strokes, [&w](const ItemDTO::StrokeList& strokes) {
        w.beginArray();
        for (const auto& stroke : strokes) {
            w.beginArray();
            for (const auto& point : stroke)
                writeNumbers(w, point);
            w.endArray();
        }
        w.endArray();
    });
    writeOptional(w, "strokeColor", item.strokeColor, [&w](const RGBA& c) { writeColor(w, c); });
    writeOptional(w, "strokeWidth", item.strokeWidth, number);
    writeOptional(w, "playbackFrame", item.playbackFrame, integer);
    writeOptional(w, "playbackSpeed", item.playbackSpeed, number);
    if (withID)
        writeOptional(w, "id", item.id, [&w](const QUuid& id) { w.value(uuidText(id)); });
    w.endObject();
}

void writeDocument(JsonWriter& w, const SceneDocument& document)
{
    w.beginObject();
    w.key("format");
    w.value(document.format);
    w.key("background");
    writeColor(w, document.background);
    w.key("camera");
    w.beginObject();
    w.key("cx");
    w.value(document.camera.cx);
    w.key("cy");
    w.value(document.camera.cy);
    w.key("zoom");
    w.value(document.camera.zoom);
    w.endObject();
    w.key("items");
    w.beginArray();
    for (const auto& item : document.items) {
        writeItem(w, item, true);
        if (w.failed())
            break; // nothing more is worth coding once the output is abandoned
    }
    w.endArray();
    writeOptional(w, "viewMode", document.viewMode, [&w](int64_t n) { w.value(n); });
    writeOptional(
        w, "focusCurrentID", document.focusCurrentID, [&w](const QUuid& id) { w.value(uuidText(id)); });
    writeOptional(w, "boardFlipped", document.boardFlipped, [&w](bool b) { w.value(b); });
    writeOptional(w, "flipCenterX", document.flipCenterX, [&w](double n) { w.value(n); });
    w.endObject();
}

std::optional<Error> writerError(const JsonWriter& w, const QIODevice& device)
{
    switch (w.failure()) {
    case JsonWriter::Failure::none:
        return std::nullopt;
    case JsonWriter::Failure::nonFiniteNumber:
        return Error::unwritableNumberError(QStringLiteral("a number is infinite or not a number"));
    case JsonWriter::Failure::textTooLong:
        return Error::textTooLongError(QStringLiteral("a text is longer than the reader accepts"));
    case JsonWriter::Failure::tooLarge:
        return Error::documentTooLargeError(
            QStringLiteral("more than the reader accepts besides the pictures"));
    case JsonWriter::Failure::device:
        if (const auto* file = qobject_cast<const QFileDevice*>(&device))
            return Error::fileError(int(file->error()), file->errorString());
        return Error::fileError(0, device.errorString());
    }
    return std::nullopt;
}

// ---- Reading ----

using simdjson::error_code;
namespace od = simdjson::ondemand;

QString notJson(const QString& why = {})
{
    return why.isEmpty() ? QStringLiteral("it is not JSON") : QStringLiteral("it is not JSON: ") + why;
}

QString jsonButNotBoard()
{
    return QStringLiteral("it is JSON, but not a board");
}

QString unknownWord()
{
    return QStringLiteral("it holds a word other than true, false and null");
}

QString goesOn()
{
    return QStringLiteral("it goes on after the end of the board");
}

QString tooLarge()
{
    return QStringLiteral("it is too large to read");
}

QString noMemory()
{
    return QStringLiteral("there is not enough memory to read it");
}

// Whether the text stops inside its first value, in a string or with a brace or bracket of it
// still open: a file cut short. A closing brace or bracket that matches no open one, or anything
// after the first value has closed, is a fault of another kind.
bool cutShort(std::string_view text)
{
    std::string open; // the braces and brackets not closed yet
    bool closed = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (JsonSpace::isSpace(c))
            continue;
        if (closed)
            return false;
        switch (c) {
        case '"':
            i = JsonSpace::stringEnd(text, i);
            if (i == text.size())
                return true;
            closed = open.empty();
            break;
        case '{':
        case '[':
            open.push_back(c);
            break;
        case '}':
        case ']':
            if (open.empty() || open.back() != (c == '}' ? '{' : '['))
                return false;
            open.pop_back();
            closed = open.empty();
            break;
        default:
            break;
        }
    }
    return !open.empty();
}

// A key of the file as a reason names it; one longer than any a board uses is cut short.
QString keyName(std::string_view key)
{
    constexpr qsizetype longest = 64;
    QString name = QString::fromUtf8(key.data(), qsizetype(key.size()));
    if (name.size() > longest) {
        name.truncate(name.at(longest - 1).isHighSurrogate() ? longest - 1 : longest);
        name += QChar(0x2026);
    }
    return name;
}

// Whether a document whose root is no object or array is one JSON value all the same (a number, a
// text, true, false or null) rather than text of some other kind.
bool isLoneValue(od::document& doc)
{
    bool null = false;
    bool flag = false;
    double number = 0;
    std::string_view text;
    const bool read = (doc.is_null().get(null) == simdjson::SUCCESS && null)
        || doc.get_bool().get(flag) == simdjson::SUCCESS || doc.get_double().get(number) == simdjson::SUCCESS
        || doc.get_string().get(text) == simdjson::SUCCESS;
    // Nothing may follow it.
    const char* trailing = nullptr;
    return read && doc.current_location().get(trailing) != simdjson::SUCCESS;
}

// The text as it was given, for reasons: its size in bytes, and the bytes themselves when the reader
// holds them (a text read from memory). A file's are not kept; the text parsed, squeezed and with
// its pictures taken out, stands in for them.
struct GivenText
{
    size_t size = 0;
    std::string_view bytes;
};

// Reads records out of one on-demand document. Every reader returns false on the first fault and
// leaves the reason in `detail`; the parse is abandoned then, so no partial result escapes.
class Decoder
{
public:
    // `ownsInput`: the buffer is the reader's own, so passed parts may be given back.
    Decoder(const char* begin, size_t length, bool ownsInput, GivenText given)
        : m_begin(begin)
        , m_end(begin + length)
        , m_ownsInput(ownsInput)
        , m_given(given)
    {
    }

    // Where a value is read, for the reason given when it cannot be: under a key of the board
    // (`name` is the key as the file holds it), under a key it does not know, in the text of a
    // key, in an item (`name` says which), or the board itself.
    enum class Place { key, unknownKey, keyText, item, board };

    // Image strings the file reader decoded ahead; the JSON holds references to them.
    std::vector<std::optional<SceneFileInput::ImageString>>* images = nullptr;
    // Whether the value being read may be such a reference: it belongs to a key written exactly
    // "imageData", which is what the file reader looks for.
    bool mayBeReference = false;

    QString detail;

    bool fail(const QString& what)
    {
        if (detail.isEmpty())
            detail = what;
        return false;
    }

    bool check(error_code code, std::string_view name, Place place = Place::key)
    {
        if (code == simdjson::SUCCESS)
            return true;
        // Said so that a person can tell a damaged file from one of another program; the
        // parser's own messages are written for programmers and never shown.
        switch (code) {
        case simdjson::DEPTH_ERROR:
            return fail(QStringLiteral("it is nested too deeply"));
        case simdjson::EMPTY:
            return fail(QStringLiteral("the file is empty"));
        case simdjson::TRAILING_CONTENT:
            return fail(goesOn());
        case simdjson::CAPACITY:
            return fail(tooLarge());
        case simdjson::MEMALLOC:
            return fail(noMemory());
        default:
            break;
        }
        // A file cut short meets the parser as any of its faults: a value of the wrong type, a
        // word or a character cut in two, a brace it closes too soon. Looked into only now, so
        // that a board that reads pays nothing for it; in the text as it was given where there
        // is one, as parts of the parsed copy that the parser passed may have been given back.
        if (detail.isEmpty()
            && cutShort(
                m_given.bytes.data() ? m_given.bytes : std::string_view(m_begin, size_t(m_end - m_begin))))
            return fail(endsEarly());
        switch (code) {
        case simdjson::INCORRECT_TYPE:
        case simdjson::NUMBER_ERROR:
        case simdjson::NUMBER_OUT_OF_RANGE:
            switch (place) {
            case Place::board:
                return fail(jsonButNotBoard());
            case Place::unknownKey:
                // A value no key of ours names may be of any type: one that has none is no JSON.
                return fail(code == simdjson::INCORRECT_TYPE
                        ? notJson(unknownWord())
                        : notJson(QStringLiteral("a number in it cannot be read")));
            case Place::item:
                return fail(QString::fromUtf8(name.data(), qsizetype(name.size()))
                    + QStringLiteral(" has the wrong type"));
            case Place::keyText:
                return fail(notJson());
            case Place::key:
                return fail(QStringLiteral("key \"%1\" has the wrong type").arg(keyName(name)));
            }
            return fail(notJson());
        case simdjson::INCOMPLETE_ARRAY_OR_OBJECT:
        case simdjson::UNCLOSED_STRING:
            return fail(endsEarly());
        case simdjson::TAPE_ERROR:
            // What the parser says of a file cut short too, which is not one.
            return fail(
                notJson(QStringLiteral("a comma, colon, brace or bracket is missing or out of place")));
        case simdjson::T_ATOM_ERROR:
        case simdjson::F_ATOM_ERROR:
        case simdjson::N_ATOM_ERROR:
            return fail(notJson(unknownWord()));
        case simdjson::STRING_ERROR:
            return fail(notJson(place == Place::key || place == Place::unknownKey
                    ? QStringLiteral("the text of key \"%1\" has a broken escape").arg(keyName(name))
                    : place == Place::keyText ? QStringLiteral("a key in it has a broken escape")
                                              : QStringLiteral("a text in it has a broken escape")));
        case simdjson::UNESCAPED_CHARS:
            return fail(
                notJson(QStringLiteral("a text in it holds a line break or another control character")));
        case simdjson::UTF8_ERROR:
            return fail(notJson(QStringLiteral("it is not UTF-8 text")));
        default:
            // Faults of the reader itself, not of the file.
            return fail(QStringLiteral("Mosaro could not read it (reader error %1)").arg(int(code)));
        }
    }

    QString endsEarly() const { return SceneDocumentCoding::endsEarly(m_given.size); }

    // A missing key and null both mean "no value" for an optional field.
    bool isNull(od::value& v, bool& null, std::string_view key) { return check(v.is_null().get(null), key); }

    bool number(od::value& v, double& out, std::string_view key)
    {
        // Integer JSON numbers are accepted for floating-point fields; simdjson reads them exactly.
        return check(v.get_double().get(out), key);
    }

    bool integer(od::value& v, int64_t& out, std::string_view key)
    {
        od::number n;
        if (!check(v.get_number().get(n), key))
            return false;
        switch (n.get_number_type()) {
        case od::number_type::signed_integer:
            out = n.get_int64();
            return true;
        case od::number_type::unsigned_integer:
            return fail(
                QString::fromUtf8(key.data(), qsizetype(key.size())) + QStringLiteral(": integer too large"));
        case od::number_type::floating_point_number: {
            // A number with a fraction is refused; an integral one written as 2.0 or 1e3 is not.
            const double d = n.get_double();
            if (d == std::trunc(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0) {
                out = int64_t(d);
                return true;
            }
            return fail(
                QString::fromUtf8(key.data(), qsizetype(key.size())) + QStringLiteral(": not an integer"));
        }
        }
        return fail(QStringLiteral("unknown number type"));
    }

    bool boolean(od::value& v, bool& out, std::string_view key) { return check(v.get_bool().get(out), key); }

    // A string token so long that even with every character escaped (six bytes each) it would
    // exceed the text limit is refused before it is copied out.
    bool tooLongToUnescape(od::value& v) { return v.raw_json_token().size() > size_t(maxTextBytes) * 6 + 8; }

    bool utf8(od::value& v, std::string_view& out, std::string_view key)
    {
        if (tooLongToUnescape(v))
            return fail(
                QString::fromUtf8(key.data(), qsizetype(key.size())) + QStringLiteral(": text too long"));
        if (!check(v.get_string().get(out), key))
            return false;
        if (qsizetype(out.size()) > maxTextBytes)
            return fail(
                QString::fromUtf8(key.data(), qsizetype(key.size())) + QStringLiteral(": text too long"));
        return true;
    }

    bool text(od::value& v, QString& out, std::string_view key)
    {
        std::string_view s;
        if (!utf8(v, s, key))
            return false;
        out = QString::fromUtf8(s.data(), qsizetype(s.size()));
        return true;
    }

    // The canonical 8-4-4-4-12 text of a UUID, either case.
    static std::optional<QUuid> parseUUID(std::string_view s)
    {
        if (s.size() != 36)
            return std::nullopt;
        for (size_t i = 0; i < s.size(); ++i) {
            const char c = s[i];
            const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
            if (dash ? c != '-' : !std::isxdigit(static_cast<unsigned char>(c)))
                return std::nullopt;
        }
        const QUuid id = QUuid::fromString(QLatin1StringView(s.data(), qsizetype(s.size())));
        if (id.isNull() && s != "00000000-0000-0000-0000-000000000000")
            return std::nullopt;
        return id;
    }

    bool uuid(od::value& v, QUuid& out, std::string_view key)
    {
        std::string_view s;
        if (!utf8(v, s, key))
            return false;
        const auto id = parseUUID(s);
        if (!id)
            return fail(
                QString::fromUtf8(key.data(), qsizetype(key.size())) + QStringLiteral(": not a UUID"));
        out = *id;
        return true;
    }

    bool numbers(od::value& v, std::vector<double>& out, std::string_view key)
    {
        od::array a;
        if (!check(v.get_array().get(a), key))
            return false;
        out.clear();
        for (auto element : a) {
            od::value ev;
            double d = 0;
            if (!check(element.get(ev), key) || !number(ev, d, key))
                return false;
            out.push_back(d);
        }
        return true;
    }

    bool strokes(od::value& v, ItemDTO::StrokeList& out, std::string_view key)
    {
        od::array a;
        if (!check(v.get_array().get(a), key))
            return false;
        out.clear();
        for (auto strokeElement : a) {
            od::value sv;
            od::array points;
            if (!check(strokeElement.get(sv), key) || !check(sv.get_array().get(points), key))
                return false;
            auto& stroke = out.emplace_back();
            for (auto pointElement : points) {
                od::value pv;
                if (!check(pointElement.get(pv), key))
                    return false;
                if (!numbers(pv, stroke.emplace_back(), key))
                    return false;
            }
        }
        return true;
    }

    bool color(od::value& v, RGBA& out, std::string_view key)
    {
        od::object o;
        if (!check(v.get_object().get(o), key))
            return false;
        unsigned seen = 0;
        for (auto f : o) {
            od::field field;
            std::string_view k;
            if (!check(std::move(f).get(field), key)
                || !check(field.unescaped_key().get(k), {}, Place::keyText))
                return false;
            od::value fv = field.value();
            double* slot = k == "r" ? &out.r
                : k == "g"          ? &out.g
                : k == "b"          ? &out.b
                : k == "a"          ? &out.a
                                    : nullptr;
            if (!slot) {
                if (!skip(fv, 1, k))
                    return false;
                continue;
            }
            if (!number(fv, *slot, key))
                return false;
            seen |= k == "r" ? 1u : k == "g" ? 2u : k == "b" ? 4u : 8u;
        }
        if (seen != 15)
            return fail(QString::fromUtf8(key.data(), qsizetype(key.size()))
                + QStringLiteral(": colour lacks a component"));
        return true;
    }

    // An "imageData" value: null, or base64 bytes decoded straight from the input (the token's
    // extent comes from the parser's index, so the text is read once, by the decoder). A file
    // never escapes anything in it; the clipboard's "\/" and any other escape go through a small
    // unescaping copy. A string that is not base64 is kept as its value stood.
    bool imageData(od::value& v, ItemDTO& out, std::string_view key)
    {
        out.imageData.reset();
        out.imageDataText.reset();
        bool null = false;
        if (!isNull(v, null, key))
            return false;
        if (null)
            return true;
        od::json_type type = od::json_type::null;
        if (!check(v.type().get(type), key))
            return false;
        if (type != od::json_type::string)
            return check(simdjson::INCORRECT_TYPE, key);
        // The token runs from the opening quote to the next structural character, so it may end
        // in white space after the closing quote.
        std::string_view token = v.raw_json_token();
        while (!token.empty()
            && (token.back() == ' ' || token.back() == '\n' || token.back() == '\r' || token.back() == '\t'))
            token.remove_suffix(1);
        if (token.size() < 2 || token.front() != '"' || token.back() != '"')
            return fail(QStringLiteral("imageData: malformed string"));
        const std::string_view text = token.substr(1, token.size() - 2);
        // Passes the string, leaving the parser after it; the value was taken from `text`.
        auto pass = [&] {
            od::raw_json_string raw;
            return check(v.get_raw_json_string().get(raw), key);
        };

        const std::optional<size_t> index = mayBeReference ? SceneFileInput::imageIndex(text) : std::nullopt;
        if (index && images) {
            // Each reference appears once; a used one is left empty.
            if (!pass())
                return false;
            if (*index >= images->size() || !(*images)[*index])
                return fail(QStringLiteral("imageData: not a string of the file"));
            SceneFileInput::ImageString& string = *(*images)[*index];
            (string.base64 ? out.imageData : out.imageDataText) = std::move(string.bytes);
            (*images)[*index].reset();
            return true;
        }
        const bool escaped = text.find('\\') != std::string_view::npos;
        std::optional<QByteArray> bytes = Base64::decode(text);
        // Line breaks written as escapes, or spaces, are skipped as base64 readers do; a raw line
        // break is not JSON and must still refuse the document, so such text is not retried.
        const bool retry = !bytes && text.find_first_of("\r\n") == std::string_view::npos;
        if (retry && escaped) {
            std::string plain;
            if (unescape(text.data(), plain)) {
                bytes = Base64::decode(plain);
                if (!bytes)
                    bytes = Base64::decodeSkippingBreaks(plain);
            }
        } else if (retry) {
            bytes = Base64::decodeSkippingBreaks(text);
        }
        if (bytes) {
            if (!pass())
                return false;
            out.imageData = std::move(*bytes);
        } else if (!escaped) {
            if (!pass())
                return false;
            out.imageDataText = QByteArray(text.data(), qsizetype(text.size()));
        } else {
            // The parser's own unescaping, which refuses what is not JSON.
            std::string_view value;
            if (!check(v.get_string().get(value), key))
                return false;
            out.imageDataText = QByteArray(value.data(), qsizetype(value.size()));
            return true;
        }
        // The parser only moves forward, so text it has passed is never read again: giving it back
        // keeps a read at about the document's size, input and decoded bytes together.
        if (m_ownsInput && ptrdiff_t(text.size()) >= releaseSize)
            MemoryHints::release(const_cast<char*>(text.data()), text.size());
        return true;
    }

    // Validates and passes over a value of a key we do not know, the key as the file holds it
    // (for a value in a list, the list's).
    bool skip(od::value& v, int depth, std::string_view key)
    {
        if (depth > maxDepth)
            return fail(QStringLiteral("it is nested too deeply"));
        constexpr Place unknown = Place::unknownKey;
        od::json_type type = od::json_type::null;
        if (!check(v.type().get(type), key, unknown))
            return false;
        switch (type) {
        case od::json_type::object: {
            od::object o;
            if (!check(v.get_object().get(o), key, unknown))
                return false;
            for (auto f : o) {
                od::field field;
                std::string_view k;
                if (!check(std::move(f).get(field), key, unknown)
                    || !check(field.unescaped_key().get(k), {}, Place::keyText))
                    return false;
                od::value fv = field.value();
                if (!skip(fv, depth + 1, k))
                    return false;
            }
            return true;
        }
        case od::json_type::array: {
            od::array a;
            if (!check(v.get_array().get(a), key, unknown))
                return false;
            for (auto element : a) {
                od::value ev;
                if (!check(element.get(ev), key, unknown) || !skip(ev, depth + 1, key))
                    return false;
            }
            return true;
        }
        case od::json_type::number: {
            double d = 0;
            return check(v.get_double().get(d), key, unknown);
        }
        case od::json_type::string: {
            if (tooLongToUnescape(v))
                return fail(keyName(key) + QStringLiteral(": text too long"));
            std::string_view s;
            if (!check(v.get_string().get(s), key, unknown))
                return false;
            return qsizetype(s.size()) <= maxTextBytes
                || fail(keyName(key) + QStringLiteral(": text too long"));
        }
        case od::json_type::boolean: {
            bool b = false;
            return check(v.get_bool().get(b), key, unknown);
        }
        case od::json_type::null: {
            bool null = false;
            if (!check(v.is_null().get(null), key, unknown))
                return false;
            return null || fail(notJson(unknownWord()));
        }
        }
        return fail(notJson());
    }

    template <class T, class Read>
    bool optional(od::value& v, std::optional<T>& out, std::string_view key, Read read)
    {
        bool null = false;
        if (!isNull(v, null, key))
            return false;
        if (null) {
            out.reset();
            return true;
        }
        T value{};
        if (!(this->*read)(v, value, key))
            return false;
        out = std::move(value);
        return true;
    }

    // The item counted `number` from the first, which is 1.
    bool item(od::value& v, ItemDTO& out, size_t number);
    bool camera(od::value& v, CameraDTO& out);
    bool document(od::value& v, SceneDocument& out);

private:
    // Says in the reason that its fault lies in an item: "key "w" of item 3 has the wrong type",
    // "it is not JSON: in item 3, a text in it has a broken escape". Returns false.
    bool inItem(const std::string& where)
    {
        const QString item = QString::fromStdString(where);
        const QString head = notJson() + QStringLiteral(": ");
        if (detail == endsEarly() || detail.startsWith(item))
            return false;
        if (detail.contains(QLatin1String(" has the wrong type")))
            detail.replace(
                QLatin1String(" has the wrong type"), QStringLiteral(" of %1 has the wrong type").arg(item));
        else if (detail.startsWith(head))
            detail = head + QStringLiteral("in ") + item + QStringLiteral(", ") + detail.mid(head.size());
        else
            detail = item + QStringLiteral(": ") + detail;
        return false;
    }

    // JSON string unescaping for the rare escaped base64 text; stops at the closing quote.
    bool unescape(const char* p, std::string& out) const
    {
        auto hexValue = [](char c) -> int {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            if (c >= 'A' && c <= 'F')
                return c - 'A' + 10;
            return -1;
        };
        while (p < m_end) {
            const char c = *p++;
            if (c == '"')
                return true;
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (p >= m_end)
                return false;
            const char e = *p++;
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out.push_back(e);
                break;
            case 'b':
            case 'f':
            case 'n':
            case 'r':
            case 't':
                out.push_back('\n'); // never base64: the decode refuses it
                break;
            case 'u': {
                if (m_end - p < 4)
                    return false;
                int code = 0;
                for (int i = 0; i < 4; ++i) {
                    const int h = hexValue(p[i]);
                    if (h < 0)
                        return false;
                    code = code * 16 + h;
                }
                p += 4;
                // Only ASCII can be base64; anything else becomes a character the decode refuses.
                out.push_back(code < 0x80 ? char(code) : '\n');
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }

    static constexpr ptrdiff_t releaseSize = ptrdiff_t(64) << 10;

    const char* m_begin;
    const char* m_end;
    bool m_ownsInput;
    GivenText m_given;
};

enum ItemKey : uint64_t {
    kKind = 1ull << 0,
    kCx = 1ull << 1,
    kCy = 1ull << 2,
    kW = 1ull << 3,
    kH = 1ull << 4,
    kRotation = 1ull << 5,
    kOpacity = 1ull << 6,
    kGrayscale = 1ull << 7,
    kBilinear = 1ull << 8,
    kName = 1ull << 9,
    kCrop = 1ull << 10,
};

constexpr std::pair<ItemKey, const char*> requiredItemKeys[] = {
    {kKind, "kind"},
    {kCx, "cx"},
    {kCy, "cy"},
    {kW, "w"},
    {kH, "h"},
    {kRotation, "rotation"},
    {kOpacity, "opacity"},
    {kGrayscale, "grayscale"},
    {kBilinear, "bilinear"},
    {kName, "name"},
    {kCrop, "crop"},
};

bool Decoder::item(od::value& v, ItemDTO& out, size_t number)
{
    const std::string where = "item " + std::to_string(number);
    od::object o;
    if (!check(v.get_object().get(o), where, Place::item))
        return false;
    uint64_t seen = 0;
    for (auto f : o) {
        od::field field;
        std::string_view k;
        bool ok = check(std::move(f).get(field), where, Place::item);
        if (ok) {
            // The key's raw text is followed by its closing quote and lies inside the padded input.
            mayBeReference = images && std::strncmp(field.key().raw(), "imageData\"", 10) == 0;
            ok = check(field.unescaped_key().get(k), {}, Place::keyText);
        }
        if (!ok)
            return inItem(where);
        od::value fv = field.value();
        auto required = [&](ItemKey bit, auto read, auto& slot) {
            seen |= bit;
            ok = (this->*read)(fv, slot, k);
        };
        if (k == "kind")
            required(kKind, &Decoder::text, out.kind);
        else if (k == "cx")
            required(kCx, &Decoder::number, out.cx);
        else if (k == "cy")
            required(kCy, &Decoder::number, out.cy);
        else if (k == "w")
            required(kW, &Decoder::number, out.w);
        else if (k == "h")
            required(kH, &Decoder::number, out.h);
        else if (k == "rotation")
            required(kRotation, &Decoder::number, out.rotation);
        else if (k == "cardRotation")
            ok = optional(fv, out.cardRotation, k, &Decoder::number);
        else if (k == "opacity")
            required(kOpacity, &Decoder::number, out.opacity);
        else if (k == "grayscale")
            required(kGrayscale, &Decoder::boolean, out.grayscale);
        else if (k == "bilinear")
            required(kBilinear, &Decoder::boolean, out.bilinear);
        else if (k == "flipX")
            ok = optional(fv, out.flipX, k, &Decoder::boolean);
        else if (k == "name")
            required(kName, &Decoder::text, out.name);
        else if (k == "crop")
            required(kCrop, &Decoder::numbers, out.crop);
        else if (k == "contentZoom")
            ok = optional(fv, out.contentZoom, k, &Decoder::number);
        else if (k == "contentScale")
            ok = optional(fv, out.contentScale, k, &Decoder::numbers);
        else if (k == "contentOffset")
            ok = optional(fv, out.contentOffset, k, &Decoder::numbers);
        else if (k == "focusZoom")
            ok = optional(fv, out.focusZoom, k, &Decoder::number);
        else if (k == "focusRotation")
            ok = optional(fv, out.focusRotation, k, &Decoder::number);
        else if (k == "focusPan")
            ok = optional(fv, out.focusPan, k, &Decoder::numbers);
        else if (k == "focusFlipX")
            ok = optional(fv, out.focusFlipX, k, &Decoder::boolean);
        else if (k == "focusFlipAxis")
            ok = optional(fv, out.focusFlipAxis, k, &Decoder::number);
        else if (k == "focusInitialized")
            ok = optional(fv, out.focusInitialized, k, &Decoder::boolean);
        else if (k == "sourcePath")
            ok = optional(fv, out.sourcePath, k, &Decoder::text);
        else if (k == "imageUTI")
            ok = optional(fv, out.imageUTI, k, &Decoder::text);
        else if (k == "imageData")
            ok = imageData(fv, out, k);
        else if (k == "text")
            ok = optional(fv, out.text, k, &Decoder::text);
        else if (k == "fontSize")
            ok = optional(fv, out.fontSize, k, &Decoder::number);
        else if (k == "noteAlignment")
            ok = optional(fv, out.noteAlignment, k, &Decoder::integer);
        else if (k == "strokes")
            ok = optional(fv, out.strokes, k, &Decoder::strokes);
        else if (k == "strokeColor")
            ok = optional(fv, out.strokeColor, k, &Decoder::color);
        else if (k == "strokeWidth")
            ok = optional(fv, out.strokeWidth, k, &Decoder::number);
        else if (k == "playbackFrame")
            ok = optional(fv, out.playbackFrame, k, &Decoder::integer);
        else if (k == "playbackSpeed")
            ok = optional(fv, out.playbackSpeed, k, &Decoder::number);
        else if (k == "id") {
            // Our own addition, so a malformed id only loses the id, never the document.
            bool null = false;
            std::string_view s;
            ok = isNull(fv, null, k);
            if (ok && !null) {
                od::json_type type = od::json_type::null;
                ok = check(fv.type().get(type), k);
                if (ok && type == od::json_type::string) {
                    ok = utf8(fv, s, k);
                    out.id = parseUUID(s);
                } else if (ok) {
                    ok = skip(fv, 4, k);
                }
            }
        } else
            ok = skip(fv, 4, k);
        if (!ok)
            return inItem(where);
    }
    for (const auto& [bit, name] : requiredItemKeys)
        if (!(seen & bit))
            return fail(QString::fromStdString(where)
                + QStringLiteral(": missing key \"%1\"").arg(QLatin1String(name)));
    return true;
}

bool Decoder::camera(od::value& v, CameraDTO& out)
{
    od::object o;
    if (!check(v.get_object().get(o), "camera"))
        return false;
    unsigned seen = 0;
    for (auto f : o) {
        od::field field;
        std::string_view k;
        if (!check(std::move(f).get(field), "camera")
            || !check(field.unescaped_key().get(k), {}, Place::keyText))
            return false;
        od::value fv = field.value();
        bool ok;
        if (k == "cx") {
            ok = number(fv, out.cx, k);
            seen |= 1;
        } else if (k == "cy") {
            ok = number(fv, out.cy, k);
            seen |= 2;
        } else if (k == "zoom") {
            ok = number(fv, out.zoom, k);
            seen |= 4;
        } else {
            ok = skip(fv, 2, k);
        }
        if (!ok) {
            // Said of the camera: an item has keys of the same names.
            detail.replace(
                QLatin1String(" has the wrong type"), QStringLiteral(" of \"camera\" has the wrong type"));
            return false;
        }
    }
    if (seen != 7)
        return fail(QStringLiteral("camera: missing key"));
    return true;
}

bool Decoder::document(od::value& v, SceneDocument& out)
{
    od::object o;
    if (!check(v.get_object().get(o), {}, Place::board))
        return false;
    unsigned seen = 0;
    for (auto f : o) {
        od::field field;
        std::string_view k;
        if (!check(std::move(f).get(field), {}, Place::board)
            || !check(field.unescaped_key().get(k), {}, Place::keyText))
            return false;
        od::value fv = field.value();
        bool ok;
        if (k == "format") {
            ok = text(fv, out.format, k);
            seen |= 1;
        } else if (k == "background") {
            ok = color(fv, out.background, k);
            seen |= 2;
        } else if (k == "camera") {
            ok = camera(fv, out.camera);
            seen |= 4;
        } else if (k == "items") {
            seen |= 8;
            od::array items;
            ok = check(fv.get_array().get(items), k);
            out.items.clear();
            // Counted first, so that a board of many items is not moved in memory as it grows.
            size_t count = 0;
            ok = ok && check(items.count_elements().get(count), k);
            if (ok) {
                out.items.reserve(count);
                for (auto element : items) {
                    od::value iv;
                    // Counted from 1, as a person counts them.
                    const size_t number = out.items.size() + 1;
                    if (!check(element.get(iv), k) || !item(iv, out.items.emplace_back(), number))
                        return false;
                }
            }
        } else if (k == "viewMode") {
            ok = optional(fv, out.viewMode, k, &Decoder::integer);
        } else if (k == "focusCurrentID") {
            ok = optional(fv, out.focusCurrentID, k, &Decoder::uuid);
        } else if (k == "boardFlipped") {
            ok = optional(fv, out.boardFlipped, k, &Decoder::boolean);
        } else if (k == "flipCenterX") {
            ok = optional(fv, out.flipCenterX, k, &Decoder::number);
        } else {
            ok = skip(fv, 1, k);
        }
        if (!ok)
            return false;
    }
    static constexpr const char* names[] = {"format", "background", "camera", "items"};
    for (int i = 0; i < 4; ++i)
        if (!(seen & (1u << i)))
            return fail(QStringLiteral("missing key \"%1\"").arg(QLatin1String(names[i])));
    return true;
}

// A zero-padded input buffer for the parser. Large ones are aligned for transparent huge pages,
// which cuts the page faults of filling hundreds of megabytes by a factor of 512.
class InputBuffer
{
public:
    explicit InputBuffer(size_t size)
    {
        constexpr size_t hugePage = size_t(2) << 20;
        const size_t wanted = size + simdjson::SIMDJSON_PADDING;
        const bool large = wanted >= hugePage;
        m_capacity = large ? (wanted + hugePage - 1) / hugePage * hugePage : wanted;
        m_data = static_cast<char*>(std::aligned_alloc(large ? hugePage : 64, (m_capacity + 63) / 64 * 64));
        if (!m_data)
            return;
        if (large) {
            MemoryHints::preferHugePages(m_data, m_capacity);
            MemoryHints::populateForWriting(m_data, m_capacity);
        }
        std::memset(m_data + size, 0, m_capacity - size);
    }
    ~InputBuffer() { std::free(m_data); }
    InputBuffer(const InputBuffer&) = delete;
    InputBuffer& operator=(const InputBuffer&) = delete;

    char* data() const { return m_data; }
    size_t capacity() const { return m_capacity; }

private:
    char* m_data = nullptr;
    size_t m_capacity = 0;
};

// Parses a buffer that has simdjson's padding after `length`; `readRoot` reads the root value.
template <class T, class ReadRoot>
Result<T> parse(const char* data, size_t length, size_t capacity, GivenText given, ReadRoot readRoot,
    std::vector<std::optional<SceneFileInput::ImageString>>* images = nullptr)
{
    if (length == 0)
        return Error::notASceneError(QStringLiteral("the file is empty"));
    using Place = Decoder::Place;
    Decoder decoder(data, length, true, given);
    decoder.images = images;
    od::parser parser;
    od::document doc;
    if (!decoder.check(parser.iterate(data, length, capacity).get(doc), {}, Place::board))
        return Error::notASceneError(decoder.detail);
    od::value root;
    // A scalar root cannot be taken as a value; it is not a scene either way.
    const error_code rootError = doc.get_value().get(root);
    if (rootError == simdjson::SCALAR_DOCUMENT_AS_VALUE)
        return Error::notASceneError(isLoneValue(doc) ? jsonButNotBoard() : notJson());
    if (!decoder.check(rootError, {}, Place::board))
        return Error::notASceneError(decoder.detail);
    T out{};
    if (!readRoot(decoder, root, out))
        return Error::notASceneError(decoder.detail);
    // The location is only in bounds while tokens are left after the root value.
    const char* trailing = nullptr;
    if (doc.current_location().get(trailing) == simdjson::SUCCESS)
        return Error::notASceneError(goesOn());
    return out;
}

// Parses a copy of the text with its white space squeezed, measured first so that a text over
// the bounds costs nothing more.
template <class T, class ReadRoot>
Result<T> parseCopy(QByteArrayView json, ReadRoot readRoot, size_t maxStructure)
{
    const std::string_view text(json.data(), size_t(json.size()));
    size_t structure = 0;
    const size_t length = JsonSpace::squeezedCopy(text, nullptr, structure);
    if (structure > maxStructure)
        return Error::notASceneError(tooMuchBesidesPictures(maxStructure));
    if (length > simdjson::SIMDJSON_MAXSIZE_BYTES)
        return Error::notASceneError(tooLarge());
    InputBuffer padded{length};
    if (!padded.data())
        return Error::notASceneError(noMemory());
    // What the writers make has nothing to squeeze.
    if (length == text.size())
        std::memcpy(padded.data(), text.data(), length);
    else
        JsonSpace::squeezedCopy(text, padded.data(), structure);
    return parse<T>(padded.data(), length, padded.capacity(), GivenText{text.size(), text}, readRoot);
}

bool readDocumentRoot(Decoder& d, od::value& root, SceneDocument& out)
{
    return d.document(root, out);
}

bool readItemsRoot(Decoder& d, od::value& root, std::vector<ItemDTO>& out)
{
    od::array a;
    if (!d.check(root.get_array().get(a), {}, Decoder::Place::board))
        return false;
    for (auto element : a) {
        od::value v;
        const size_t number = out.size() + 1;
        if (!d.check(element.get(v), {}, Decoder::Place::board) || !d.item(v, out.emplace_back(), number))
            return false;
    }
    return true;
}

} // namespace

QString endsEarly(size_t fileSize)
{
    return QStringLiteral("it ends early at byte %1").arg(qulonglong(fileSize));
}

QString tooMuchBesidesPictures(size_t bound)
{
    return bound % (size_t(1) << 20) == 0
        ? QStringLiteral("it holds more than %1 MB besides its pictures").arg(qulonglong(bound >> 20))
        : QStringLiteral("it holds more than %1 bytes besides its pictures").arg(qulonglong(bound));
}

std::optional<Error> write(const SceneDocument& document, QIODevice& device)
{
    JsonWriter w(device, JsonWriter::Slashes::plain, size_t(maxTextBytes), maxStructureBytes);
    writeDocument(w, document);
    w.finish();
    return writerError(w, device);
}

std::optional<Error> writeFile(const SceneDocument& document, const QString& path)
{
    // A board made read-only is not replaced behind the user's back.
    StagedFile file(path, StagedFile::Links::followed, StagedFile::ReadOnlyTarget::refused);
    if (const auto failure = file.create())
        return Error::fileError(failure->code, failure->reason);
    std::optional<Error> error;
    {
        // Image strings are coded and written on every core while the rest is written in order.
        // Everything written is handed to the disk as it goes, so the flush before the replace
        // waits only for the last of it.
        FileWriteback writeback(file.handle());
        ParallelBase64Writer images(file, writeback);
        JsonWriter w(file, JsonWriter::Slashes::plain, size_t(maxTextBytes), maxStructureBytes);
        w.setParallelBase64Writer(&images);
        w.setWriteback(&writeback);
        writeDocument(w, document);
        w.finish();
        const int imageError = images.finish();
        if (const auto& failure = file.writeFailure())
            error = Error::fileError(failure->code, failure->reason);
        else
            error = writerError(w, file);
        if (!error && imageError != 0)
            error = Error::fileError(imageError, QString::fromLocal8Bit(std::strerror(imageError)));
    }
    if (error) {
        file.cancel();
        return error;
    }
    // The old file is freed after the new one is in place, not while the replace waits for it.
    const ReplacedFile replaced(path);
    if (const auto failure = file.commit())
        return Error::fileError(failure->code, failure->reason);
    return std::nullopt;
}

Result<QByteArray> encode(const SceneDocument& document)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (auto error = write(document, buffer))
        return *error;
    buffer.close();
    return bytes;
}

Result<SceneDocument> decode(QByteArrayView json)
{
    return decode(json, SceneFileTuning{});
}

Result<SceneDocument> decode(QByteArrayView json, const SceneFileTuning& tuning)
{
    return parseCopy<SceneDocument>(json, readDocumentRoot, tuning.maxStructureBytes);
}

Result<SceneDocument> readFile(const QString& path)
{
    return readFile(path, SceneFileTuning{});
}

Result<SceneDocument> readFile(const QString& path, const SceneFileTuning& tuning)
{
    Result<SceneFileInput> input = SceneFileInput::read(path, tuning);
    if (!input)
        return input.error();
    SceneFileInput& in = input.value();
    return parse<SceneDocument>(
        in.json.data(), in.length, in.json.size(), GivenText{in.fileSize, {}}, readDocumentRoot, &in.images);
}

Result<QByteArray> encodeItems(const std::vector<ItemDTO>& items)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    JsonWriter w(buffer, JsonWriter::Slashes::escaped, size_t(maxTextBytes), maxStructureBytes);
    w.beginArray();
    for (const auto& item : items)
        writeItem(w, item, false);
    w.endArray();
    w.finish();
    if (auto error = writerError(w, buffer))
        return *error;
    buffer.close();
    return bytes;
}

Result<std::vector<ItemDTO>> decodeItems(QByteArrayView json)
{
    return decodeItems(json, SceneFileTuning{});
}

Result<std::vector<ItemDTO>> decodeItems(QByteArrayView json, const SceneFileTuning& tuning)
{
    return parseCopy<std::vector<ItemDTO>>(json, readItemsRoot, tuning.maxStructureBytes);
}

} // namespace mosaro::SceneDocumentCoding
