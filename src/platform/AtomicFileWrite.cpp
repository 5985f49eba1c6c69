#include "platform/AtomicFileWrite.h"

#include "platform/StagedFile.h"

namespace mosaro::AtomicFileWrite {

std::optional<Failure> replace(const QString& path, QByteArrayView bytes)
{
    StagedFile file(path);
    if (auto failure = file.create())
        return failure;
    // A failed write is the commit's failure.
    file.write(bytes.data(), bytes.size());
    return file.commit();
}

} // namespace mosaro::AtomicFileWrite
