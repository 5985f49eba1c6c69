#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace mosaro {

class FileWriteback;
class ParallelBase64Writer;

// A streaming JSON writer into a device through a buffer of its own, so a document of hundreds of
// megabytes is never held as text. Numbers are formatted locale-independently in their shortest
// form that reads back to the same double. A number JSON cannot hold (infinite, NaN) is never
// written, not even as null: the writer fails, and stays failed, instead. So does a text longer
// than the limit it was given, or more output outside base64 and kept image strings than its
// limit, which keeps it from writing what its reader would refuse.
class JsonWriter
{
public:
    // The clipboard's coder escapes "/" as "\/"; files keep it plain. Readers accept both.
    enum class Slashes { plain, escaped };
    enum class Failure { none, nonFiniteNumber, textTooLong, tooLarge, device };

    // `maxTextBytes`: the longest text value, in UTF-8 bytes before escaping. `maxStructureBytes`:
    // the most output outside base64 and kept image strings (their quotes counted with them).
    explicit JsonWriter(QIODevice& device, Slashes slashes = Slashes::plain, size_t maxTextBytes = SIZE_MAX,
        size_t maxStructureBytes = SIZE_MAX);

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // The key of the next value inside an object.
    void key(std::string_view name);

    void value(double number);
    void value(int64_t number);
    void value(bool flag);
    void value(const QString& text);
    void valueUtf8(std::string_view text);
    // A string read from a document and kept for writing back (an image string that is not
    // base64): as long as it was, since its reader takes image strings of any length.
    void keptStringValue(std::string_view utf8);
    // Bytes as a base64 string, coded straight into the output buffer, or for large arrays by
    // the parallel writer when one is set.
    void base64Value(const QByteArray& bytes);
    // Hands large base64 strings to `writer`, which writes into the same file as this writer.
    void setParallelBase64Writer(ParallelBase64Writer* writer) { m_parallelBase64 = writer; }
    // Told of every block written, so the disk can start on it (for a file).
    void setWriteback(FileWriteback* writeback) { m_writeback = writeback; }

    // Writes out what is buffered; false when the writer failed at any point.
    bool finish();
    Failure failure() const { return m_failure; }
    bool failed() const { return m_failure != Failure::none; }

private:
    void separate();
    void put(char c);
    void put(std::string_view text);
    void reserve(size_t count);
    void flush();
    void writeEscaped(std::string_view utf8);
    void writeBase64String(const QByteArray& bytes);
    bool refusesText(size_t utf8Size);
    // Output so far that went through the buffer.
    size_t position() const { return m_flushed + m_used; }
    bool refusesStructure();

    static constexpr size_t bufferSize = 1 << 20;

    QIODevice& m_device;
    Slashes m_slashes;
    size_t m_maxTextBytes;
    size_t m_maxStructureBytes;
    Failure m_failure = Failure::none;
    std::vector<char> m_buffer;
    size_t m_used = 0;
    size_t m_flushed = 0;
    // The image strings' share of position(), and where the one being written began.
    size_t m_imageStringBytes = 0;
    std::optional<size_t> m_imageStringStart;
    // One entry per open container: whether it has a member yet (a comma goes before the next).
    std::vector<bool> m_hasMember;
    bool m_afterKey = false;
    ParallelBase64Writer* m_parallelBase64 = nullptr;
    FileWriteback* m_writeback = nullptr;
};

} // namespace mosaro
