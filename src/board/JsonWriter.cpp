/*
 * Turns a series of calls into JSON text, collected in one fixed buffer and passed to the device
 * when it fills or on finish(). Containers, keys and values first call separate(), which places
 * the commas, then add their text through put() or straight into space cleared by reserve(). The
 * first failure is kept and stops further device writes, yet later calls still run and keep the
 * bookkeeping going, so callers need to check only at the end. Base64 and kept image strings are
 * measured apart, so that the structure limit leaves them out.
 */
#include "board/JsonWriter.h"

#include "board/Base64.h"
#include "board/ParallelBase64Writer.h"
#include "platform/FileWriteback.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace mosaro {

JsonWriter::JsonWriter(QIODevice& device, Slashes slashes, size_t maxTextBytes, size_t maxStructureBytes)
    : m_device(device)
    , m_slashes(slashes)
    , m_maxTextBytes(maxTextBytes)
    , m_maxStructureBytes(maxStructureBytes)
    , m_buffer(bufferSize)
{
}

void JsonWriter::separate()
{
    // A value right after its key takes no comma, as the key has already placed one. For
    // {"a":[1,2]}, "a" marks the object as having a member, the array clears the flag, 1 marks the
    // array, and only 2 gets a comma.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_hasMember.empty()) {
        if (m_hasMember.back())
            put(',');
        m_hasMember.back() = true;
    }
}

void JsonWriter::beginObject()
{
    separate();
    put('{');
    // Pushed after separate(), which must mark the parent's entry and not the new container's.
    m_hasMember.push_back(false);
}

void JsonWriter::endObject()
{
    put('}');
    // There must be an open container here: popping an empty vector is undefined behaviour.
    m_hasMember.pop_back();
}

void JsonWriter::beginArray()
{
    separate();
    put('[');
    m_hasMember.push_back(false);
}

void JsonWriter::endArray()
{
    put(']');
    m_hasMember.pop_back();
}

void JsonWriter::key(std::string_view name)
{
    separate();
    // Keys are not held to the text limit; their bytes count only towards the structure limit.
    writeEscaped(name);
    put(':');
    m_afterKey = true;
}

void JsonWriter::value(double number)
{
    if (!std::isfinite(number)) {
        if (m_failure == Failure::none)
            m_failure = Failure::nonFiniteNumber;
        // Something must stand in the slot so the structure stays balanced; the output is
        // abandoned anyway.
        separate();
        return;
    }
    separate();
    // The shortest form of a double takes at most 24 characters, as in -1.7976931348623157e+308,
    // so the conversion cannot run out of room.
    reserve(32);
    // Shortest text that reads back as the same double; never locale-dependent.
    const auto result = std::to_chars(m_buffer.data() + m_used, m_buffer.data() + m_used + 32, number);
    m_used = size_t(result.ptr - m_buffer.data());
}

void JsonWriter::value(int64_t number)
{
    separate();
    // The longest value, -9223372036854775808, takes 20 characters.
    reserve(24);
    const auto result = std::to_chars(m_buffer.data() + m_used, m_buffer.data() + m_used + 24, number);
    m_used = size_t(result.ptr - m_buffer.data());
}

void JsonWriter::value(bool flag)
{
    separate();
    put(flag ? std::string_view("true") : std::string_view("false"));
}

bool JsonWriter::refusesText(size_t utf8Size)
{
    if (utf8Size <= m_maxTextBytes)
        return false;
    // An earlier failure stays, so the caller learns the first cause.
    if (m_failure == Failure::none)
        m_failure = Failure::textTooLong;
    return true;
}

void JsonWriter::value(const QString& text)
{
    separate();
    const QByteArray utf8 = text.toUtf8();
    if (refusesText(size_t(utf8.size())))
        return;
    writeEscaped(std::string_view(utf8.constData(), size_t(utf8.size())));
}

void JsonWriter::valueUtf8(std::string_view text)
{
    separate();
    if (refusesText(text.size()))
        return;
    writeEscaped(text);
}

void JsonWriter::keptStringValue(std::string_view utf8)
{
    separate();
    // Taken after separate(), so the comma counts as structure while the quotes count with the
    // image string.
    m_imageStringStart = position();
    writeEscaped(utf8);
    m_imageStringBytes += position() - *m_imageStringStart;
    m_imageStringStart.reset();
}

void JsonWriter::base64Value(const QByteArray& bytes)
{
    separate();
    m_imageStringStart = position();
    writeBase64String(bytes);
    m_imageStringBytes += position() - *m_imageStringStart;
    m_imageStringStart.reset();
}

void JsonWriter::writeBase64String(const QByteArray& bytes)
{
    put('"');
    const bool escapeSlash = m_slashes == Slashes::escaped;
    if (m_parallelBase64 && !escapeSlash && bytes.size() >= ParallelBase64Writer::minimumSize) {
        // The text goes past this writer's buffer, so what is buffered goes out first.
        flush();
        if (!failed() && !m_parallelBase64->place(bytes))
            m_failure = Failure::device;
        put('"');
        return;
    }
    // Whole groups of three bytes per chunk, so only the very end can carry padding.
    constexpr size_t chunkBytes = 3 * 16384;
    const char* data = bytes.constData();
    size_t left = size_t(bytes.size());
    // Each full chunk of 49152 bytes becomes 65536 characters, which fits the buffer after at most
    // one flush. A failure ends the loop early, sparing the coding of the rest.
    while (left > 0 && !failed()) {
        const size_t take = std::min(left, chunkBytes);
        const size_t encoded = Base64::encodedLength(take);
        if (!escapeSlash) {
            reserve(encoded);
            Base64::encode(data, take, m_buffer.data() + m_used);
            m_used += encoded;
        } else {
            // Escaping can lengthen the text, so it is coded aside first and copied over character
            // by character.
            char chunk[Base64::encodedLength(chunkBytes)];
            Base64::encode(data, take, chunk);
            for (size_t i = 0; i < encoded; ++i) {
                if (chunk[i] == '/')
                    put(std::string_view("\\/"));
                else
                    put(chunk[i]);
            }
        }
        data += take;
        left -= take;
    }
    put('"');
}

void JsonWriter::writeEscaped(std::string_view utf8)
{
    static constexpr char hex[] = "0123456789abcdef";
    put('"');
    size_t runStart = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        // Unsigned, so that UTF-8 bytes from 0x80 up are not negative and mistaken for control
        // characters; they pass through unchanged.
        const auto c = static_cast<unsigned char>(utf8[i]);
        const bool special = c < 0x20 || c == '"' || c == '\\' || (c == '/' && m_slashes == Slashes::escaped);
        if (!special)
            continue;
        // Plain stretches are copied in one piece: a"b puts a, then the escaped quote, and b after
        // the loop.
        put(utf8.substr(runStart, i - runStart));
        runStart = i + 1;
        switch (c) {
        case '"':
            put(std::string_view("\\\""));
            break;
        case '\\':
            put(std::string_view("\\\\"));
            break;
        case '/':
            put(std::string_view("\\/"));
            break;
        case '\n':
            put(std::string_view("\\n"));
            break;
        case '\r':
            put(std::string_view("\\r"));
            break;
        case '\t':
            put(std::string_view("\\t"));
            break;
        case '\b':
            put(std::string_view("\\b"));
            break;
        case '\f':
            put(std::string_view("\\f"));
            break;
        default: {
            const char u[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
            put(std::string_view(u, 6));
        }
        }
    }
    put(utf8.substr(runStart));
    put('"');
}

void JsonWriter::put(char c)
{
    reserve(1);
    m_buffer[m_used++] = c;
}

void JsonWriter::put(std::string_view text)
{
    // Text longer than the free space is split across flushes, so its length may exceed the
    // buffer's.
    while (!text.empty()) {
        if (m_used == m_buffer.size())
            flush();
        const size_t take = std::min(text.size(), m_buffer.size() - m_used);
        std::memcpy(m_buffer.data() + m_used, text.data(), take);
        m_used += take;
        text.remove_prefix(take);
    }
}

void JsonWriter::reserve(size_t count)
{
    // One flush empties the buffer, so `count` must not exceed its size.
    if (m_buffer.size() - m_used < count)
        flush();
}

bool JsonWriter::refusesStructure()
{
    // An image string still being written is left out too, since a flush can come in the middle of
    // one. With 1000 bytes of output, 900 of them image strings, 100 count against the limit.
    const size_t imageBytes
        = m_imageStringBytes + (m_imageStringStart ? position() - *m_imageStringStart : 0);
    if (position() - imageBytes <= m_maxStructureBytes)
        return false;
    if (m_failure == Failure::none)
        m_failure = Failure::tooLarge;
    return true;
}

void JsonWriter::flush()
{
    if (m_used == 0)
        return;
    // Nothing more is written once the output is known to be refused.
    refusesStructure();
    qint64 done = 0;
    // A short write (a full disk, a file-size limit) sets no error; writing the rest again gets
    // the system's reason onto the device.
    while (m_failure == Failure::none && done < qint64(m_used)) {
        const qint64 written = m_device.write(m_buffer.data() + done, qint64(m_used) - done);
        // Zero counts as failure as well, or the loop would never end on a device that takes
        // nothing.
        if (written <= 0)
            m_failure = Failure::device;
        else
            done += written;
    }
    if (m_writeback)
        m_writeback->wrote(size_t(done));
    // After a failure the output is dropped; the caller abandons the file.
    m_flushed += m_used;
    m_used = 0;
}

bool JsonWriter::finish()
{
    // Containers still open are not closed here. There is no destructor that flushes, so without
    // this call the last buffered text never reaches the device.
    refusesStructure();
    flush();
    return !failed();
}

} // namespace mosaro
