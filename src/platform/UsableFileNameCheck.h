#pragma once

#include <QHash>
#include <QString>
#include <optional>

namespace mosaro {

// Looks at paths for names that are not valid UTF-8 (see UsableFileName). Keeping its listings,
// it lists each folder once, however many paths in it are looked at: for one pass over many
// paths, since a folder changed meanwhile is not listed again. Without them, each look scans the
// folder only as far as the name it seeks.
class UsableFileNameCheck
{
public:
    enum class Listings { kept, notKept };
    explicit UsableFileNameCheck(Listings listings = Listings::kept)
        : m_keep(listings == Listings::kept)
    {
    }

    // A name along a path that stands for a name in its folder that is not valid UTF-8.
    struct UnusableName
    {
        QString name; // as it reads here
        // The folder also holds a name that is valid UTF-8 and reads the same, so the text stands
        // for either file.
        bool sharedWithValidName = false;
    };

    // The first such name along the path, from the root. Nothing for every other path, existing
    // or not; only a path holding U+FFFD costs more than a scan of its text.
    std::optional<UnusableName> unusableName(const QString& path);

    // Whether the path, as it reads here, stands for a folder whose own name is not valid UTF-8 in
    // a folder whose path is.
    bool namesUnusableFolder(const QString& path);

private:
    // What is known of the entries of a folder that are not valid UTF-8 and read as one name.
    struct Entries
    {
        bool anyFolder = false; // one of them is a folder
    };
    // The entries of the folder that read as `name` and are not valid UTF-8, if there are any;
    // with `folderWanted`, a scan goes on until one is a folder.
    std::optional<Entries> unusableEntries(const QString& folder, const QString& name, bool folderWanted);
    const QHash<QString, Entries>& listing(const QString& folder);

    bool m_keep;
    QHash<QString, QHash<QString, Entries>> m_listed;
};

} // namespace mosaro
