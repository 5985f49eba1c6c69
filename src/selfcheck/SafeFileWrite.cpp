#include "selfcheck/SafeFileWrite.h"

#include "platform/StagedFile.h"

namespace mosaro::SafeFileWrite {

bool replaceFile(const QString& path, const QByteArray& bytes)
{
    // The new file is made beside the path under a fresh name, never through an existing entry,
    // and the rename replaces whatever has the name (a planted link included) without following it.
    StagedFile file(path, StagedFile::Links::replaced);
    if (file.create())
        return false;
    file.write(bytes);
    return !file.commit();
}

} // namespace mosaro::SafeFileWrite
