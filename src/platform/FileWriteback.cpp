#include "platform/FileWriteback.h"

#ifdef __linux__
#include <fcntl.h>
#endif

namespace mosaro {

FileWriteback::FileWriteback(int fd)
    : m_fd(fd)
{
}

void FileWriteback::wrote(size_t bytes)
{
    const size_t before = m_pending.fetch_add(bytes, std::memory_order_relaxed);
    if (before + bytes < batchBytes)
        return;
    // Whoever completes a batch starts it; a thread that lands in the same moment only adds
    // its bytes to the next one.
    size_t expected = before + bytes;
    while (expected >= batchBytes) {
        if (m_pending.compare_exchange_weak(expected, 0, std::memory_order_relaxed)) {
#ifdef __linux__
            // The whole file: pages already on their way are skipped, so this never writes
            // twice, and it never waits for the disk (only, briefly, for room in its queue).
            // A failure here only means the final flush does all the work.
            if (m_fd >= 0)
                ::sync_file_range(m_fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
            return;
        }
    }
}

} // namespace mosaro
