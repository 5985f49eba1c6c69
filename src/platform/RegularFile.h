#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace mosaro {

// Reads files that come from outside (launch arguments, pastes, drops, open panels) without
// trusting what the path names: only a regular file is read, opening never waits for a writer
// (a FIFO) and a file over the size bound, or one that keeps growing past it (a link to
// /dev/zero), is refused before it is held in memory.
namespace RegularFile {

// No picture we decode needs more: the largest picture we accept is half a gigapixel.
inline constexpr qint64 maxImageFileBytes = qint64(512) << 20;

enum class Failure { cannotOpen, notRegular, tooLarge, readError };

struct Read
{
    std::optional<QByteArray> bytes;
    Failure failure = Failure::cannotOpen; // why, when there are no bytes
    QString reason; // the system's description of the failure
    int systemError = 0; // the system's error number, when the system refused
};

// Whether the path's names are still to be looked at for names that are not valid UTF-8
// (UsableFileName::check), or were already: the path was taken from a listing of its folder or
// checked with the others of an import.
enum class Names { toCheck, checked };

// The whole file when it is a regular file of at most maxBytes.
Read read(const QString& path, qint64 maxBytes, Names names = Names::toCheck);

} // namespace RegularFile
} // namespace mosaro
