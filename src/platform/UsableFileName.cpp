#include "platform/UsableFileName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace mosaro::UsableFileName {

namespace {

// Whether the folder holds a name that is not valid UTF-8 and reads as `name`; with `folderOnly`,
// the name of a folder.
bool holdsUnreadableNameReadAs(const QString& folder, const QString& name, bool folderOnly = false)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(
        ::opendir(QFile::encodeName(folder).constData()), ::closedir);
    if (!listing)
        return false;
    while (const dirent* entry = ::readdir(listing.get())) {
        const QByteArray bytes(entry->d_name);
        const QString read = QFile::decodeName(bytes);
        if (read != name || QFile::encodeName(read) == bytes)
            continue;
        struct stat status;
        if (!folderOnly
            || (::fstatat(::dirfd(listing.get()), entry->d_name, &status, 0) == 0 && S_ISDIR(status.st_mode)))
            return true;
    }
    return false;
}

} // namespace

std::optional<FileFailure> check(const QString& path)
{
    if (!path.contains(QChar::ReplacementCharacter))
        return std::nullopt;
    const QStringList names = QDir::cleanPath(QDir::current().absoluteFilePath(path)).split(QLatin1Char('/'));
    QString folder = QStringLiteral("/");
    for (const QString& name : names) {
        if (name.isEmpty())
            continue;
        if (name.contains(QChar::ReplacementCharacter) && holdsUnreadableNameReadAs(folder, name))
            return FileFailure{EILSEQ,
                QStringLiteral(
                    "The name “%1” is not valid UTF-8, so Mosaro cannot use it. Rename it and try again.")
                    .arg(name)};
        folder = QDir(folder).filePath(name);
    }
    return std::nullopt;
}

QStringList unusableFiles(const QString& folder)
{
    QStringList paths;
    const QByteArray native = QFile::encodeName(folder);
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(native.constData()), ::closedir);
    if (!listing)
        return paths;
    while (const dirent* entry = ::readdir(listing.get())) {
        const QByteArray bytes(entry->d_name);
        if (bytes.startsWith('.'))
            continue;
        const QString read = QFile::decodeName(bytes);
        if (QFile::encodeName(read) == bytes)
            continue;
        struct stat info;
        if (::fstatat(::dirfd(listing.get()), entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode))
            paths.append(QDir(folder).filePath(read));
    }
    return paths;
}

bool namesUnusableFolder(const QString& path)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    return info.fileName().contains(QChar::ReplacementCharacter)
        && !folder.contains(QChar::ReplacementCharacter)
        && holdsUnreadableNameReadAs(folder, info.fileName(), /*folderOnly=*/true);
}

} // namespace mosaro::UsableFileName
