#include "platform/FileSystemCalls.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace mosaro::FileSystemCalls {

namespace {

StandIns& standIns()
{
    static StandIns calls;
    return calls;
}

} // namespace

namespace System {

int createUnnamed(const char* folder, mode_t mode)
{
#ifdef O_TMPFILE
    // Naming the file later goes through /proc; without it the file could never be named.
    if (::access("/proc/self/fd", X_OK) != 0) {
        errno = EOPNOTSUPP;
        return -1;
    }
    // O_EXCL is left out because it would forbid linking the file to a name later.
    return ::open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
#else
    (void)folder;
    (void)mode;
    // The same error as when /proc is unusable, so callers see one kind of failure for both.
    errno = EOPNOTSUPP;
    return -1;
#endif
}

ssize_t writeAt(int fd, const void* data, size_t size, off_t offset)
{
    return ::pwrite(fd, data, size, offset);
}

int flush(int fd)
{
    return ::fdatasync(fd);
}

int link(int fd, const char* path)
{
    // Through /proc rather than AT_EMPTY_PATH, which asks for a privilege users do not have.
    char opened[48];
    std::snprintf(opened, sizeof opened, "/proc/self/fd/%d", fd);
    // The /proc entry is a symbolic link; AT_SYMLINK_FOLLOW makes linkat name the open file behind
    // it rather than the entry.
    return ::linkat(AT_FDCWD, opened, AT_FDCWD, path, AT_SYMLINK_FOLLOW);
}

int close(int fd)
{
    return ::close(fd);
}

int rename(const char* from, const char* to)
{
    return ::rename(from, to);
}

} // namespace System

int createUnnamed(const char* folder, mode_t mode)
{
    const StandIns& calls = standIns();
    return calls.createUnnamed ? calls.createUnnamed(folder, mode) : System::createUnnamed(folder, mode);
}

ssize_t writeAt(int fd, const void* data, size_t size, off_t offset)
{
    const StandIns& calls = standIns();
    return calls.writeAt ? calls.writeAt(fd, data, size, offset) : System::writeAt(fd, data, size, offset);
}

int flush(int fd)
{
    const StandIns& calls = standIns();
    return calls.flush ? calls.flush(fd) : System::flush(fd);
}

int link(int fd, const char* path)
{
    const StandIns& calls = standIns();
    return calls.link ? calls.link(fd, path) : System::link(fd, path);
}

int close(int fd)
{
    const StandIns& calls = standIns();
    return calls.close ? calls.close(fd) : System::close(fd);
}

int rename(const char* from, const char* to)
{
    const StandIns& calls = standIns();
    return calls.rename ? calls.rename(from, to) : System::rename(from, to);
}

void setStandInsForTesting(StandIns calls)
{
    standIns() = std::move(calls);
}

} // namespace mosaro::FileSystemCalls
