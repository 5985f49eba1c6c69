#include "platform/AtomicFileWrite.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mosaro::AtomicFileWrite {

namespace {

SystemWrite& systemWrite()
{
    static SystemWrite write;
    return write;
}

ssize_t writeSome(int fd, const char* data, size_t size)
{
    if (const SystemWrite& stand = systemWrite())
        return stand(fd, data, size);
    return ::write(fd, data, size);
}

Failure failure(int code)
{
    return Failure{code, QString::fromLocal8Bit(std::strerror(code))};
}

// Where the bytes end up: a link is followed to its target (so a settings file linked from
// elsewhere stays linked), also when the target does not exist yet.
QString resolvedTarget(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return info.absoluteFilePath();
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString target = info.symLinkTarget();
    return target.isEmpty() ? info.absoluteFilePath() : target;
}

// A new file of a short hidden name in `folder`: the target's own name can already be as long
// as a name may be.
int createBeside(const QString& folder, QByteArray& createdPath, int& error)
{
    for (int attempt = 0; attempt < 64; ++attempt) {
        const QString name = QStringLiteral(".mosaro-%1.part")
                                 .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
        createdPath = QFile::encodeName(folder + QLatin1Char('/') + name);
        const int fd
            = ::open(createdPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST) {
            error = errno;
            return -1;
        }
    }
    error = EEXIST;
    return -1;
}

// Writes everything, going on after a short write; the error of the call that refused the rest.
int writeAll(int fd, QByteArrayView bytes)
{
    const char* data = bytes.data();
    size_t left = size_t(bytes.size());
    bool stalled = false;
    while (left > 0) {
        // Linux moves at most about 2 GiB per call.
        const ssize_t n = writeSome(fd, data, std::min<size_t>(left, size_t(1) << 30));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0) {
            // A regular file that takes nothing twice in a row will not take the rest.
            if (stalled)
                return EIO;
            stalled = true;
            continue;
        }
        stalled = false;
        data += n;
        left -= size_t(n);
    }
    return 0;
}

} // namespace

std::optional<Failure> replace(const QString& path, QByteArrayView bytes)
{
    const QString target = resolvedTarget(path);
    const QByteArray targetPath = QFile::encodeName(target);
    QByteArray partPath;
    int error = 0;
    const int fd = createBeside(QFileInfo(target).absolutePath(), partPath, error);
    if (fd < 0)
        return failure(error);

    struct stat existing
    {
    };
    if (::stat(targetPath.constData(), &existing) == 0 && S_ISREG(existing.st_mode))
        ::fchmod(fd, existing.st_mode & 07777);

    error = writeAll(fd, bytes);
    // Some file systems only find out at the flush that the blocks are not there; one that cannot
    // flush at all says so, which loses nothing.
    if (error == 0 && ::fsync(fd) != 0 && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        error = errno;
    if (::close(fd) != 0 && error == 0 && errno != EINTR)
        error = errno;
    if (error == 0 && ::rename(partPath.constData(), targetPath.constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(partPath.constData());
        return failure(error);
    }
    return std::nullopt;
}

void setSystemWriteForTesting(SystemWrite write)
{
    systemWrite() = std::move(write);
}

} // namespace mosaro::AtomicFileWrite
