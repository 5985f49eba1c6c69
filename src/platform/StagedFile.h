#pragma once

#include "platform/FileFailure.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <optional>

namespace mosaro {

// The new content of a file, written beside it and put in its place only once it is whole and on
// the disk, so the file is either all there or as it was. Bytes go in through the device (at its
// position, which may be moved past a gap to be filled later) or through writeAt() from any
// thread; every write's count is checked (a full disk often takes part of a write before it
// refuses the rest). commit() flushes the new file to the disk, closes it and renames it over the
// target, checking each step; on any failure, or on cancel(), the new file is removed and the
// system's reason ("Input/output error") is given back. Where the file system allows, the new file
// has no name until the commit, so a process killed meanwhile leaves nothing behind.
class StagedFile final : public QIODevice
{
public:
    // A link at the path is written through to its target (a board or a settings file linked from
    // elsewhere stays linked, and the file keeps its permissions), or is itself replaced by a new
    // file (a fixed name in a shared folder, where someone else may have planted the link).
    enum class Links { followed, replaced };
    // An existing target the user may not write is replaced all the same (its folder allows the
    // rename) or refused with the system's reason.
    enum class ReadOnlyTarget { replaced, refused };

    explicit StagedFile(const QString& path, Links links = Links::followed,
        ReadOnlyTarget readOnly = ReadOnlyTarget::replaced);
    // Cancels what was not committed.
    ~StagedFile() override;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Makes the new file beside the target; the device is then open for writing, unbuffered.
    std::optional<FileFailure> create();
    // The new file's descriptor while it is being written, else -1.
    int handle() const { return m_fd; }
    // Writes all `size` bytes at `offset`: 0, or the error number of the call that refused them.
    // Safe from any thread while the file is being written; the device's position is not moved.
    int writeAt(qint64 offset, const char* data, size_t size) const;
    // The first failed write through the device; nothing more is written after it.
    const std::optional<FileFailure>& writeFailure() const { return m_writeFailure; }

    // Puts the new file in place of the target; a failed write through the device fails it too.
    std::optional<FileFailure> commit();
    // Removes the new file; the target stays as it was.
    void cancel();

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    std::optional<FileFailure> createNamed(const QString& folder);
    int nameUnnamed();
    void removeNew();

    QString m_target;
    Links m_links;
    ReadOnlyTarget m_readOnly;
    int m_fd = -1;
    // Made without a name (named only at the commit) or under a name beside the target.
    bool m_unnamed = false;
    // The new file's name beside the target once it has one.
    QByteArray m_newPath;
    std::optional<FileFailure> m_writeFailure;
};

} // namespace mosaro
