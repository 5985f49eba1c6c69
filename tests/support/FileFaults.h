#pragma once

// Disks that refuse part of a write, for the tests of what the program tells and leaves behind
// when a file cannot be written whole.

#include "platform/FileSystemCalls.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>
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
        FileSystemCalls::StandIns calls;
        calls.writeAt = [this](int fd, const void* data, size_t size, off_t offset) -> ssize_t {
            std::lock_guard lock(m_mutex);
            if (m_room == 0) {
                errno = ENOSPC;
                return -1;
            }
            const size_t taken = std::min(size, m_room);
            const ssize_t written = FileSystemCalls::System::writeAt(fd, data, taken, offset);
            if (written > 0)
                m_room -= size_t(written);
            return written;
        };
        FileSystemCalls::setStandInsForTesting(std::move(calls));
    }
    ~FakeFullDisk() { FileSystemCalls::setStandInsForTesting({}); }
    FakeFullDisk(const FakeFullDisk&) = delete;
    FakeFullDisk& operator=(const FakeFullDisk&) = delete;

private:
    std::mutex m_mutex; // a save writes its pictures on several threads
    size_t m_room;
};

// The step of a file replacement that fails.
enum class FailingCall { none, write, flush, link, close, rename };

inline const char* nameOf(FailingCall call)
{
    const char* names[] = {"nothing", "write", "flush", "link", "close", "rename"};
    return names[int(call)];
}

// Where the new file is written before it replaces the old one: an unnamed file (where the file
// system has them) or a hidden file beside the target.
enum class Staging { unnamed, named };

// For as long as this lives, the one system call `call` of every file replacement fails with
// `error`; a write fails only once `room` bytes were taken. The other calls do their work (a
// failing close still closes), and with Staging::named the file system has no unnamed files.
class FailingSystemCall
{
public:
    FailingSystemCall(FailingCall call, int error, Staging staging = Staging::unnamed, size_t room = 0)
        : m_room(room)
    {
        namespace System = FileSystemCalls::System;
        FileSystemCalls::StandIns calls;
        const auto fail = [this, error] {
            ++m_failed;
            errno = error;
            return -1;
        };
        if (staging == Staging::named)
            calls.createUnnamed = [](const char*, mode_t) {
                errno = EOPNOTSUPP;
                return -1;
            };
        switch (call) {
        case FailingCall::none:
            break;
        case FailingCall::write:
            calls.writeAt = [this, fail](int fd, const void* data, size_t size, off_t offset) -> ssize_t {
                std::lock_guard lock(m_mutex);
                if (m_room == 0)
                    return fail();
                const ssize_t written = System::writeAt(fd, data, std::min(size, m_room), offset);
                if (written > 0)
                    m_room -= size_t(written);
                return written;
            };
            break;
        case FailingCall::flush:
            calls.flush = [fail](int) { return fail(); };
            break;
        case FailingCall::link:
            calls.link = [fail](int, const char*) { return fail(); };
            break;
        case FailingCall::close:
            calls.close = [fail](int fd) {
                System::close(fd);
                return fail();
            };
            break;
        case FailingCall::rename:
            calls.rename = [fail](const char*, const char*) { return fail(); };
            break;
        }
        FileSystemCalls::setStandInsForTesting(std::move(calls));
    }
    ~FailingSystemCall() { FileSystemCalls::setStandInsForTesting({}); }
    FailingSystemCall(const FailingSystemCall&) = delete;
    FailingSystemCall& operator=(const FailingSystemCall&) = delete;

    // How often the call failed.
    int failures() const { return m_failed; }

private:
    std::mutex m_mutex;
    size_t m_room;
    std::atomic<int> m_failed{0};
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
