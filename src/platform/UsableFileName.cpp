/*
 * Finds names that do not survive being read as text, and words the refusals shown for them. A
 * single path is judged by UsableFileNameCheck, whose finding is turned into a message here; a
 * folder listing instead compares each name's bytes with what its text encodes back to.
 */
#include "platform/UsableFileName.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace mosaro::UsableFileName {

std::optional<FileFailure> check(const QString& path)
{
    // Undecodable bytes leave U+FFFD in the text, so a path without it needs no look at the disk.
    if (!path.contains(QChar::ReplacementCharacter))
        return std::nullopt;
    if (const auto name = UsableFileNameCheck(UsableFileNameCheck::Listings::notKept).unusableName(path))
        return FileFailure{EILSEQ, reason(*name)};
    return std::nullopt;
}

QString reason(const QString& name)
{
    return QStringLiteral(
        "The name “%1” is not valid UTF-8, so Mosaro cannot use it. Rename it and try again.")
        .arg(name);
}

QString reasonForSeveral()
{
    return QStringLiteral(
        "Their names are not valid UTF-8, so Mosaro cannot use them. Rename them and try again.");
}

QString reasonForTwins(const QString& name)
{
    return QStringLiteral("Two names in its folder read as “%1”, and one of them is not valid UTF-8, so "
                          "Mosaro cannot tell which file is meant. Rename one of them and try again.")
        .arg(name);
}

QString reason(const UsableFileNameCheck::UnusableName& name)
{
    return name.sharedWithValidName ? reasonForTwins(name.name) : reason(name.name);
}

std::vector<ListedFile> filesIn(const QString& folder)
{
    std::vector<ListedFile> files;
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(
        ::opendir(QFile::encodeName(folder).constData()), ::closedir);
    // A folder that cannot be opened gives the same empty list as one without files.
    if (!listing)
        return files;
    const QDir dir(folder);
    while (const dirent* entry = ::readdir(listing.get())) {
        const QByteArray bytes(entry->d_name);
        // This also drops the "." and ".." entries.
        if (bytes.startsWith('.'))
            continue;
        if (entry->d_type == DT_DIR)
            continue;
        // A link is taken for what it leads to, as Qt's listings take it; a broken one is left out.
        // The entry's own type spares most files a look at them.
        struct stat status;
        // Links and entries of unknown type get here. Flag 0 makes fstatat follow links, so a link
        // to a folder fails the regular-file test; status is read only once the call has filled
        // it.
        if (entry->d_type != DT_REG
            && (::fstatat(::dirfd(listing.get()), entry->d_name, &status, 0) != 0
                || !S_ISREG(status.st_mode)))
            continue;
        const QString read = QFile::decodeName(bytes);
        // The byte FF reads as U+FFFD, which encodes back as EF BF BD, so the name differs and is
        // unusable; a name that really holds EF BF BD comes back unchanged.
        files.push_back({dir.filePath(read), QFile::encodeName(read) != bytes});
    }
    return files;
}

bool namesUnusableFolder(const QString& path)
{
    return UsableFileNameCheck(UsableFileNameCheck::Listings::notKept).namesUnusableFolder(path);
}

} // namespace mosaro::UsableFileName
