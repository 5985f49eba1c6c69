// Feeds arbitrary bytes to the settings store as its file's contents: every read gives a value of
// its type or none. Each input is parsed in memory, so the parser runs at full speed; a small,
// fixed share of the inputs (chosen from their bytes, so a crash reproduces) also goes through a
// real file, where the first write sets an unreadable file aside and the change reads back.
#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using namespace mosaro;

namespace {

// One input in this many also takes the write path: a write flushes a file to the disk, which
// costs as much as thousands of parses.
constexpr uint32_t fileShare = 64;

uint32_t fingerprint(const uint8_t* data, size_t size)
{
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 16777619u;
    return hash;
}

void readEveryType(const SettingsStore& store, const QString& key)
{
    (void)store.boolValue(key);
    (void)store.integerValue(key);
    (void)store.doubleValue(key);
    (void)store.stringValue(key);
    (void)store.numberArray(key);
    (void)store.stringMap(key);
}

QString folderPath()
{
    // Memory-backed where there is such a folder: the flush then costs nothing.
    static QTemporaryDir folder(
        (QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath())
        + QStringLiteral("/mosaro-fuzz-XXXXXX"));
    return folder.path();
}

void writeThroughAFile(QByteArrayView contents, bool readable)
{
    const QString path = folderPath() + QStringLiteral("/settings.json");
    const QString aside = path + QStringLiteral(".unreadable");
    QFile::remove(aside);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        file.write(contents.data(), contents.size());
    }
    SettingsStore store(path);
    store.setDouble(QStringLiteral("windowOpacity"), 0.5);
    if (store.lastWriteError() || SettingsStore(path).doubleValue(QStringLiteral("windowOpacity")) != 0.5)
        std::abort();
    // What could not be read is kept beside the new file, byte for byte.
    if (!readable) {
        QFile kept(aside);
        if (!kept.open(QIODevice::ReadOnly) || kept.readAll() != contents)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_LOGGING_RULES", "*.warning=false");
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView contents(data, qsizetype(size));
    static SettingsStore store{QString()};
    store.loadContentsForTesting(contents);
    const std::optional<QJsonObject> values = SettingsStore::parse(contents);
    // Every key the input holds is read as every type, and a few it may not hold.
    if (values) {
        for (auto it = values->begin(); it != values->end(); ++it) {
            if (!store.contains(it.key()))
                std::abort();
            readEveryType(store, it.key());
        }
    }
    for (const char* key : {"windowOpacity", "flipPivot", "background", "shortcutOverrides", ""})
        readEveryType(store, QString::fromLatin1(key));
    if (fingerprint(data, size) % fileShare == 0)
        writeThroughAFile(contents, values.has_value());
    return 0;
}
