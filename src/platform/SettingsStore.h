#pragma once

#include <QByteArrayView>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QTemporaryDir;

namespace mosaro {

// Keeps the application's stored settings: one JSON object of typed values in a file under the
// user's XDG config folder, read once and rewritten atomically the moment a value changes. Values
// keep their JSON type, so a reader asking for a type the stored value does not have gets none
// and falls back to its default. The check modes switch the shared store to a private temporary
// file, so they never read or write the user's settings.
class SettingsStore
{
public:
    // A store over `filePath`, read now; a missing or unreadable file reads as empty.
    explicit SettingsStore(const QString& filePath);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The process's store, over userFilePath() until switched; private whenever a check mode runs.
    static SettingsStore& shared();
    // "mosaro/settings.json" in the XDG config folder ($XDG_CONFIG_HOME or ~/.config).
    static QString userFilePath();

    // Reads and writes `filePath` from now on.
    void open(const QString& filePath);
    // Reads the current file again, as a new process would, and counts as a switch.
    void reload();
    // Reads and writes a fresh empty file in a new folder that only this user can enter and that
    // is removed at exit; the file given before is left exactly as it was.
    void usePrivateStore();
    bool isPrivate() const { return m_privateFolder != nullptr; }
    QString filePath() const { return m_filePath; }
    // Counts the switches of file, so holders of values read from the store know to read again.
    quint64 generation() const { return m_generation; }

    bool contains(const QString& key) const { return m_values.contains(key); }
    QJsonValue value(const QString& key) const { return m_values.value(key); }

    // Typed reads: none when the key is missing or holds another type.
    std::optional<bool> boolValue(const QString& key) const;
    // A number with an integral value.
    std::optional<long long> integerValue(const QString& key) const;
    std::optional<double> doubleValue(const QString& key) const;
    std::optional<QString> stringValue(const QString& key) const;
    // An array holding only numbers.
    std::optional<std::vector<double>> numberArray(const QString& key) const;
    // An object whose every value is a string.
    std::optional<std::map<QString, QString>> stringMap(const QString& key) const;

    // Holds back the file writes of the changes made while it lives and makes them one when the
    // outermost one goes: the values one click sets are written, and fail, together.
    class Batch
    {
    public:
        explicit Batch(SettingsStore& store);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        SettingsStore& m_store;
    };

    // Each write stores the value and rewrites the file at once (within a batch, when it ends).
    void setValue(const QString& key, const QJsonValue& value);
    void setBool(const QString& key, bool value) { setValue(key, value); }
    void setInteger(const QString& key, long long value) { setValue(key, QJsonValue(qint64(value))); }
    void setDouble(const QString& key, double value) { setValue(key, value); }
    void setString(const QString& key, const QString& value) { setValue(key, value); }
    void setNumberArray(const QString& key, const std::vector<double>& values);
    void setStringMap(const QString& key, const std::map<QString, QString>& values);
    void remove(const QString& key);

    // What the person is told, once per file each, when the settings file cannot be read or a
    // change could not be written (followed by ": " and the system's reason): a lost preference
    // must not pass silently. The file that cannot be read is moved aside, under its name with
    // setAsideSuffix, at the first write; the notice says where it is, or will be once a setting
    // changes.
    static QString setAsideNotice(const QString& filePath, bool setAsideAlready);
    static constexpr const char* setAsideSuffix = ".unreadable";
    static constexpr const char* unsavedNotice = "Settings could not be saved";
    // Receives those notices on the main thread; ones raised before a receiver was set are
    // handed to it at once, worded as things stand then.
    void setNoticeHandler(std::function<void(const QString&)> handler);

    // The reason the last write did not reach the disk, or none when it did.
    std::optional<QString> lastWriteError() const { return m_lastWriteError; }

    // Files larger than this are not settings files; they are set aside like unreadable ones.
    static constexpr qint64 maxFileSize = 16 * 1024 * 1024;

    // The values a settings file's contents hold, or none when they are not a settings object.
    static std::optional<QJsonObject> parse(QByteArrayView contents);
    // Takes `contents` as what the file holds, without reading or writing it (the fuzzer).
    void loadContentsForTesting(QByteArrayView contents);

private:
    void load();
    void readContents(QByteArrayView contents);
    void setAside(const QString& reason);
    void changed();
    void write();
    void writeFailed(const QString& reason);
    // Switching files: what was held back or not yet told concerns the file left.
    void forgetPending();

    QString m_filePath;
    QJsonObject m_values;
    // The file held something that is not a settings object; it is set aside before the first
    // write instead of being overwritten.
    bool m_unreadableFileOnDisk = false;
    std::unique_ptr<QTemporaryDir> m_privateFolder;
    quint64 m_generation = 0;
    std::optional<QString> m_lastWriteError;
    std::function<void(const QString&)> m_noticeHandler;
    // Raised before a receiver was set: whether the file was found unreadable, and the failures.
    bool m_setAsideNoticePending = false;
    QStringList m_pendingNotices;
    bool m_toldSetAside = false;
    bool m_toldUnsaved = false;
    int m_batchDepth = 0;
    bool m_writeHeld = false;
};

} // namespace mosaro
