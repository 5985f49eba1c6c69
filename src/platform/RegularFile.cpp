#include "platform/RegularFile.h"

#include "platform/UsableFileName.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mosaro::RegularFile {

namespace {

Read failed(Failure failure, QString reason)
{
    return Read{std::nullopt, failure, std::move(reason)};
}

Read failedWithError(Failure failure, int code)
{
    return Read{std::nullopt, failure, QString::fromLocal8Bit(std::strerror(code)), code};
}

// Closes the descriptor whichever way the read ends.
struct Descriptor
{
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

Read read(const QString& path, qint64 maxBytes, Names names)
{
    if (const auto unusable = names == Names::toCheck ? UsableFileName::check(path) : std::nullopt)
        return Read{std::nullopt, Failure::cannotOpen, unusable->reason, unusable->code};
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer for good.
    const Descriptor file{
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0)
        return failedWithError(Failure::cannotOpen, errno);
    struct stat status
    {
    };
    if (::fstat(file.fd, &status) != 0)
        return failedWithError(Failure::cannotOpen, errno);
    if (!S_ISREG(status.st_mode))
        return failed(Failure::notRegular, QStringLiteral("not a regular file"));
    if (status.st_size > maxBytes)
        return failed(Failure::tooLarge, QStringLiteral("file too large"));

    QByteArray bytes;
    bytes.resize(qsizetype(status.st_size));
    qint64 done = 0;
    for (;;) {
        char probe[4096];
        // Once the stated size is read, a small probe tells the end of the file from a file that
        // grew, without doubling what is held.
        const bool full = done == bytes.size();
        const ssize_t n = full ? ::read(file.fd, probe, sizeof probe)
                               : ::read(file.fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return failedWithError(Failure::readError, errno);
        }
        if (n == 0)
            break;
        if (full) {
            if (done + n > maxBytes)
                return failed(Failure::tooLarge, QStringLiteral("file too large"));
            bytes.append(probe, qsizetype(n));
        }
        done += n;
    }
    bytes.resize(qsizetype(done));
    return Read{std::move(bytes), Failure::cannotOpen, {}};
}

} // namespace mosaro::RegularFile
