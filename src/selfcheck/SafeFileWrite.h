#pragma once

#include <QByteArray>
#include <QString>

namespace mosaro {

// Writing the self check's files at fixed paths in a shared folder such as /tmp, where another
// user may have planted a link under the name in advance.
namespace SafeFileWrite {

// Writes the bytes completely into a new file beside the path, flushed and closed, then renames it
// onto the path. The rename replaces whatever entry has the name (a planted link included) and
// never writes through it; on failure the path is left as it was. False on any failure.
bool replaceFile(const QString& path, const QByteArray& bytes);

} // namespace SafeFileWrite
} // namespace mosaro
