#include "board/SceneFileInput.h"

#include "board/Base64.h"
#include "board/JsonSpace.h"
#include "board/SceneDocumentCoding.h"
#include "platform/MemoryHints.h"
#include "platform/UsableCores.h"
#include "platform/UsableFileName.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <simdjson.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace mosaro {

namespace {

// Reads exactly `count` bytes at `offset`; false when the file ends sooner or fails.
bool readAt(int fd, char* out, size_t count, off_t offset)
{
    while (count > 0) {
        const ssize_t n = ::pread(fd, out, count, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        out += n;
        count -= size_t(n);
        offset += n;
    }
    return true;
}

// A worker's room for the text of one piece, kept from piece to piece. Never cleared: it is read
// into at once, and clearing megabytes per thread would only delay the first piece.
class PieceText
{
public:
    char* reserve(size_t size)
    {
        if (size > m_size) {
            m_data.reset(new char[size]);
            m_size = size;
        }
        return m_data.get();
    }

private:
    std::unique_ptr<char[]> m_data;
    size_t m_size = 0;
};

// Worker threads for the pieces of image strings; the reading thread joins in at the end.
class PieceWorkers
{
public:
    PieceWorkers()
    {
        const int count = backgroundWorkerCount();
        for (int i = 0; i < count; ++i)
            m_threads.emplace_back([this] { run(false); });
    }
    ~PieceWorkers()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (std::thread& t : m_threads)
            t.join();
    }

    void add(std::function<void(PieceText&)> piece)
    {
        {
            std::lock_guard lock(m_mutex);
            m_pieces.push_back(std::move(piece));
        }
        m_wake.notify_one();
    }

    // Helps with what is left and returns once every piece is done.
    void finish() { run(true); }

private:
    void run(bool finishing)
    {
        PieceText buffer;
        for (;;) {
            std::function<void(PieceText&)> piece;
            {
                std::unique_lock lock(m_mutex);
                if (finishing) {
                    m_done.wait(lock, [this] { return !m_pieces.empty() || m_busy == 0; });
                    if (m_pieces.empty())
                        return;
                } else {
                    m_wake.wait(lock, [this] { return m_stopping || !m_pieces.empty(); });
                    if (m_pieces.empty())
                        return;
                }
                piece = std::move(m_pieces.front());
                m_pieces.pop_front();
                ++m_busy;
            }
            piece(buffer);
            {
                std::lock_guard lock(m_mutex);
                --m_busy;
            }
            m_done.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<std::function<void(PieceText&)>> m_pieces;
    int m_busy = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

// One image string being decoded: its bytes, filled piece by piece on several threads.
struct PendingImage
{
    QByteArray bytes;
    char* out = nullptr;
    std::atomic<bool> invalid{false};
    // Where its text lies in the file: a string that is not valid base64 is read again as text.
    off_t start = 0;
    size_t length = 0;
    // A string taken out of the JSON because it starts with the reference mark: `bytes` holds
    // its text as the file has it, escapes and all when `escaped`.
    bool taken = false;
    bool escaped = false;
};

// The value of a JSON string's text (without its quotes), as the parser would give it.
std::optional<QByteArray> unescaped(const QByteArray& text)
{
    simdjson::padded_string quoted(size_t(text.size()) + 2);
    quoted.data()[0] = '"';
    std::memcpy(quoted.data() + 1, text.constData(), size_t(text.size()));
    quoted.data()[text.size() + 1] = '"';
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document document;
    std::string_view value;
    if (parser.iterate(quoted).get(document) != simdjson::SUCCESS
        || document.get_string().get(value) != simdjson::SUCCESS)
        return std::nullopt;
    return QByteArray(value.data(), qsizetype(value.size()));
}

// What the parser demands of the text of a string with no escapes: UTF-8, no control characters.
bool isPlainStringText(const QByteArray& text)
{
    const auto* data = reinterpret_cast<const unsigned char*>(text.constData());
    if (std::any_of(data, data + text.size(), [](unsigned char c) { return c < 0x20; }))
        return false;
    return simdjson::validate_utf8(text.constData(), size_t(text.size()));
}

// Copies the JSON outside image strings with its white space squeezed, passing image strings to the
// decoding threads.
class Scanner
{
public:
    Scanner(int fd, SceneFileInput& input, std::deque<PendingImage>& images, PieceWorkers& workers,
        std::atomic<bool>& fileChanged, const SceneFileInput::Tuning& tuning)
        : m_fd(fd)
        , m_json(input.json)
        , m_images(images)
        , m_workers(workers)
        , m_fileChanged(fileChanged)
        // A string shorter than a quad has nothing to hand off; pieces are whole quads.
        , m_minimumImageString(std::max<size_t>(4, tuning.minimumImageString))
        , m_pieceCharacters(std::max<size_t>(4, tuning.pieceCharacters / 4 * 4))
    {
    }

    QString detail;

    // Takes the next block of the file, which starts at `offset`; false once the file is refused.
    bool feed(const char* p, size_t n, off_t offset)
    {
        m_block = std::string_view(p, n);
        m_blockOffset = offset;
        size_t i = 0;
        // The first quote of the block at or after where it was last searched for (n when there is
        // none): while it lies ahead, it is the next quote.
        size_t nextQuote = 0;
        bool nextQuoteKnown = false;
        while (i < n) {
            switch (m_state) {
            case State::outside: {
                const auto* quote = static_cast<const char*>(std::memchr(p + i, '"', n - i));
                const size_t end = quote ? size_t(quote - p) : n;
                auto append = [this](const char* text, size_t count) {
                    m_json.insert(m_json.end(), text, text + count);
                };
                // Only a squeezed space can end the JSON here: strings and references end in quotes.
                JsonSpace::squeeze(p + i, end - i, !m_json.empty() && m_json.back() == ' ', append);
                if (!quote)
                    return true;
                i = end + 1;
                if (JsonSpace::opensImageString(std::string_view(m_json.data(), m_json.size()))) {
                    m_state = State::image;
                    m_imageStart = offset + off_t(i);
                    m_imageEscaped = false;
                } else {
                    m_json.push_back('"');
                    m_state = State::string;
                }
                break;
            }
            case State::string:
            case State::stringEscape:
                while (i < n) {
                    if (m_state == State::stringEscape) {
                        m_json.push_back(p[i++]);
                        m_state = State::string;
                        continue;
                    }
                    // Text up to the next quote or backslash is copied whole. The next quote is
                    // searched for again only once it is passed (an escaped quote), so a string of
                    // escapes costs its length, not the square of it.
                    if (!nextQuoteKnown || nextQuote < i) {
                        const auto* quote = static_cast<const char*>(std::memchr(p + i, '"', n - i));
                        nextQuote = quote ? size_t(quote - p) : n;
                        nextQuoteKnown = true;
                    }
                    const size_t end = nextQuote;
                    const auto* backslash = static_cast<const char*>(std::memchr(p + i, '\\', end - i));
                    const size_t stop = backslash ? size_t(backslash - p) : end;
                    m_json.insert(m_json.end(), p + i, p + stop);
                    i = stop;
                    if (i == n)
                        break;
                    m_json.push_back(p[i++]);
                    if (!backslash) {
                        m_state = State::outside;
                        break;
                    }
                    m_state = State::stringEscape;
                }
                break;
            case State::image:
            case State::imageEscape: {
                if (m_state == State::image) {
                    // The common case: base64 has no escapes, so the closing quote is the next one.
                    const auto* quote = static_cast<const char*>(std::memchr(p + i, '"', n - i));
                    const size_t end = quote ? size_t(quote - p) : n;
                    if (!std::memchr(p + i, '\\', end - i)) {
                        if (!quote)
                            return true;
                        i = end + 1;
                        if (!endImageString(offset + off_t(end)))
                            return false;
                        m_state = State::outside;
                        break;
                    }
                    m_imageEscaped = true;
                }
                for (; i < n; ++i) {
                    const char c = p[i];
                    if (m_state == State::imageEscape)
                        m_state = State::image;
                    else if (c == '\\')
                        m_state = State::imageEscape;
                    else if (c == '"') {
                        if (!endImageString(offset + off_t(i)))
                            return false;
                        m_state = State::outside;
                        ++i;
                        break;
                    }
                }
                break;
            }
            }
        }
        return true;
    }

    // The bytes of the JSON outside image strings and the references standing for them.
    size_t structureBytes() const { return m_json.size() - m_imageBytes; }

    // `fileSize`: where the file ends, which it read to.
    bool finish(size_t fileSize)
    {
        if (m_state == State::image || m_state == State::imageEscape)
            return refuse(SceneDocumentCoding::endsEarly(fileSize) + QStringLiteral(", inside a picture"));
        // Anything else unfinished is the parser's to report.
        return true;
    }

private:
    enum class State { outside, string, stringEscape, image, imageEscape };

    bool refuse(const QString& what)
    {
        detail = what;
        return false;
    }

    // The image string ran from m_imageStart to the quote at `end`.
    bool endImageString(off_t end)
    {
        const size_t before = m_json.size();
        const bool ended = placeImageString(end);
        m_imageBytes += m_json.size() - before;
        return ended;
    }

    bool placeImageString(off_t end)
    {
        const size_t length = size_t(end - m_imageStart);
        if (m_imageEscaped || length < m_minimumImageString) {
            // Kept in the JSON, where the parser's own path deals with it.
            const size_t at = m_json.size();
            m_json.resize(at + length + 2);
            m_json[at] = '"';
            // A short string lies in the block at hand as a rule: a board of many small pictures
            // would otherwise cost a read of the file for each.
            if (m_imageStart >= m_blockOffset && size_t(end - m_blockOffset) <= m_block.size())
                std::memcpy(m_json.data() + at + 1, m_block.data() + (m_imageStart - m_blockOffset), length);
            else if (!readAt(m_fd, m_json.data() + at + 1, length, m_imageStart)) {
                m_fileChanged = true;
                return refuse(QStringLiteral("the file changed while it was read"));
            }
            m_json.back() = '"';
            if (length > 0 && m_json[at + 1] == SceneFileInput::imageMark) {
                // Never base64, and it would read as a reference: taken out as a kept text.
                PendingImage& image = m_images.emplace_back();
                image.bytes = QByteArray(m_json.data() + at + 1, qsizetype(length));
                image.invalid = true;
                image.taken = true;
                image.escaped = m_imageEscaped;
                m_json.resize(at);
                appendReference(m_images.size() - 1);
            }
            return true;
        }
        PendingImage& image = m_images.emplace_back();
        image.start = m_imageStart;
        image.length = length;
        appendReference(m_images.size() - 1);
        decode(image, m_imageStart, length);
        return true;
    }

    void appendReference(size_t index)
    {
        char reference[24] = {SceneFileInput::imageMark};
        const auto written = std::to_chars(reference + 1, reference + sizeof reference, index);
        m_json.push_back('"');
        m_json.insert(m_json.end(), reference, written.ptr);
        m_json.push_back('"');
    }

    void decode(PendingImage& image, off_t start, size_t length)
    {
        char tail[2];
        if (length % 4 != 0) {
            image.invalid = true;
            return;
        }
        if (!readAt(m_fd, tail, 2, start + off_t(length) - 2)) {
            m_fileChanged = true;
            return;
        }
        const size_t padding = tail[1] != '=' ? 0 : tail[0] == '=' ? 2 : 1;
        const size_t size = length / 4 * 3 - padding;
        image.bytes = MemoryHints::hugePageBytes(qsizetype(size));
        image.out = image.bytes.data();
        const int fd = m_fd;
        std::atomic<bool>* fileChanged = &m_fileChanged;
        for (size_t at = 0; at < length; at += m_pieceCharacters) {
            const size_t count = std::min(m_pieceCharacters, length - at);
            const bool last = at + count == length;
            m_workers.add([&image, fd, fileChanged, start, at, count, last, size](PieceText& room) {
                if (image.invalid || *fileChanged)
                    return;
                char* text = room.reserve(count);
                if (!readAt(fd, text, count, start + off_t(at))) {
                    *fileChanged = true;
                    return;
                }
                const std::string_view piece(text, count);
                char* out = image.out + at / 4 * 3;
                // Padding may only end the whole string.
                if (!last && piece.back() == '=') {
                    image.invalid = true;
                    return;
                }
                // The size was taken from the string's end as it was read first; an end that
                // reads differently now would decode past the bytes.
                if (last && Base64::decodedLength(piece) != size - at / 4 * 3) {
                    *fileChanged = true;
                    return;
                }
                // Not populated first: the bytes lie on huge pages, which the decoding faults in a
                // few at a time, and populating would hold the address-space lock the reading
                // thread needs for each new array.
                if (!Base64::decodeInto(piece, out))
                    image.invalid = true;
            });
        }
    }

    int m_fd;
    std::vector<char>& m_json;
    std::deque<PendingImage>& m_images;
    PieceWorkers& m_workers;
    std::atomic<bool>& m_fileChanged;
    size_t m_minimumImageString;
    size_t m_pieceCharacters;
    State m_state = State::outside;
    // The block being fed and where it lies in the file.
    std::string_view m_block;
    off_t m_blockOffset = 0;
    size_t m_imageBytes = 0;
    off_t m_imageStart = 0;
    bool m_imageEscaped = false;
};

} // namespace

std::optional<size_t> SceneFileInput::imageIndex(std::string_view text)
{
    if (text.size() < 2 || text.front() != imageMark)
        return std::nullopt;
    size_t index = 0;
    const auto [end, error] = std::from_chars(text.data() + 1, text.data() + text.size(), index);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return index;
}

Result<SceneFileInput> SceneFileInput::read(const QString& path, const Tuning& tuning)
{
    if (const auto unusable = UsableFileName::check(path))
        return Error::fileError(int(QFileDevice::OpenError), unusable->reason);
    // Opened without waiting and checked on the open descriptor: a path checked first and opened
    // after could be swapped for a FIFO (which blocks the open for good) or a device in between.
    const int opened
        = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (opened < 0)
        return Error::fileError(int(QFileDevice::OpenError), QString::fromLocal8Bit(std::strerror(errno)));
    QFile file;
    if (!file.open(opened, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(opened);
        return Error::fileError(int(file.error()), file.errorString());
    }
    struct stat status
    {
    };
    if (::fstat(opened, &status) != 0 || !S_ISREG(status.st_mode))
        return Error::fileError(int(QFileDevice::OpenError), QStringLiteral("Not a regular file"));
    const int fd = file.handle();
    // The size is taken once; a file that grows meanwhile is read to this size only.
    const qint64 size = file.size();
    if (size < 0)
        return Error::fileError(int(file.error()), file.errorString());

    SceneFileInput input;
    std::deque<PendingImage> images;
    std::atomic<bool> fileChanged{false};
    bool scanned = true;
    QString detail;
    {
        PieceWorkers workers;
        Scanner scanner(fd, input, images, workers, fileChanged, tuning);
        std::vector<char> block(std::min(std::max<size_t>(1, tuning.readBlock), size_t(size) + 1));
        off_t offset = 0;
        while (scanned && offset < size) {
            const size_t want = std::min(block.size(), size_t(size - offset));
            if (!readAt(fd, block.data(), want, offset)) {
                fileChanged = true;
                break;
            }
            scanned = scanner.feed(block.data(), want, offset);
            offset += off_t(want);
            // Refused as soon as it is known, without reading the rest.
            if (scanned && scanner.structureBytes() > tuning.maxStructureBytes) {
                scanned = false;
                scanner.detail = SceneDocumentCoding::tooMuchBesidesPictures(tuning.maxStructureBytes);
            } else if (input.json.size() > simdjson::SIMDJSON_MAXSIZE_BYTES) {
                scanned = false;
                scanner.detail = QStringLiteral("it is too large to read");
            }
        }
        if (scanned && !fileChanged)
            scanned = scanner.finish(size_t(size));
        detail = scanner.detail;
        workers.finish();
    }
    if (fileChanged)
        return Error::notASceneError(QStringLiteral("the file changed while it was read"));
    if (!scanned)
        return Error::notASceneError(detail);

    input.length = input.json.size();
    input.fileSize = size_t(size);
    input.json.resize(input.length + simdjson::SIMDJSON_PADDING, '\0');
    input.images.reserve(images.size());
    for (PendingImage& image : images) {
        if (!image.invalid) {
            input.images.push_back(SceneFileInput::ImageString{std::move(image.bytes), true});
            continue;
        }
        // Not base64: the string's value is kept, so only its own item loses its picture.
        std::optional<QByteArray> text;
        if (image.taken) {
            text = image.escaped ? unescaped(image.bytes) : std::optional(std::move(image.bytes));
        } else {
            image.bytes = QByteArray();
            text = QByteArray(qsizetype(image.length), Qt::Uninitialized);
            // Text that reads as base64 now was something else while it was decoded.
            if (!readAt(fd, text->data(), image.length, image.start)
                || Base64::decode(std::string_view(text->constData(), size_t(text->size()))))
                return Error::notASceneError(QStringLiteral("the file changed while it was read"));
        }
        if (!text || (!image.escaped && !isPlainStringText(*text)))
            return Error::notASceneError(
                QStringLiteral("it is not JSON: the text of a picture in it is broken"));
        // Base64 spaced out or broken into lines is still the picture.
        if (!image.taken)
            if (std::optional<QByteArray> bytes
                = Base64::decodeSkippingBreaks(std::string_view(text->constData(), size_t(text->size())))) {
                input.images.push_back(SceneFileInput::ImageString{std::move(*bytes), true});
                continue;
            }
        input.images.push_back(SceneFileInput::ImageString{std::move(*text), false});
    }
    return input;
}

} // namespace mosaro
