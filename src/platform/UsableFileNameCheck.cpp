#include "platform/UsableFileNameCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace mosaro {

const QHash<QString, UsableFileNameCheck::Entries>& UsableFileNameCheck::unusableNamesIn(
    const QString& folder)
{
    if (const auto listed = m_listed.constFind(folder); listed != m_listed.constEnd())
        return *listed;
    QHash<QString, Entries>& names = m_listed[folder];
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(
        ::opendir(QFile::encodeName(folder).constData()), ::closedir);
    if (!listing)
        return names;
    QStringList validWithReplacement;
    while (const dirent* entry = ::readdir(listing.get())) {
        const QByteArray bytes(entry->d_name);
        const QString read = QFile::decodeName(bytes);
        if (QFile::encodeName(read) == bytes) {
            if (read.contains(QChar::ReplacementCharacter))
                validWithReplacement.append(read);
            continue;
        }
        // The entry's own type spares most names a look at what they stand for.
        struct stat status;
        const bool isFolder = entry->d_type == DT_DIR
            || ((entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK)
                && ::fstatat(::dirfd(listing.get()), entry->d_name, &status, 0) == 0
                && S_ISDIR(status.st_mode));
        Entries& entries = names[read];
        entries.anyFolder = entries.anyFolder || isFolder;
    }
    for (const QString& valid : validWithReplacement)
        if (const auto twin = names.find(valid); twin != names.end())
            twin->validTwin = true;
    return names;
}

std::optional<UsableFileNameCheck::UnusableName> UsableFileNameCheck::unusableName(const QString& path)
{
    if (!path.contains(QChar::ReplacementCharacter))
        return std::nullopt;
    const QStringList names = QDir::cleanPath(QDir::current().absoluteFilePath(path)).split(QLatin1Char('/'));
    QString folder = QStringLiteral("/");
    for (const QString& name : names) {
        if (name.isEmpty())
            continue;
        if (name.contains(QChar::ReplacementCharacter)) {
            const QHash<QString, Entries>& unusable = unusableNamesIn(folder);
            if (const auto entries = unusable.constFind(name); entries != unusable.constEnd())
                return UnusableName{name, entries->validTwin};
        }
        folder = QDir(folder).filePath(name);
    }
    return std::nullopt;
}

bool UsableFileNameCheck::namesUnusableFolder(const QString& path)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    return info.fileName().contains(QChar::ReplacementCharacter)
        && !folder.contains(QChar::ReplacementCharacter)
        && unusableNamesIn(QDir::cleanPath(folder)).value(info.fileName()).anyFolder;
}

} // namespace mosaro
