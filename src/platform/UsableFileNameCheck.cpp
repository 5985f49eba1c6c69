/*
 * Finds names on disk whose bytes are not valid UTF-8 and tells which path, as text, stands for
 * them. Both public looks test the text for U+FFFD first, because decoding puts that character in
 * place of bytes it cannot read, and go to the disk when it is there. unusableEntries then answers
 * from listing(), which fills m_listed once per folder, or from a scan of its own that can stop
 * early.
 */
#include "platform/UsableFileNameCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace mosaro {

namespace {

using Listing = std::unique_ptr<DIR, int (*)(DIR*)>;

Listing open(const QString& folder)
{
    return Listing(::opendir(QFile::encodeName(folder).constData()), ::closedir);
}

// The entry's name as it reads here, when that name is not valid UTF-8.
std::optional<QString> unusableRead(const dirent* entry)
{
    const QByteArray bytes(entry->d_name);
    QString read = QFile::decodeName(bytes);
    // A lone byte FF decodes to U+FFFD, which encodes as EF BF BD, so the bytes differ and the
    // name is reported. A name that really spells U+FFFD comes back unchanged and counts as valid.
    if (QFile::encodeName(read) == bytes)
        return std::nullopt;
    return read;
}

bool isFolder(DIR* listing, const dirent* entry)
{
    // The entry's own type spares most names a look at what they stand for.
    if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK)
        return entry->d_type == DT_DIR;
    struct stat status;
    // With no flags fstatat follows links, so a link to a folder counts as a folder and a dangling
    // link does not.
    return ::fstatat(::dirfd(listing), entry->d_name, &status, 0) == 0 && S_ISDIR(status.st_mode);
}

// Whether the folder holds `name` itself, spelled in valid UTF-8.
bool holdsValidName(const QString& folder, const QString& name)
{
    struct stat status;
    // lstat looks at the link itself, so a dangling link of that name still counts as held.
    return ::lstat((QFile::encodeName(folder) + '/' + QFile::encodeName(name)).constData(), &status) == 0;
}

} // namespace

const QHash<QString, UsableFileNameCheck::Entries>& UsableFileNameCheck::listing(const QString& folder)
{
    if (const auto listed = m_listed.constFind(folder); listed != m_listed.constEnd())
        return *listed;
    // Made before the folder is opened, so one that cannot be opened stays listed as empty. The
    // reference is good until another folder is added to m_listed.
    QHash<QString, Entries>& names = m_listed[folder];
    const Listing listing = open(folder);
    if (!listing)
        return names;
    while (const dirent* entry = ::readdir(listing.get()))
        if (const std::optional<QString> read = unusableRead(entry)) {
            Entries& entries = names[*read];
            // Several byte names can read alike, so their answers are merged; once a folder is
            // known, no further entry is examined.
            entries.anyFolder = entries.anyFolder || isFolder(listing.get(), entry);
        }
    return names;
}

std::optional<UsableFileNameCheck::Entries> UsableFileNameCheck::unusableEntries(
    const QString& folder, const QString& name, bool folderWanted)
{
    if (m_keep) {
        const QHash<QString, Entries>& names = listing(folder);
        if (const auto found = names.constFind(name); found != names.constEnd())
            return *found;
        return std::nullopt;
    }
    const Listing listing = open(folder);
    if (!listing)
        return std::nullopt;
    std::optional<Entries> found;
    while (const dirent* entry = ::readdir(listing.get())) {
        // A valid entry reads as nullopt, which differs from every name, and is passed over here
        // too.
        if (unusableRead(entry) != name)
            continue;
        // Replacing an earlier match loses nothing: had that one been a folder, the scan would
        // have ended.
        found = Entries{isFolder(listing.get(), entry)};
        if (!folderWanted || found->anyFolder)
            break;
    }
    return found;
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
        if (name.contains(QChar::ReplacementCharacter) && unusableEntries(folder, name, false))
            return UnusableName{name, holdsValidName(folder, name)};
        folder = QDir(folder).filePath(name);
    }
    return std::nullopt;
}

bool UsableFileNameCheck::namesUnusableFolder(const QString& path)
{
    const QFileInfo info(path);
    const QString folder = QDir::cleanPath(info.absolutePath());
    // A path ending in a slash has an empty file name and gives false.
    if (!info.fileName().contains(QChar::ReplacementCharacter)
        || folder.contains(QChar::ReplacementCharacter))
        return false;
    const std::optional<Entries> entries = unusableEntries(folder, info.fileName(), true);
    return entries && entries->anyFolder;
}

} // namespace mosaro
