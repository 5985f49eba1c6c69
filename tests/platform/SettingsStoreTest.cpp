#include "platform/SettingsStore.h"

#include "platform/CheckMode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mosaro;

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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
    EXPECT_EQ(store.doubleValue("integer"), 3.0);
    EXPECT_EQ(store.doubleValue("flag"), std::nullopt);
    EXPECT_EQ(store.doubleValue("nothing"), std::nullopt);

    EXPECT_EQ(store.stringValue("text"), QStringLiteral("cursor"));
    EXPECT_EQ(store.stringValue("integer"), std::nullopt);

    EXPECT_EQ(store.numberArray("numbers"), (std::vector<double>{0.11, 0.11, 0.12, 1}));
    EXPECT_EQ(store.numberArray("mixedNumbers"), std::nullopt);
    EXPECT_EQ(store.numberArray("text"), std::nullopt);

    const auto names = store.stringMap("names");
    ASSERT_TRUE(names);
    EXPECT_EQ(names->at("open"), QStringLiteral("cmd+o"));
    EXPECT_EQ(names->at("save"), QString());
    EXPECT_EQ(store.stringMap("mixedNames"), std::nullopt);
    EXPECT_EQ(store.stringMap("numbers"), std::nullopt);
}

TEST(SettingsStore, EveryWriteReachesTheFileAndReadsBackWithItsType)
{
    QTemporaryDir folder;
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
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files), QStringList{"settings.json"});
    SettingsStore reread(path);
    EXPECT_EQ(reread.boolValue("flag"), false);
    EXPECT_EQ(reread.integerValue("integer"), 2);
    EXPECT_EQ(reread.doubleValue("opacity"), 0.92);
    EXPECT_EQ(reread.stringValue("text"), QStringLiteral("center"));
    EXPECT_EQ(reread.numberArray("numbers"), (std::vector<double>{0.1, 0.2, 0.3, 1}));
    EXPECT_EQ(reread.stringMap("names"), (std::map<QString, QString>{{"open", "cmd+shift+o"}}));
    EXPECT_FALSE(reread.contains("removed"));
}

TEST(SettingsStore, UnreadableFileIsSetAsideNotOverwritten)
{
    const std::vector<QByteArray> contents{"{ not json", "[1, 2, 3]", "\"text\"", QByteArray(64, '\0')};
    for (const QByteArray& content : contents) {
        SCOPED_TRACE(content.toStdString());
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("settings.json"));
        writeFile(path, content);
        SettingsStore store(path);
        EXPECT_FALSE(store.contains("anything"));
        EXPECT_EQ(readFile(path), content) << "reading alone must not touch the file";
        store.setBool("flag", true);
        EXPECT_EQ(readFile(path + ".unreadable"), content);
        EXPECT_EQ(SettingsStore(path).boolValue("flag"), true);
    }
}

TEST(SettingsStore, PrivateStoreLeavesTheUserFileByteIdentical)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("settings.json"));
    writeFile(path, typedFixture);
    const QDateTime modified = QFileInfo(path).lastModified();

    SettingsStore store(path);
    const quint64 before = store.generation();
    store.usePrivateStore();
    EXPECT_TRUE(store.isPrivate());
    EXPECT_NE(store.generation(), before);
    EXPECT_NE(store.filePath(), path);
    EXPECT_FALSE(store.contains("flag")) << "the private store starts empty";
    EXPECT_EQ(QFileInfo(QFileInfo(store.filePath()).absolutePath()).permissions()
            & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
        QFileDevice::Permissions{});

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
    SettingsStore::shared().open(path);
    EXPECT_FALSE(SettingsStore::shared().isPrivate());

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
    if (configHome.isEmpty())
        GTEST_SKIP() << "XDG_CONFIG_HOME is not set";
    EXPECT_EQ(
        SettingsStore::userFilePath(), QDir(configHome).filePath(QStringLiteral("mosaro/settings.json")));
}

TEST(SettingsStore, ASetAsideFileAndAFailedWriteAreEachToldOnce)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("settings.json"));
    writeFile(path, "{ not json");
    SettingsStore store(path);
    QStringList told;
    store.setNoticeHandler([&](const QString& text) { told.append(text); });
    store.setBool("flag", true);
    store.setBool("flag", false);
    EXPECT_EQ(told, QStringList{QString::fromLatin1(SettingsStore::setAsideNotice)});

    // A file where the folder should be: no write can reach the disk.
    const QString blocked = folder.filePath(QStringLiteral("file/settings.json"));
    writeFile(folder.filePath(QStringLiteral("file")), "x");
    SettingsStore unwritable(blocked);
    unwritable.setBool("flag", true);
    unwritable.setBool("flag", false);
    ASSERT_TRUE(unwritable.lastWriteError());
    // Raised before anyone listened, told when someone does; once however often it failed.
    QStringList late;
    unwritable.setNoticeHandler([&](const QString& text) { late.append(text); });
    unwritable.setBool("flag", true);
    EXPECT_EQ(late, QStringList{QString::fromLatin1(SettingsStore::unsavedNotice)});
}
