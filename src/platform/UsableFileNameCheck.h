#pragma once

#include <QHash>
#include <QString>
#include <optional>

namespace mosaro {

// Keeps track of the folders it has listed while it looks at many paths for names that are not
// valid UTF-8 (see UsableFileName), so that paths in one folder cost one listing of it, however
// many they are. For one pass over paths; a folder changed meanwhile is not listed again.
class UsableFileNameCheck
{
public:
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
    // What a folder's listing told of one name that is not valid UTF-8, as it reads here.
    struct Entries
    {
        bool anyFolder = false; // one of the entries it stands for is a folder
        bool validTwin = false; // a name that is valid UTF-8 reads the same
    };
    const QHash<QString, Entries>& unusableNamesIn(const QString& folder);

    QHash<QString, QHash<QString, Entries>> m_listed;
};

} // namespace mosaro
