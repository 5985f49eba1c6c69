#include "platform/SettingsStore.h"

#include "platform/CheckMode.h"
#include "platform/FileSystemCalls.h"
#include "support/FileFaults.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace mosaro;

namespace {

// Returns void because ASSERT_TRUE returns from the function it stands in. A failed open therefore
// marks the test as failed but does not end the caller.
void writeFile(const QString& path, const QByteArray& bytes)
{
    // QFile creates no folders, so missing parents are made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened gives the same empty array as an empty file, so a caller that must
// tell them apart has to check that the file exists as well.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Holds values of each type the reads ask for and some near misses: an array and an object with
// one element of the wrong type, and a null. Other tests compare a file with these exact bytes, so
// the spacing counts too.
const QByteArray typedFixture = R"({
    "flag": true,
    "integer": 3,
    "fraction": 0.92,
    "text": "cursor",
    "numbers": [0.11, 0.11, 0.12, 1],
    "mixedNumbers": [1, "2"],
    "names": {"open": "cmd+o", "save": ""},
    "mixedNames": {"open": "cmd+o", "save": 5},
    "nothing": null
})";

// Runs `body` with the rights of an ordinary user and gives back the lines it returned. Root
// reads and writes whatever a mode says, so as root the body runs in a child process that has
// given root up (as "nobody"), with `folder` handed over to that user.
QStringList asOrdinaryUser(const QString& folder, const std::function<QStringList()>& body)
{
    // File modes already bind an ordinary user, so the body can run in this process.
    if (::geteuid() != 0)
        return body();
    constexpr uid_t nobody = 65534;
    // Only the folder itself changes hands, not what lies in it. The body may then create and
    // rename entries in the folder, while the files and folders already there stay with root and
    // keep their modes.
    if (::chown(QFile::encodeName(folder).constData(), nobody, nobody) != 0)
        return {QStringLiteral("cannot hand the folder over")};
    // The child works on a copy of the memory, so its lines can only come back through a pipe.
    int channel[2];
    if (::pipe(channel) != 0)
        return {QStringLiteral("no pipe")};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        // The order matters: the user id goes last, because without root's rights the process
        // could no longer drop its groups or change its group id.
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            _exit(2);
        // Lines travel joined by newlines and are split again by the parent. A line with a newline
        // inside would arrive as two, and an empty list as one empty line.
        const QByteArray lines = body().join(QLatin1Char('\n')).toUtf8();
        const bool written = ::write(channel[1], lines.constData(), size_t(lines.size())) == lines.size();
        // The child must end here. If it returned, it would run on as a second copy of the test,
        // and its QTemporaryDir would remove the folder the parent still uses.
        _exit(written ? 0 : 3);
    }
    ::close(channel[1]);
    QByteArray lines;
    char buffer[4096];
    // The read gives 0 only when every write end is closed, which is why the parent has just
    // closed its own; otherwise this loop would never end. Reading before waiting for the child
    // also keeps it from blocking on a full pipe.
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        lines.append(buffer, n);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Catches a child killed by a signal as well as its own codes: 2 when the rights could not be
    // given up, 3 when the lines were not written whole.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {QStringLiteral("the child failed")};
    return QString::fromUtf8(lines).split(QLatin1Char('\n'));
}

} // namespace

TEST(SettingsStore, TypedReadsGiveNoneForOtherTypes)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("settings.json"));
    writeFile(path, typedFixture);
    SettingsStore store(path);

    EXPECT_EQ(store.boolValue("flag"), true);
    EXPECT_EQ(store.boolValue("integer"), std::nullopt);
    EXPECT_EQ(store.boolValue("text"), std::nullopt);
    EXPECT_EQ(store.boolValue("missing"), std::nullopt);

    EXPECT_EQ(store.integerValue("integer"), 3);
    EXPECT_EQ(store.integerValue("fraction"), std::nullopt);
    EXPECT_EQ(store.integerValue("flag"), std::nullopt);
    EXPECT_EQ(store.integerValue("text"), std::nullopt);

    EXPECT_EQ(store.doubleValue("fraction"), 0.92);
    // Widening goes one way: the integer 3 also reads as 3.0, but the fraction 0.92 read as an
    // integer gave none above.
    EXPECT_EQ(store.doubleValue("integer"), 3.0);
    EXPECT_EQ(store.doubleValue("flag"), std::nullopt);
    EXPECT_EQ(store.doubleValue("nothing"), std::nullopt);

    EXPECT_EQ(store.stringValue("text"), QStringLiteral("cursor"));
    EXPECT_EQ(store.stringValue("integer"), std::nullopt);

    EXPECT_EQ(store.numberArray("numbers"), (std::vector<double>{0.11, 0.11, 0.12, 1}));
    // One element of the wrong type, here the string "2", turns the whole array into none; the
    // good elements are not returned alone.
    EXPECT_EQ(store.numberArray("mixedNumbers"), std::nullopt);
    EXPECT_EQ(store.numberArray("text"), std::nullopt);

    const auto names = store.stringMap("names");
    ASSERT_TRUE(names);
    EXPECT_EQ(names->at("open"), QStringLiteral("cmd+o"));
    // An empty string is a value and stays in the map; at() would throw if the key had been
    // dropped.
    EXPECT_EQ(names->at("save"), QString());
    EXPECT_EQ(store.stringMap("mixedNames"), std::nullopt);
    EXPECT_EQ(store.stringMap("numbers"), std::nullopt);
}

TEST(SettingsStore, EveryWriteReachesTheFileAndReadsBackWithItsType)
{
    QTemporaryDir folder;
    // Neither of the two inner folders exists yet, so saving has to create both.
    const QString path = folder.filePath(QStringLiteral("nested/mosaro/settings.json"));
    {
        SettingsStore store(path);
        store.setBool("flag", false);
        store.setInteger("integer", 2);
        store.setDouble("opacity", 0.92);
        store.setString("text", "center");
        store.setNumberArray("numbers", {0.1, 0.2, 0.3, 1});
        store.setStringMap("names", {{"open", "cmd+shift+o"}});
        store.setString("removed", "x");
        store.remove("removed");
        EXPECT_EQ(store.lastWriteError(), std::nullopt);
    }
    // The listing also shows that the writes leave no visible side file, such as a temporary one,
    // next to the settings.
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files), QStringList{"settings.json"});
    SettingsStore reread(path);
    EXPECT_EQ(reread.boolValue("flag"), false);
    EXPECT_EQ(reread.integerValue("integer"), 2);
    // 0.92 has no exact binary form, so this equality holds only if the file keeps enough digits
    // to give back the same double.
    EXPECT_EQ(reread.doubleValue("opacity"), 0.92);
    EXPECT_EQ(reread.stringValue("text"), QStringLiteral("center"));
    EXPECT_EQ(reread.numberArray("numbers"), (std::vector<double>{0.1, 0.2, 0.3, 1}));
    EXPECT_EQ(reread.stringMap("names"), (std::map<QString, QString>{{"open", "cmd+shift+o"}}));
    EXPECT_FALSE(reread.contains("removed"));
}

// Anything at the settings path that is not a readable settings object: start-up neither waits
// nor gives up, the person is told, and the first write moves the thing aside untouched.
TEST(SettingsStore, UnreadableFileIsToldAndSetAsideNotOverwritten)
{
    // Used twice: for what is put at the settings path, and for what is later found under the name
    // it was moved to.
    enum class Kind { contents, fifo, folder };
    struct Case
    {
        const char* name;
        Kind kind;
        QByteArray contents;
    };
    const Case cases[] = {
        {"broken JSON", Kind::contents, "{ not json"},
        {"an array", Kind::contents, "[1, 2, 3]"},
        {"a string", Kind::contents, "\"text\""},
        {"zero bytes", Kind::contents, QByteArray(64, '\0')},
        {"an empty file", Kind::contents, QByteArray()},
        {"a FIFO", Kind::fifo, {}},
        {"a folder", Kind::folder, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("settings.json"));
        if (c.kind == Kind::contents)
            writeFile(path, c.contents);
        if (c.kind == Kind::fifo) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        }
        if (c.kind == Kind::folder) {
            // The inner folder keeps it from being empty, so it could not simply be removed with
            // rmdir and has to be moved as a whole.
            ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));
        }

        // Should reading wait on a FIFO, a writer comes after a while, and the wait fails the case.
        std::atomic<bool> read{false};
        std::thread writer([&] {
            // 300 naps of 10 ms give the constructor about 3 s. A reader still stuck then is let
            // go by the open below, and the time measured is past the limit of 2000 ms.
            for (int i = 0; i < 300 && !read; ++i)
                QThread::msleep(10);
            if (read || c.kind != Kind::fifo)
                return;
            // Without O_NONBLOCK this open would itself wait for a reader, and the join below
            // could hang. With it, the call fails at once if nobody reads.
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        });
        QElapsedTimer timer;
        timer.start();
        SettingsStore store(path);
        // Ends the writer's naps early. If it were set after the join, each case would sit through
        // all 3 s and fail the time check.
        read = true;
        writer.join();
        EXPECT_LT(timer.elapsed(), 2000) << "reading the settings waited";

        QStringList told;
        store.setNoticeHandler([&](const QString& text) { told.append(text); });
        // The notice was raised while the constructor read the file, and it reaches the handler as
        // soon as one is set.
        EXPECT_EQ(told, QStringList{SettingsStore::setAsideNotice(path, false)})
            << "told at start, before anything is written";
        EXPECT_FALSE(store.contains("anything"));
        const QFileInfo before(path);
        EXPECT_TRUE(before.exists()) << "reading alone must not touch the file";
        if (c.kind == Kind::contents) {
            EXPECT_EQ(readFile(path), c.contents);
        }

        // The first change moves the old thing aside and the second finds a proper settings file
        // in place. The checks below show that the second neither repeats the notice nor replaces
        // what was set aside.
        store.setBool("flag", true);
        store.setBool("flag", false);
        EXPECT_EQ(told.size(), 1);
        EXPECT_EQ(store.lastWriteError(), std::nullopt);
        // Set aside as it was: the same kind of thing with the same contents.
        const QString aside = path + QStringLiteral(".unreadable");
        // The word struct is needed because stat is also the name of a function; the empty braces
        // zero the fields.
        struct stat status
        {
        };
        // lstat opens nothing, so a FIFO can be examined without waiting for a writer.
        ASSERT_EQ(::lstat(QFile::encodeName(aside).constData(), &status), 0);
        const Kind kept = S_ISFIFO(status.st_mode) ? Kind::fifo
            : S_ISDIR(status.st_mode)              ? Kind::folder
                                                   : Kind::contents;
        EXPECT_EQ(kept, c.kind);
        if (c.kind == Kind::contents) {
            EXPECT_EQ(readFile(aside), c.contents);
        }
        EXPECT_TRUE(QFileInfo(path).isFile());
        EXPECT_EQ(SettingsStore(path).boolValue("flag"), false);
    }
}

TEST(SettingsStore, PrivateStoreLeavesTheUserFileByteIdentical)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("settings.json"));
    writeFile(path, typedFixture);
    // The time is kept as well as the bytes, because rewriting the file with equal contents would
    // not show in the bytes.
    const QDateTime modified = QFileInfo(path).lastModified();

    SettingsStore store(path);
    const quint64 before = store.generation();
    store.usePrivateStore();
    EXPECT_TRUE(store.isPrivate());
    EXPECT_NE(store.generation(), before);
    EXPECT_NE(store.filePath(), path);
    EXPECT_FALSE(store.contains("flag")) << "the private store starts empty";
    // The mask keeps only the read and write bits of group and others, and all four must be off on
    // the folder that holds the private file. Execute bits are not looked at.
    EXPECT_EQ(QFileInfo(QFileInfo(store.filePath()).absolutePath()).permissions()
            & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
        QFileDevice::Permissions{});

    // All three keys exist in the user's file with other contents, so a change that went to the
    // wrong file would show in the comparison below.
    store.setBool("flag", false);
    store.setStringMap("names", {});
    store.remove("integer");
    EXPECT_EQ(SettingsStore(store.filePath()).boolValue("flag"), false);

    EXPECT_EQ(readFile(path), typedFixture);
    EXPECT_EQ(QFileInfo(path).lastModified(), modified);
}

TEST(SettingsStore, ReopeningReadsTheNewFile)
{
    QTemporaryDir folder;
    const QString first = folder.filePath(QStringLiteral("a.json"));
    const QString second = folder.filePath(QStringLiteral("b.json"));
    writeFile(first, R"({"text": "a"})");
    writeFile(second, R"({"text": "b"})");
    SettingsStore store(first);
    // Going private in between shows that open also leaves the private store, besides reading
    // another file.
    store.usePrivateStore();
    store.open(second);
    EXPECT_FALSE(store.isPrivate());
    EXPECT_EQ(store.stringValue("text"), QStringLiteral("b"));
}

TEST(SettingsStore, CheckModesAlwaysGetThePrivateStore)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("settings.json"));
    writeFile(path, typedFixture);
    // Starts the shared store on a user file, so that the change to a private one can be seen.
    SettingsStore::shared().open(path);
    EXPECT_FALSE(SettingsStore::shared().isPrivate());

    // The mode is on for just one call of shared() and off again before the checks, which shows
    // that the store stays private afterwards.
    CheckMode::setActive(true);
    SettingsStore& store = SettingsStore::shared();
    CheckMode::setActive(false);
    EXPECT_TRUE(store.isPrivate());
    EXPECT_FALSE(store.contains("flag"));
    store.setBool("flag", false);
    EXPECT_EQ(readFile(path), typedFixture);
}

TEST(SettingsStore, UserFileLivesUnderTheXdgConfigFolder)
{
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The expected path is built from this variable, so without it there is nothing to compare.
    if (configHome.isEmpty())
        GTEST_SKIP() << "XDG_CONFIG_HOME is not set";
    EXPECT_EQ(
        SettingsStore::userFilePath(), QDir(configHome).filePath(QStringLiteral("mosaro/settings.json")));
}

// A settings file, or a config folder, that this user may not touch (mode 000).
TEST(SettingsStore, AFileOrFolderThatMayNotBeReadIsTold)
{
    // The expected text is made with strerror as well, so it follows the system's wording.
    const QString unsaved = QString::fromLatin1(SettingsStore::unsavedNotice) + ": "
        + QString::fromLocal8Bit(std::strerror(EACCES));
    struct Case
    {
        const char* name;
        const char* path; // within the folder; its first part gets mode 000
        QStringList told; // the notices, then the last write's error or "saved"
    };
    // A locked file can still be renamed, because that needs rights on the folder around it, so it
    // is set aside and saving works. Nothing inside a locked folder can be reached, so both
    // changes fail there, with a single notice for the two.
    const Case cases[] = {
        {"a file", "settings.json", {"settings.json", "saved"}},
        {"a folder", "mosaro/settings.json",
            {"mosaro/settings.json", unsaved, QString::fromLocal8Bit(std::strerror(EACCES))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString path = folder.filePath(QString::fromLatin1(c.path));
        writeFile(path, typedFixture);
        // Takes the part before the first slash: "settings.json" locks the file itself,
        // "mosaro/settings.json" locks the folder mosaro.
        const QString locked = folder.filePath(QString::fromLatin1(c.path).section(QLatin1Char('/'), 0, 0));
        ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
        // The body may run in a child process, where changes to captured variables and failed
        // expectations would be lost. It therefore reports only through the lines it returns.
        const QStringList told = asOrdinaryUser(folder.path(), [&] {
            SettingsStore store(path);
            QStringList lines;
            store.setNoticeHandler([&](const QString& text) { lines.append(text); });
            store.setBool("flag", true);
            store.setBool("flag", false);
            lines.append(store.lastWriteError().value_or(QStringLiteral("saved")));
            return lines;
        });
        ::chmod(QFile::encodeName(locked).constData(), 0700);
        QStringList expected = c.told;
        // The table can hold only the path within the folder, since the temporary folder is new
        // for each case; the full notice is built here.
        expected[0] = SettingsStore::setAsideNotice(folder.filePath(expected[0]), false);
        EXPECT_EQ(told, expected);
        // What could not be read is kept, beside the new file or in place.
        const QString kept = QFileInfo::exists(path + ".unreadable") ? path + ".unreadable" : path;
        EXPECT_EQ(readFile(kept), typedFixture);
    }
}

// A change that cannot reach the disk is told once with the system's reason, and the file keeps
// the last values that were written whole.
TEST(SettingsStore, AFailedWriteIsToldOnceAndLeavesTheFileWhole)
{
    struct Case
    {
        const char* name;
        std::optional<faults::Fault> fault; // none: the config folder is a file
        int reason;
    };
    const Case cases[] = {
        {"the config folder is a file", std::nullopt, ENOTDIR},
        {"a file size limit", faults::Fault::fileSizeLimit, EFBIG},
        {"a full disk", faults::Fault::fullDisk, ENOSPC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        QString path = folder.filePath(QStringLiteral("mosaro/settings.json"));
        if (!c.fault)
            writeFile(folder.filePath(QStringLiteral("mosaro")), "x");
        else
            writeFile(path, R"({"kept": true})");
        SettingsStore store(path);
        QStringList told;
        store.setNoticeHandler([&](const QString& text) { told.append(text); });
        {
            // Stays empty in the case without a fault. The block ends the fault before the file is
            // read back and the test goes on.
            std::optional<faults::FaultyDisk> disk;
            if (c.fault)
                disk.emplace(*c.fault, 4);
            store.setBool("flag", true);
            store.setBool("flag", false);
        }
        const QString reason = QString::fromLocal8Bit(std::strerror(c.reason));
        EXPECT_EQ(store.lastWriteError(), reason);
        EXPECT_EQ(told, QStringList{QString::fromLatin1(SettingsStore::unsavedNotice) + ": " + reason});
        if (c.fault) {
            EXPECT_EQ(readFile(path), QByteArray(R"({"kept": true})"));
            // Hidden entries are listed too, so a half-written temporary file would be found even
            // under a name that starts with a dot.
            EXPECT_EQ(QDir(folder.filePath(QStringLiteral("mosaro")))
                          .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                QStringList{QStringLiteral("settings.json")});
        }
    }

    // Raised before anyone listened, told when someone does.
    QTemporaryDir folder;
    writeFile(folder.filePath(QStringLiteral("file")), "x");
    SettingsStore unwritable(folder.filePath(QStringLiteral("file/settings.json")));
    unwritable.setBool("flag", true);
    QStringList late;
    unwritable.setNoticeHandler([&](const QString& text) { late.append(text); });
    // Fails for the same reason as the first change, whose notice was delivered when the handler
    // was set, so the count stays at one.
    unwritable.setBool("flag", false);
    EXPECT_EQ(late.size(), 1);
}

// The notice says where the unreadable file is, as things stand when it is told: at start-up the
// first change may already have moved it aside before any window could show the notice.
TEST(SettingsStore, TheNoticeSaysWhereTheUnreadableFileIs)
{
    const QString intro = QStringLiteral("Settings could not be read, so Mosaro started with its defaults. ");
    struct Case
    {
        const char* name;
        bool writeBeforeTold;
        QString told;
    };
    const Case cases[] = {
        {"told before anything is written", false,
            intro + "The old file will be kept as settings.json.unreadable once a setting changes."},
        {"written before it is told", true, intro + "The old file is kept as settings.json.unreadable."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("settings.json"));
        const QString aside = path + QStringLiteral(".unreadable");
        writeFile(path, "{ not json");
        SettingsStore store(path);
        if (c.writeBeforeTold)
            store.setBool("flag", true);
        QStringList told;
        bool setAsideWhenTold = false;
        // Looks at the disk from within the handler, so the wording is held against where the file
        // is at that moment and not later.
        store.setNoticeHandler([&](const QString& text) {
            told.append(text);
            setAsideWhenTold = QFileInfo::exists(aside);
        });
        EXPECT_EQ(told, QStringList{c.told});
        EXPECT_EQ(setAsideWhenTold, c.writeBeforeTold);
        // In the first case this change moves the old file aside; in the second it has to leave
        // the file already there alone.
        store.setBool("flag", false);
        EXPECT_EQ(readFile(aside), QByteArray("{ not json"));
        EXPECT_EQ(told.size(), 1);
    }
}

namespace {

// The warnings printed while it lives that name the settings file.
class SettingsWarnings
{
public:
    SettingsWarnings()
    {
        // Set before the handler is installed, because the handler writes through this pointer.
        s_lines = &m_lines;
        // Qt takes a plain function pointer here, so the lambda can capture nothing and reaches
        // the list through the static member. Other messages are dropped while this object lives;
        // they are not passed on to the previous handler.
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            if (text.contains(QStringLiteral("settings not saved")))
                s_lines->append(text);
        });
    }
    ~SettingsWarnings()
    {
        // The handler goes first: with the pointer cleared before it, a matching message in
        // between would be written through null.
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    const QStringList& lines() const { return m_lines; }

private:
    // Shared by all objects of the class, so only one may be alive at a time; a second would take
    // over the lines of the first.
    static inline QStringList* s_lines = nullptr;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace

// Values set together are written once, so a failure is printed once; the same failure again is
// not printed until a write gets through, and a different one is.
TEST(SettingsStore, OneFailureIsPrintedOnce)
{
    QTemporaryDir folder;
    SettingsStore store(folder.filePath(QStringLiteral("settings.json")));
    int writes = 0;
    int failWith = ENOSPC;
    FileSystemCalls::StandIns disk;
    disk.writeAt = [&](int fd, const void* data, size_t size, off_t offset) -> ssize_t {
        // Counts calls, not saved files. A failing save stops after one call, so while the disk
        // fails one call stands for one attempt.
        ++writes;
        if (failWith == 0)
            return FileSystemCalls::System::writeAt(fd, data, size, offset);
        // Fails the way the system call does: -1 for the failure, with the reason in errno.
        errno = failWith;
        return -1;
    };
    FileSystemCalls::setStandInsForTesting(std::move(disk));
    SettingsWarnings warnings;
    const auto printed = [&warnings](int reason) {
        return std::count_if(warnings.lines().begin(), warnings.lines().end(), [reason](const QString& line) {
            return line.endsWith(QString::fromLocal8Bit(std::strerror(reason)));
        });
    };

    {
        // The end of this scope sets off the one write, so the count is checked once inside the
        // braces and once after them.
        const SettingsStore::Batch together(store);
        for (int i = 0; i < 5; ++i)
            store.setInteger(QStringLiteral("value%1").arg(i), i);
        EXPECT_EQ(writes, 0) << "held back until the batch ends";
    }
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(warnings.lines().size(), 1);

    store.setBool("flag", true);
    store.remove("flag");
    // An earlier failure does not stop later attempts: one from the batch and one from each of the
    // two changes make three.
    EXPECT_EQ(writes, 3);
    EXPECT_EQ(warnings.lines().size(), 1) << "the same failure again";

    failWith = EFBIG;
    store.setBool("flag", true);
    EXPECT_EQ(printed(EFBIG), 1) << "a different failure";

    failWith = 0;
    store.setBool("flag", false);
    EXPECT_EQ(store.lastWriteError(), std::nullopt);
    failWith = ENOSPC;
    store.setBool("flag", true);
    EXPECT_EQ(printed(ENOSPC), 2) << "the first failure after a write that got through";
    // One line for the full disk in the batch, one for EFBIG, and one for the full disk after the
    // good write.
    EXPECT_EQ(warnings.lines().size(), 3);
    FileSystemCalls::setStandInsForTesting({});
    // The batch itself never reached the disk, but its values stayed in the store, and the one
    // write that got through took them along. The last change failed and left that file as it was.
    EXPECT_EQ(SettingsStore(store.filePath()).integerValue("value4"), 4)
        << "the batch's values were all written";
}
