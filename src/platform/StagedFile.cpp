#include "platform/StagedFile.h"

#include "platform/FileSystemCalls.h"
#include "platform/UsableFileName.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace mosaro {

namespace {

// Links followed further than this are taken for a loop.
constexpr int maxLinkDepth = 40;

// Where the bytes end up: a chain of links is followed to its end, also when that does not exist
// yet (it is made then). Empty for a loop.
QString followedTarget(const QString& path)
{
    QFileInfo info(path);
    for (int depth = 0; info.isSymLink(); ++depth) {
        if (depth == maxLinkDepth)
            return {};
        info.setFile(info.symLinkTarget());
    }
    return info.absoluteFilePath();
}

// A short hidden name beside the target: the target's own name can already be as long as a name
// may be.
QByteArray nameBeside(const QString& folder)
{
    const QString name = QStringLiteral(".mosaro-%1.part")
                             .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    return QFile::encodeName(folder + QLatin1Char('/') + name);
}

// Errors of a file system that has no unnamed files; any other error is the folder's own.
bool lacksUnnamedFiles(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOSYS;
}

// A file system that cannot flush at all says so, which loses nothing.
bool cannotFlush(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

constexpr int attemptsAtAFreeName = 64;

} // namespace

StagedFile::StagedFile(const QString& path, Links links, ReadOnlyTarget readOnly)
    : m_target(links == Links::followed ? followedTarget(path) : QFileInfo(path).absoluteFilePath())
    , m_links(links)
    , m_readOnly(readOnly)
{
}

StagedFile::~StagedFile()
{
    cancel();
}

std::optional<FileFailure> StagedFile::create()
{
    if (isOpen())
        return FileFailure::fromErrorNumber(EBUSY);
    if (m_target.isEmpty())
        return FileFailure::fromErrorNumber(ELOOP);
    if (auto unusable = UsableFileName::check(m_target))
        return unusable;
    const QByteArray target = QFile::encodeName(m_target);
    if (m_readOnly == ReadOnlyTarget::refused && ::access(target.constData(), W_OK) != 0 && errno != ENOENT)
        return FileFailure::fromErrorNumber(errno);

    const QString folder = QFileInfo(m_target).absolutePath();
    m_fd = FileSystemCalls::createUnnamed(QFile::encodeName(folder).constData(), 0666);
    m_unnamed = m_fd >= 0;
    if (!m_unnamed) {
        if (!lacksUnnamedFiles(errno))
            return FileFailure::fromErrorNumber(errno);
        if (auto failure = createNamed(folder))
            return failure;
    }

    struct stat existing
    {
    };
    if (m_links == Links::followed && ::stat(target.constData(), &existing) == 0 && S_ISREG(existing.st_mode))
        ::fchmod(m_fd, existing.st_mode & 07777);
    m_writeFailure.reset();
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return std::nullopt;
}

std::optional<FileFailure> StagedFile::createNamed(const QString& folder)
{
    for (int attempt = 0; attempt < attemptsAtAFreeName; ++attempt) {
        const QByteArray path = nameBeside(folder);
        m_fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (m_fd >= 0) {
            m_newPath = path;
            return std::nullopt;
        }
        if (errno != EEXIST)
            return FileFailure::fromErrorNumber(errno);
    }
    return FileFailure::fromErrorNumber(EEXIST);
}

int StagedFile::writeAt(qint64 offset, const char* data, size_t size) const
{
    bool stalled = false;
    while (size > 0) {
        // Linux moves at most about 2 GiB per call.
        const ssize_t n
            = FileSystemCalls::writeAt(m_fd, data, std::min<size_t>(size, size_t(1) << 30), off_t(offset));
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
        size -= size_t(n);
        offset += n;
    }
    return 0;
}

qint64 StagedFile::readData(char*, qint64)
{
    return -1;
}

qint64 StagedFile::writeData(const char* data, qint64 size)
{
    if (m_writeFailure || m_fd < 0)
        return -1;
    if (const int error = writeAt(pos(), data, size_t(size))) {
        m_writeFailure = FileFailure::fromErrorNumber(error);
        setErrorString(m_writeFailure->reason);
        return -1;
    }
    return size;
}

int StagedFile::nameUnnamed()
{
    const QString folder = QFileInfo(m_target).absolutePath();
    for (int attempt = 0; attempt < attemptsAtAFreeName; ++attempt) {
        const QByteArray path = nameBeside(folder);
        if (FileSystemCalls::link(m_fd, path.constData()) == 0) {
            m_newPath = path;
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

std::optional<FileFailure> StagedFile::commit()
{
    if (m_fd < 0)
        return FileFailure::fromErrorNumber(EBADF);
    int error = m_writeFailure ? m_writeFailure->code : 0;
    // Some file systems only find out at the flush that the blocks are not there.
    if (error == 0 && FileSystemCalls::flush(m_fd) != 0 && !cannotFlush(errno))
        error = errno;
    // Linked (given a name beside the target) only when whole, as linking needs it open.
    if (error == 0 && m_unnamed)
        error = nameUnnamed();
    // A network file system may report a failed write only here. On Linux the file is closed
    // even when close() is interrupted.
    if (FileSystemCalls::close(std::exchange(m_fd, -1)) != 0 && error == 0 && errno != EINTR)
        error = errno;
    if (error == 0
        && FileSystemCalls::rename(m_newPath.constData(), QFile::encodeName(m_target).constData()) != 0)
        error = errno;
    if (error != 0) {
        removeNew();
        return FileFailure::fromErrorNumber(error);
    }
    m_newPath.clear();
    QIODevice::close();
    return std::nullopt;
}

void StagedFile::cancel()
{
    if (m_fd >= 0)
        FileSystemCalls::close(std::exchange(m_fd, -1));
    removeNew();
}

void StagedFile::removeNew()
{
    if (!m_newPath.isEmpty())
        ::unlink(m_newPath.constData());
    m_newPath.clear();
    if (isOpen())
        QIODevice::close();
}

} // namespace mosaro
