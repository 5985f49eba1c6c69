#pragma once

// The memory a piece of work takes, measured from outside as a person's system monitor sees it: the
// work runs in a child process made for it, and what counts is the peak of the child's resident
// memory over what it held when it began (a copy of the test's own).

#include <QtGlobal>
#include <fstream>
#include <optional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mosaro::fixtures {

inline qint64 residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return qint64(resident) * qint64(sysconf(_SC_PAGESIZE));
}

// Nothing when the child did not end of itself (a crash, a kill) or could not be made.
template <class Work> std::optional<qint64> peakMemoryOf(Work&& work)
{
    const qint64 before = residentBytes();
    const pid_t child = fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        work();
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return qint64(usage.ru_maxrss) * 1024 - before;
}

} // namespace mosaro::fixtures
