// Feeds arbitrary bytes to the settings store as its file: every read gives a value of its type
// or none, and the first write sets an unreadable file aside instead of failing or crashing.
#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using namespace mosaro;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_LOGGING_RULES", "*.warning=false");
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("settings.json"));
    QFile::remove(path + QStringLiteral(".unreadable"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    SettingsStore store(path);
    for (const char* key :
        {"windowOpacity", "darkMode", "flipPivot", "windowSize", "shortcutOverrides", ""}) {
        const QString k = QString::fromLatin1(key);
        (void)store.boolValue(k);
        (void)store.integerValue(k);
        (void)store.doubleValue(k);
        (void)store.stringValue(k);
        (void)store.numberArray(k);
        (void)store.stringMap(k);
    }
    store.setDouble(QStringLiteral("windowOpacity"), 0.5);
    if (store.lastWriteError() || SettingsStore(path).doubleValue(QStringLiteral("windowOpacity")) != 0.5)
        std::abort();
    return 0;
}
