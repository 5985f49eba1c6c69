#pragma once

#include "platform/FileFailure.h"

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace mosaro {

// Writing a whole file so that it is either all there or not there at all, through a StagedFile:
// the bytes go into a new file beside the target, every write, the flush, the close and the
// rename are checked, and on any failure the target is left as it was, nothing else is left in
// its folder and the system's reason ("No space left on device") is given back.
namespace AtomicFileWrite {

using Failure = FileFailure;

// Makes `bytes` the content of `path`. A link at the path is written through to its target; an
// existing file keeps its permissions, a new one gets the usual ones (0666 less the umask).
std::optional<Failure> replace(const QString& path, QByteArrayView bytes);

} // namespace AtomicFileWrite
} // namespace mosaro
