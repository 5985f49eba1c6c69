#include "board/ParallelBase64Writer.h"

#include "board/Base64.h"
#include "platform/UsableCores.h"

#include <algorithm>

namespace mosaro {

namespace {

// Whole groups of three bytes, so only a string's last chunk can carry padding. Large enough that
// a write costs little per byte, small enough that a worker's text stays in its cache.
constexpr size_t chunkBytes = size_t(3) << 19;

} // namespace

ParallelBase64Writer::ParallelBase64Writer(StagedFile& file, FileWriteback& writeback)
    : m_file(file)
    , m_writeback(writeback)
{
    // One core is left to the window, which goes on drawing while a large save runs.
    const int workers = backgroundWorkerCount();
    for (int i = 0; i < workers; ++i)
        m_threads.emplace_back([this] { run(); });
}

ParallelBase64Writer::~ParallelBase64Writer()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_chunks.clear();
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

bool ParallelBase64Writer::place(const QByteArray& bytes)
{
    const qint64 start = m_file.pos();
    const size_t size = size_t(bytes.size());
    if (m_file.handle() < 0 || !m_file.seek(start + qint64(Base64::encodedLength(size))))
        return false;
    {
        std::lock_guard lock(m_mutex);
        for (size_t begin = 0; begin < size; begin += chunkBytes) {
            const size_t count = std::min(chunkBytes, size - begin);
            m_chunks.push_back({bytes, begin, count, start + qint64(begin / 3 * 4)});
        }
    }
    m_wake.notify_all();
    return true;
}

int ParallelBase64Writer::finish()
{
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return m_chunks.empty() && m_busy == 0; });
    return m_error;
}

int ParallelBase64Writer::writeChunk(const Chunk& chunk, std::vector<char>& text)
{
    const size_t length = Base64::encodedLength(chunk.count);
    text.resize(std::max(text.size(), length));
    Base64::encode(chunk.bytes.constData() + chunk.begin, chunk.count, text.data());
    if (const int error = m_file.writeAt(chunk.offset, text.data(), length))
        return error;
    m_writeback.wrote(length);
    return 0;
}

void ParallelBase64Writer::run()
{
    std::vector<char> text;
    for (;;) {
        Chunk chunk;
        bool failed = false;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_chunks.empty(); });
            if (m_stopping)
                return;
            chunk = std::move(m_chunks.front());
            m_chunks.pop_front();
            ++m_busy;
            failed = m_error != 0;
        }
        // After a failure the file is abandoned, so the rest need not be written.
        const int error = failed ? 0 : writeChunk(chunk, text);
        {
            std::lock_guard lock(m_mutex);
            --m_busy;
            if (error != 0 && m_error == 0)
                m_error = error;
            chunk = Chunk{};
        }
        m_done.notify_all();
    }
}

} // namespace mosaro
