#pragma once

#include <QString>

namespace mosaro {

// Keeps the file a save is about to replace open until the save is done. Replacing a file of a
// gigabyte or more frees its cached pages and its blocks, which takes the system most of a
// second; with the old file held, the replace only moves a name, and the old file is freed when
// this lets go of it, on a thread of its own, after the new file is in place. Nothing is left
// behind if the process dies meanwhile: the system frees an unlinked file with its last holder.
class ReplacedFile
{
public:
    // Holds the regular file at `path`, if there is one.
    explicit ReplacedFile(const QString& path);
    // Lets go of the old file in the background.
    ~ReplacedFile();
    ReplacedFile(const ReplacedFile&) = delete;
    ReplacedFile& operator=(const ReplacedFile&) = delete;

private:
    int m_fd = -1;
};

} // namespace mosaro
