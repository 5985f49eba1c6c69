/*
 * Replaces files inside a temporary folder: at a new path, over an older file, over a symbolic
 * link and below a folder that is missing. Each test has its own QTemporaryDir, which removes its
 * contents when the test ends.
 */
#include "selfcheck/SafeFileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mosaro;

namespace {

// Returns a marker text when the file cannot be opened, so a missing file does not look like an
// empty one.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

TEST(SafeFileWrite, WritesANewFileAndReplacesAnOldOne)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("out.png"));
    ASSERT_TRUE(SafeFileWrite::replaceFile(path, "first"));
    EXPECT_EQ(contents(path), "first");
    ASSERT_TRUE(SafeFileWrite::replaceFile(path, "second, longer"));
    EXPECT_EQ(contents(path), "second, longer");
    // Nothing staged is left beside it.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{QStringLiteral("out.png")});
}

TEST(SafeFileWrite, ReplacesAPlantedLinkWithoutWritingThroughIt)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString victim = folder.filePath(QStringLiteral("victim"));
    {
        // The inner scope closes the file, so its bytes are on disk before the link is used.
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("precious");
    }
    const QString path = folder.filePath(QStringLiteral("out.png"));
    ASSERT_TRUE(QFile::link(victim, path));

    ASSERT_TRUE(SafeFileWrite::replaceFile(path, "image bytes"));
    // Writing through the link would have changed this file; instead the link itself must give way
    // to a regular file.
    EXPECT_EQ(contents(victim), "precious");
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_EQ(contents(path), "image bytes");
}

TEST(SafeFileWrite, FailsInAFolderThatDoesNotExist)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    EXPECT_FALSE(SafeFileWrite::replaceFile(folder.filePath(QStringLiteral("missing/out.png")), "x"));
}
