#pragma once

// Files whose names are bytes that are not valid UTF-8, which Qt's own file calls cannot name:
// made, read, listed and removed through the system's calls.
#include <QByteArray>
#include <QByteArrayList>
#include <QFile>
#include <QString>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mosaro::fixtures {

inline QByteArray rawPath(const QString& folder, const QByteArray& name)
{
    return QFile::encodeName(folder) + '/' + name;
}

// Makes a file holding `content`, named exactly `name`; false when it could not.
inline bool makeRaw(const QString& folder, const QByteArray& name, const QByteArray& content)
{
    const int fd = ::open(rawPath(folder, name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    return ::close(fd) == 0 && written;
}

inline bool makeRawFolder(const QString& folder, const QByteArray& name)
{
    return ::mkdir(rawPath(folder, name).constData(), 0700) == 0;
}

inline QByteArray rawContent(const QString& folder, const QByteArray& name)
{
    QFile file;
    const int fd = ::open(rawPath(folder, name).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        return "(missing)";
    }
    return file.readAll();
}

// The names in the folder as the system has them, "." and ".." left out.
inline QByteArrayList rawEntries(const QString& folder)
{
    QByteArrayList names;
    if (DIR* listing = ::opendir(QFile::encodeName(folder).constData())) {
        while (const dirent* entry = ::readdir(listing))
            if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
                names.append(entry->d_name);
        ::closedir(listing);
    }
    return names;
}

// Removes the files and empty folders the folder holds, so that a temporary folder can go.
inline void removeRawEntries(const QString& folder)
{
    for (const QByteArray& name : rawEntries(folder)) {
        const QByteArray path = rawPath(folder, name);
        if (::unlink(path.constData()) != 0)
            ::rmdir(path.constData());
    }
}

} // namespace mosaro::fixtures
