#pragma once

#include "platform/FileFailure.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace mosaro {

// File names on Linux are bytes, while paths are held as text: a name that is not valid UTF-8 is
// read with U+FFFD in place of what cannot be read, and that text names another file, or none.
// Such a path is refused with a reason the person can act on, so nothing opens or replaces a file
// other than the one chosen.
namespace UsableFileName {

// Why the path cannot be used: one of its names stands for a name in its folder that is not
// valid UTF-8. Nothing for every other path, existing or not; only a path holding U+FFFD costs
// more than a scan of its text.
std::optional<FileFailure> check(const QString& path);

// The files directly inside a folder whose names are not valid UTF-8, as their paths read here,
// hidden ones left out. Qt's own listings leave such names out altogether.
QStringList unusableFiles(const QString& folder);

// Whether the path, as it reads here, stands for a folder whose own name is not valid UTF-8 in a
// folder whose path is.
bool namesUnusableFolder(const QString& path);

} // namespace UsableFileName
} // namespace mosaro
