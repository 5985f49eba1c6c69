// Whichever system call of a file replacement fails, a save and an atomic write report the system's
// reason, leave the old file byte for byte as it was and leave nothing else in its folder.
#include "board/SceneDocumentCoding.h"
#include "platform/AtomicFileWrite.h"
#include "support/FileFaults.h"
#include "support/ImageFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

using namespace mosaro;
using faults::FailingCall;
using faults::Staging;

namespace {

// An unreadable or missing file gives a marker instead of an empty array, so it can't be mistaken
// for a file that was read and found empty, and it matches neither the old nor the new contents.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Large enough that its picture is written by the save's worker threads beside the rest.
SceneDocument boardWithAPicture()
{
    SceneDocument d;
    ItemDTO item;
    item.kind = "image";
    item.w = 10;
    item.h = 10;
    item.name = QStringLiteral("photo.jpg");
    item.crop = {0, 0, 1, 1};
    item.imageData = fixtures::noise(3 << 19, 7);
    item.id = QUuid::createUuid();
    d.items.push_back(item);
    return d;
}

// The two writers report failures in types of their own, one with a message and one with a reason.
// Both are turned into this form so that the same checks apply to either.
struct Outcome
{
    int code = 0;
    QString reason;
};

struct Writer
{
    const char* name;
    QByteArray written; // what the file holds after a write that succeeds
    // An empty result means the write reported success.
    std::function<std::optional<Outcome>(const QString& path)> write;
};

std::vector<Writer> writers()
{
    // One board serves both for the expected bytes and for the save. Each call of
    // boardWithAPicture() gives the item a new random id, so a second board would not be the same
    // document.
    const SceneDocument board = boardWithAPicture();
    const QByteArray bytes = fixtures::noise(200000, 3);
    // The lambdas hold the board and the bytes by value because they run after this function has
    // returned.
    return {
        {"save", SceneDocumentCoding::encode(board).value(),
            [board](const QString& path) -> std::optional<Outcome> {
                if (const auto error = SceneDocumentCoding::writeFile(board, path))
                    return Outcome{error->code, error->message};
                return std::nullopt;
            }},
        {"atomic write", bytes,
            [bytes](const QString& path) -> std::optional<Outcome> {
                if (const auto failure = AtomicFileWrite::replace(path, bytes))
                    return Outcome{failure->code, failure->reason};
                return std::nullopt;
            }},
    };
}

} // namespace

TEST(FailedFileReplacement, EachFailingCallKeepsTheOldFileAndLeavesNothingBehind)
{
    struct Case
    {
        FailingCall call;
        int error;
        size_t room = 0; // bytes a failing write still takes
    };
    // The first case injects no error and is the control: under each staging the write must
    // succeed and the new bytes must replace the old ones.
    const Case cases[] = {
        {FailingCall::none, 0},
        {FailingCall::write, EIO},
        {FailingCall::write, ENOSPC, 100000},
        {FailingCall::flush, EIO},
        {FailingCall::flush, ENOSPC},
        {FailingCall::link, EIO},
        {FailingCall::link, ENOSPC},
        {FailingCall::close, EIO},
        {FailingCall::close, ENOSPC},
        {FailingCall::rename, EIO},
        {FailingCall::rename, ENOSPC},
    };
    const QByteArray old = "the board as it was";
    for (const Writer& writer : writers())
        for (const Staging staging : {Staging::unnamed, Staging::named})
            for (const Case& c : cases) {
                // A named new file needs no link.
                if (staging == Staging::named && c.call == FailingCall::link)
                    continue;
                SCOPED_TRACE(std::string(writer.name) + (staging == Staging::named ? ", named" : ", unnamed")
                    + ": " + faults::nameOf(c.call) + " fails with " + std::strerror(c.error));
                // Each combination gets a new folder, so a file left by one case can't be counted
                // against the next.
                QTemporaryDir folder;
                const QString path = folder.filePath(QStringLiteral("board.mosaro"));
                {
                    // The inner block closes the file, which flushes the old text to disk before
                    // any system call is made to fail.
                    QFile file(path);
                    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                    file.write(old);
                }
                std::optional<Outcome> outcome;
                int failures = 0;
                {
                    // The fault lasts only for this block. Its count has to be read before it is
                    // destroyed, and the file and folder checks below run after it is gone.
                    faults::FailingSystemCall fault(c.call, c.error, staging, c.room);
                    outcome = writer.write(path);
                    failures = fault.failures();
                }
                if (c.call == FailingCall::none) {
                    // The streamed reason is evaluated only when the expectation fails, which is
                    // when there is an outcome to read it from.
                    EXPECT_FALSE(outcome) << outcome->reason.toStdString();
                    EXPECT_EQ(contents(path), writer.written);
                } else {
                    // The count tells a call that was never reached from one whose failure was not
                    // reported.
                    EXPECT_GT(failures, 0) << "the call was never made";
                    EXPECT_TRUE(outcome) << "reported as written";
                    // EXPECT_TRUE lets the test go on, so the guard keeps an empty outcome from
                    // being read while the checks of the file and folder still run.
                    if (outcome) {
                        EXPECT_EQ(outcome->code, c.error);
                        EXPECT_EQ(outcome->reason, QString::fromLocal8Bit(std::strerror(c.error)));
                    }
                    EXPECT_EQ(contents(path), old);
                }
                // Hidden entries are listed too, so a leftover temporary file with a leading dot
                // would break the exact match.
                EXPECT_EQ(
                    QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                    QStringList{QStringLiteral("board.mosaro")});
            }
}
