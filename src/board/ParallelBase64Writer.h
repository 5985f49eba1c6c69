#pragma once

#include "platform/FileWriteback.h"
#include "platform/StagedFile.h"

#include <QByteArray>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace mosaro {

// Writes the base64 text of large byte arrays into a file on worker threads while its owner goes
// on writing the rest of the file in order. The owner asks for a string's text at the device's
// current position; the writer leaves a gap of the text's exact length there (the device moves
// past it) and fills it in chunks, each coded and written by a worker at its own offset. The file
// is complete once finish() returns without an error. What the workers write is handed on to the
// disk as they go, so little is left for the flush before the file replaces another.
class ParallelBase64Writer
{
public:
    // Arrays from this size on are worth handing to the workers.
    static constexpr qsizetype minimumSize = qsizetype(1) << 20;

    // `file` must be open for writing and outlive the writer, as must `writeback`, which is told
    // of every chunk written.
    ParallelBase64Writer(StagedFile& file, FileWriteback& writeback);
    ~ParallelBase64Writer();
    ParallelBase64Writer(const ParallelBase64Writer&) = delete;
    ParallelBase64Writer& operator=(const ParallelBase64Writer&) = delete;

    // Places the base64 text of `bytes` at the device's position and moves the device past it;
    // false when the device could not move (the file is to be abandoned then).
    bool place(const QByteArray& bytes);

    // Waits for every chunk; the system's error number of the first failed write, or 0.
    int finish();

private:
    struct Chunk
    {
        QByteArray bytes; // shares the caller's array, which keeps it alive
        size_t begin = 0;
        size_t count = 0;
        qint64 offset = 0;
    };

    void run();
    int writeChunk(const Chunk& chunk, std::vector<char>& text);

    StagedFile& m_file;
    FileWriteback& m_writeback;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<Chunk> m_chunks;
    int m_busy = 0;
    int m_error = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

} // namespace mosaro
