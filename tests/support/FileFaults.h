#pragma once

// Disks that refuse part of a write, for the tests of what the program tells and leaves behind
// when a file cannot be written whole.

#include "platform/AtomicFileWrite.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

namespace mosaro::faults {

// A real limit on the size of every file this process writes: the system takes what fits (a
// short write) and refuses the rest with "File too large", as a full disk does. Lifted again
// when it goes.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // Past the limit the system would otherwise stop the process instead of failing the write.
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limited = m_previous;
        limited.rlim_cur = std::min(bytes, m_previous.rlim_max);
        m_active = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_signal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool isActive() const { return m_active; }

private:
    rlimit m_previous{};
    void (*m_signal)(int) = SIG_DFL;
    bool m_active = false;
};

// A disk with `room` bytes free, standing in for the program's file writes: a write takes what
// still fits and the next one fails with "No space left on device".
class FakeFullDisk
{
public:
    explicit FakeFullDisk(size_t room)
        : m_room(room)
    {
        AtomicFileWrite::setSystemWriteForTesting([this](int fd, const void* data, size_t size) -> ssize_t {
            if (m_room == 0) {
                errno = ENOSPC;
                return -1;
            }
            const size_t taken = std::min(size, m_room);
            const ssize_t written = ::write(fd, data, taken);
            if (written > 0)
                m_room -= size_t(written);
            return written;
        });
    }
    ~FakeFullDisk() { AtomicFileWrite::setSystemWriteForTesting({}); }
    FakeFullDisk(const FakeFullDisk&) = delete;
    FakeFullDisk& operator=(const FakeFullDisk&) = delete;

private:
    size_t m_room;
};

enum class Fault { fileSizeLimit, fullDisk };

// The disk of one fault with `room` bytes to spare, for as long as this lives.
class FaultyDisk
{
public:
    FaultyDisk(Fault fault, size_t room)
    {
        if (fault == Fault::fileSizeLimit)
            m_limit.emplace(rlim_t(room));
        else
            m_disk.emplace(room);
    }

private:
    std::optional<FileSizeLimit> m_limit;
    std::optional<FakeFullDisk> m_disk;
};

} // namespace mosaro::faults
