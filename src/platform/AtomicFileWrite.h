#pragma once

#include <QByteArrayView>
#include <QString>
#include <functional>
#include <optional>
#include <sys/types.h>

namespace mosaro {

// Writing a whole file so that it is either all there or not there at all. The bytes go into a
// new file beside the target, every write's count is checked (a full disk often takes part of a
// write before it refuses the rest), the file is flushed to the disk and closed with its errors
// checked, and only then renamed over the target. On any failure the new file is removed, the
// target is left as it was and the system's reason ("No space left on device") is given back.
namespace AtomicFileWrite {

struct Failure
{
    int code = 0; // the system's error number
    QString reason; // its description, for the person
};

// Makes `bytes` the content of `path`. A link at the path is written through to its target; an
// existing file keeps its permissions, a new one gets the usual ones (0666 less the umask).
std::optional<Failure> replace(const QString& path, QByteArrayView bytes);

// The system's write(2), or a stand-in that tests give to fake short and failed writes; an
// empty function puts the system's back. Main thread only.
using SystemWrite = std::function<ssize_t(int fd, const void* data, size_t size)>;
void setSystemWriteForTesting(SystemWrite write);

} // namespace AtomicFileWrite
} // namespace mosaro
