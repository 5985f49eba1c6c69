#pragma once

#include <atomic>
#include <cstddef>

namespace mosaro {

// Keeps the disk busy while a large file is still being written. A save has to reach the disk
// before it replaces the old file; left to itself the system starts writing only when the
// final flush asks for it, so the whole file would wait for the disk after the last byte. Told
// every few tens of megabytes, the disk writes while the rest is still being coded, and the
// final flush waits only for the tail. Safe to call from several threads at once.
class FileWriteback
{
public:
    // Written bytes that are handed to the disk together.
    static constexpr size_t batchBytes = size_t(32) << 20;

    // `fd` must stay open while this is used.
    explicit FileWriteback(int fd);

    // Counts `bytes` just written; once a batch is complete, starts writing out everything
    // written so far without waiting for it.
    void wrote(size_t bytes);

private:
    int m_fd;
    std::atomic<size_t> m_pending{0};
};

} // namespace mosaro
