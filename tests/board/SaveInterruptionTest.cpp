// A save killed outright (kill -9, a crash, a power cut of the process) leaves the board file as
// it was or as the save meant to write it, never a mix or a stub, and no part-written file beside
// it.
#include "board/SceneDocumentCoding.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace mosaro;

namespace {

SceneDocument boardOf(int images, quint32 seed)
{
    SceneDocument d;
    QRandomGenerator rng(seed);
    for (int i = 0; i < images; ++i) {
        ItemDTO item;
        item.kind = "image";
        item.w = 10;
        item.h = 10;
        item.name = QStringLiteral("photo %1.jpg").arg(i);
        item.crop = {0, 0, 1, 1};
        QByteArray bytes(3 << 20, Qt::Uninitialized);
        rng.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        item.imageData = bytes;
        d.items.push_back(item);
    }
    return d;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(SaveInterruption, KillingTheSavingProcessLeavesTheOldOrTheNewFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("board.mosaro");
    const SceneDocument before = boardOf(2, 1);
    const SceneDocument after = boardOf(6, 2); // some 24 MB: the save takes a while
    ASSERT_FALSE(SceneDocumentCoding::writeFile(after, path));
    const QByteArray newBytes = contents(path);
    ASSERT_FALSE(SceneDocumentCoding::writeFile(before, path));
    const QByteArray oldBytes = contents(path);

    // The kills are spread over the time a whole save takes.
    QElapsedTimer timer;
    timer.start();
    ASSERT_FALSE(SceneDocumentCoding::writeFile(after, path));
    const qint64 saveMicroseconds = timer.nsecsElapsed() / 1000;

    constexpr int attempts = 10;
    int killedMidSave = 0;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        ASSERT_FALSE(SceneDocumentCoding::writeFile(before, path));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            _exit(SceneDocumentCoding::writeFile(after, path) ? 1 : 0);
        QThread::usleep(unsigned(saveMicroseconds * (attempt + 1) / attempts));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (WIFSIGNALED(status))
            ++killedMidSave;
        else
            ASSERT_EQ(WEXITSTATUS(status), 0) << "the child's save failed";

        const QByteArray now = contents(path);
        EXPECT_TRUE(now == oldBytes || now == newBytes)
            << "attempt " << attempt << ": the board file holds " << now.size() << " bytes, neither version";
        // The new file has a name only from the moment it is whole and on the disk until the
        // rename a moment later; a kill in between leaves that complete copy, never a part.
        for (const QString& left : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden)) {
            if (left == QLatin1String("board.mosaro"))
                continue;
            EXPECT_TRUE(contents(dir.filePath(left)) == newBytes)
                << "attempt " << attempt << ": a part-written " << left.toStdString() << " is left";
            QFile::remove(dir.filePath(left));
        }
    }
    // Otherwise every save finished before the kill and nothing was shown.
    EXPECT_GT(killedMidSave, 0);
}
