#pragma once

#include <functional>
#include <sys/types.h>

namespace mosaro {

// The system calls a file replacement makes, in one place so that tests can make any of them fail
// as a failing disk or a network file system does. Each behaves as its system call: -1 with errno
// set on failure. Safe to call from several threads at once.
namespace FileSystemCalls {

// An unnamed file in `folder` (O_TMPFILE): it only gets a name when linked, so nothing is left
// behind should the process die before.
int createUnnamed(const char* folder, mode_t mode);
// pwrite(2): writes at `offset`, leaving the file's position alone.
ssize_t writeAt(int fd, const void* data, size_t size, off_t offset);
// fdatasync(2): the written bytes and the size reach the disk.
int flush(int fd);
// Gives the unnamed file open as `fd` the name `path` (which must not exist).
int link(int fd, const char* path);
int close(int fd);
int rename(const char* from, const char* to);

// Stand-ins that tests give in place of the system's calls; an empty member leaves that call to
// the system. Set them while no file is being written.
struct StandIns
{
    std::function<int(const char* folder, mode_t mode)> createUnnamed;
    std::function<ssize_t(int fd, const void* data, size_t size, off_t offset)> writeAt;
    std::function<int(int fd)> flush;
    std::function<int(int fd, const char* path)> link;
    std::function<int(int fd)> close;
    std::function<int(const char* from, const char* to)> rename;
};
void setStandInsForTesting(StandIns standIns);

// The system's own calls, for stand-ins that pass some calls on.
namespace System {
int createUnnamed(const char* folder, mode_t mode);
ssize_t writeAt(int fd, const void* data, size_t size, off_t offset);
int flush(int fd);
int link(int fd, const char* path);
int close(int fd);
int rename(const char* from, const char* to);
} // namespace System

} // namespace FileSystemCalls
} // namespace mosaro
