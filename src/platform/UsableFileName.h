#pragma once

#include "platform/FileFailure.h"
#include "platform/UsableFileNameCheck.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace mosaro {

// File names on Linux are bytes, while paths are held as text: a name that is not valid UTF-8 is
// read with U+FFFD in place of what cannot be read, and that text names another file, or none.
// Such a path is refused with a reason the person can act on, so nothing opens or replaces a file
// other than the one chosen.
namespace UsableFileName {

// Why the path cannot be used: one of its names stands for a name in its folder that is not
// valid UTF-8. Nothing for every other path, existing or not; only a path holding U+FFFD costs
// more than a scan of its text. UsableFileNameCheck does the same for many paths at once.
std::optional<FileFailure> check(const QString& path);

// What check() says of the name, and what several files refused for their own names are told
// together.
QString reason(const QString& name);
QString reasonForSeveral();
// What check() says of the name when the folder also holds a name that is valid UTF-8 and reads
// the same: the text may well stand for the file that was meant, but nothing tells which it is.
QString reasonForTwins(const QString& name);
// The reason for what UsableFileNameCheck found.
QString reason(const UsableFileNameCheck::UnusableName& name);

// A file directly inside a folder, as the listing of the folder has it.
struct ListedFile
{
    // Its path as it reads here. When its name is valid UTF-8 the path names exactly this file,
    // even where another name in the folder reads the same.
    QString path;
    // Its name is not valid UTF-8: the path stands for another file, or none.
    bool unusable = false;
};

// The files directly inside a folder (and links to files), hidden ones left out, in the order
// of one listing of it. Qt's own listings leave names that are not valid UTF-8 out altogether.
std::vector<ListedFile> filesIn(const QString& folder);

// Whether the path, as it reads here, stands for a folder whose own name is not valid UTF-8 in a
// folder whose path is.
bool namesUnusableFolder(const QString& path);

} // namespace UsableFileName
} // namespace mosaro
