#include "platform/ReplacedFile.h"

#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace mosaro {

ReplacedFile::ReplacedFile(const QString& path)
{
    // Never waits (a FIFO) and never becomes a controlling terminal; only a regular file is kept.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return;
    struct stat status
    {
    };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return;
    }
    m_fd = fd;
}

ReplacedFile::~ReplacedFile()
{
    if (m_fd < 0)
        return;
    // Detached: closing touches nothing of the process, and at exit the system closes it anyway.
    try {
        std::thread([fd = m_fd] { ::close(fd); }).detach();
    } catch (const std::system_error&) {
        ::close(m_fd);
    }
}

} // namespace mosaro
