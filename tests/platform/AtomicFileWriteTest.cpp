#include "platform/AtomicFileWrite.h"

#include "platform/FileSystemCalls.h"
#include "support/FileFaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace mosaro;

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty. The contents compared here all have bytes in
    // them, so a lost file still fails the comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A failed ASSERT returns from this helper, not from the test, which is marked failed but runs
    // on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QString reasonFor(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

const QByteArray oldContent = "the file as it was";

QByteArray newContent()
{
    // 5000 bytes at seven a write take at least 715 calls, and as the alphabet repeats every 26
    // bytes, a piece written seven bytes off would show.
    QByteArray bytes;
    for (int i = 0; i < 5000; ++i)
        bytes.append(char('a' + i % 26));
    return bytes;
}

} // namespace

// Whatever the system does with each write, the file ends up whole or as it was, and nothing
// else is left in the folder.
TEST(AtomicFileWrite, EveryWriteIsCheckedAndAFailureLeavesTheOldFile)
{
    using FileSystemCalls::System::writeAt;
    struct Case
    {
        const char* name;
        std::function<ssize_t(int fd, const void* data, size_t size, off_t offset)> write;
        int failure; // 0 when the file is written whole
    };
    int calls = 0;
    // A write that returns 0 sets no errno, so that case expects EIO, a code the writer has to
    // supply itself.
    const Case cases[] = {
        {"short writes that go on",
            [](int fd, const void* data, size_t size, off_t offset) {
                return writeAt(fd, data, std::min<size_t>(size, 7), offset);
            },
            0},
        {"interrupted before anything is written",
            [&calls](int fd, const void* data, size_t size, off_t offset) -> ssize_t {
                if (calls++ == 0) {
                    errno = EINTR;
                    return -1;
                }
                return writeAt(fd, data, size, offset);
            },
            0},
        {"disk fills during the write",
            [&calls](int fd, const void* data, size_t size, off_t offset) -> ssize_t {
                // Offered all 5000 bytes, the first call stores 2500; the refusal then comes with
                // half the new content already written.
                if (calls++ == 0)
                    return writeAt(fd, data, size / 2, offset);
                errno = ENOSPC;
                return -1;
            },
            ENOSPC},
        {"nothing is ever taken", [](int, const void*, size_t, off_t) -> ssize_t { return 0; }, EIO},
        {"refused at once",
            [](int, const void*, size_t, off_t) -> ssize_t {
                errno = EDQUOT;
                return -1;
            },
            EDQUOT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("picture.png"));
        writeFile(path, oldContent);
        // The cases share the counter. Left at the interrupted case's count, it would make the
        // disk-full case fail on its first call.
        calls = 0;
        FileSystemCalls::StandIns standIns;
        standIns.writeAt = c.write;
        FileSystemCalls::setStandInsForTesting(standIns);
        const auto failure = AtomicFileWrite::replace(path, newContent());
        FileSystemCalls::setStandInsForTesting({});
        if (c.failure == 0) {
            EXPECT_FALSE(failure) << failure->reason.toStdString();
            EXPECT_EQ(readFile(path), newContent());
        } else {
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->code, c.failure);
            EXPECT_EQ(failure->reason, reasonFor(c.failure));
            EXPECT_EQ(readFile(path), oldContent);
        }
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("picture.png")});
    }
}

TEST(AtomicFileWrite, ARealShortWriteIsReportedWithTheSystemsReason)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("small.jpg"));
    std::optional<AtomicFileWrite::Failure> failure;
    {
        // Smaller than any buffer a file class keeps, so the refusal comes at the last moment.
        faults::FileSizeLimit limit(100);
        ASSERT_TRUE(limit.isActive());
        failure = AtomicFileWrite::replace(path, QByteArray(1000, 'x'));
    }
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->reason, reasonFor(EFBIG));
    // small.jpg did not exist before, so not even a partial one may remain.
    EXPECT_TRUE(QDir(folder.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

    // A folder that is gone.
    const auto missing = AtomicFileWrite::replace(folder.filePath(QStringLiteral("gone/x.png")), "x");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->reason, reasonFor(ENOENT));
}

TEST(AtomicFileWrite, PermissionsAndLinksAreKept)
{
    QTemporaryDir folder;
    // The mask belongs to the whole process, so it is restored after the writes. With 022 a new
    // file's 0666 becomes 0644, while settings.json has to keep its 0600.
    const mode_t previousMask = ::umask(022);
    const QString fresh = folder.filePath(QStringLiteral("fresh.png"));
    EXPECT_FALSE(AtomicFileWrite::replace(fresh, "new"));
    const QString privateFile = folder.filePath(QStringLiteral("settings.json"));
    writeFile(privateFile, oldContent);
    ASSERT_TRUE(QFile::setPermissions(privateFile, QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_FALSE(AtomicFileWrite::replace(privateFile, "{}"));
    ::umask(previousMask);

    struct stat status
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(fresh).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u) << "a new file is readable like any other, not private";
    ASSERT_EQ(::stat(QFile::encodeName(privateFile).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(readFile(privateFile), QByteArray("{}"));

    // A file linked from elsewhere stays linked; the bytes reach the link's target.
    const QString link = folder.filePath(QStringLiteral("link.json"));
    ASSERT_TRUE(QFile::link(privateFile, link));
    EXPECT_FALSE(AtomicFileWrite::replace(link, "linked"));
    // A replacement put over link.json itself would make it a plain file and leave settings.json
    // holding the earlier bytes.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(privateFile), QByteArray("linked"));
}
