#include "selfcheck/SafeFileWrite.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <cstdio>

namespace mosaro::SafeFileWrite {

bool replaceFile(const QString& path, const QByteArray& bytes)
{
    const QFileInfo target(path);
    // A private folder (mode 0700) on the same file system, so the final rename is atomic.
    QTemporaryDir folder(target.absolutePath() + QStringLiteral("/.mosaro-write-XXXXXX"));
    if (!folder.isValid())
        return false;
    const QString staged = folder.filePath(target.fileName());
    QSaveFile file(staged);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return false;
    // rename(2) replaces the directory entry itself: a link found there is replaced, not followed.
    return std::rename(QFile::encodeName(staged).constData(),
               QFile::encodeName(target.absoluteFilePath()).constData())
        == 0;
}

} // namespace mosaro::SafeFileWrite
