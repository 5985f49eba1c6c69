#include "platform/SettingsStore.h"

#include "platform/CheckMode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtDebug>

#include <cmath>

namespace mosaro {

SettingsStore::SettingsStore(const QString& filePath)
    : m_filePath(filePath)
{
    load();
}

SettingsStore::~SettingsStore() = default;

SettingsStore& SettingsStore::shared()
{
    // The check modes never read or write the user's settings, whatever touched the store first.
    static SettingsStore store(CheckMode::isActive() ? QString() : userFilePath());
    if (CheckMode::isActive() && !store.isPrivate())
        store.usePrivateStore();
    return store;
}

QString SettingsStore::userFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/mosaro/settings.json");
}

void SettingsStore::open(const QString& filePath)
{
    m_privateFolder.reset();
    m_filePath = filePath;
    load();
    ++m_generation;
}

void SettingsStore::reload()
{
    load();
    ++m_generation;
}

void SettingsStore::usePrivateStore()
{
    // QTemporaryDir makes its folder with mode 0700.
    auto folder
        = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/mosaro-settings-XXXXXX"));
    if (!folder->isValid()) {
        // Without a folder the store still keeps the run's values apart, in memory only.
        qWarning("mosaro: no private settings folder: %s", qPrintable(folder->errorString()));
        m_filePath.clear();
        m_values = {};
        m_unreadableFileOnDisk = false;
    } else {
        m_filePath = folder->filePath(QStringLiteral("settings.json"));
        m_values = {};
        m_unreadableFileOnDisk = false;
    }
    m_privateFolder = std::move(folder);
    m_lastWriteError.reset();
    ++m_generation;
}

void SettingsStore::load()
{
    m_values = {};
    m_unreadableFileOnDisk = false;
    m_lastWriteError.reset();
    QFile file(m_filePath);
    if (m_filePath.isEmpty() || !file.exists())
        return;
    if (file.size() > maxFileSize || !file.open(QIODevice::ReadOnly)) {
        m_unreadableFileOnDisk = file.size() > maxFileSize;
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.read(maxFileSize), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        m_unreadableFileOnDisk = true;
        return;
    }
    m_values = document.object();
}

void SettingsStore::setNoticeHandler(std::function<void(const QString&)> handler)
{
    m_noticeHandler = std::move(handler);
    if (!m_noticeHandler)
        return;
    const QStringList pending = std::exchange(m_pendingNotices, {});
    for (const QString& text : pending)
        m_noticeHandler(text);
}

void SettingsStore::notice(const char* text, bool& told)
{
    if (told)
        return;
    told = true;
    if (m_noticeHandler)
        m_noticeHandler(QString::fromLatin1(text));
    else
        m_pendingNotices.append(QString::fromLatin1(text));
}

void SettingsStore::write()
{
    if (m_filePath.isEmpty())
        return;
    const QFileInfo info(m_filePath);
    if (!QDir().mkpath(info.absolutePath())) {
        m_lastWriteError = QStringLiteral("Cannot create the folder %1").arg(info.absolutePath());
        qWarning("mosaro: settings not saved: %s", qPrintable(*m_lastWriteError));
        notice(unsavedNotice, m_toldUnsaved);
        return;
    }
    if (m_unreadableFileOnDisk) {
        // Whatever the file held is kept beside the new one, not overwritten.
        const QString aside = m_filePath + QStringLiteral(".unreadable");
        QFile::remove(aside);
        QFile::rename(m_filePath, aside);
        m_unreadableFileOnDisk = false;
        notice(setAsideNotice, m_toldSetAside);
    }
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        m_lastWriteError = file.errorString();
        qWarning("mosaro: settings not saved: %s", qPrintable(*m_lastWriteError));
        notice(unsavedNotice, m_toldUnsaved);
        return;
    }
    file.write(QJsonDocument(m_values).toJson(QJsonDocument::Indented));
    if (!file.commit()) {
        m_lastWriteError = file.errorString();
        qWarning("mosaro: settings not saved: %s", qPrintable(*m_lastWriteError));
        notice(unsavedNotice, m_toldUnsaved);
        return;
    }
    m_lastWriteError.reset();
}

std::optional<bool> SettingsStore::boolValue(const QString& key) const
{
    const QJsonValue stored = m_values.value(key);
    if (!stored.isBool())
        return std::nullopt;
    return stored.toBool();
}

std::optional<long long> SettingsStore::integerValue(const QString& key) const
{
    const QJsonValue stored = m_values.value(key);
    if (!stored.isDouble())
        return std::nullopt;
    const double number = stored.toDouble();
    // Beyond 2^53 a double no longer holds every integer, so the value is not a trustworthy one.
    constexpr double limit = 9007199254740992.0;
    if (!std::isfinite(number) || number != std::floor(number) || std::fabs(number) > limit)
        return std::nullopt;
    return static_cast<long long>(number);
}

std::optional<double> SettingsStore::doubleValue(const QString& key) const
{
    const QJsonValue stored = m_values.value(key);
    if (!stored.isDouble())
        return std::nullopt;
    return stored.toDouble();
}

std::optional<QString> SettingsStore::stringValue(const QString& key) const
{
    const QJsonValue stored = m_values.value(key);
    if (!stored.isString())
        return std::nullopt;
    return stored.toString();
}

std::optional<std::vector<double>> SettingsStore::numberArray(const QString& key) const
{
    const QJsonValue stored = m_values.value(key);
    if (!stored.isArray())
        return std::nullopt;
    std::vector<double> numbers;
    for (const QJsonValue& element : stored.toArray()) {
        if (!element.isDouble())
            return std::nullopt;
        numbers.push_back(element.toDouble());
    }
    return numbers;
}

std::optional<std::map<QString, QString>> SettingsStore::stringMap(const QString& key) const
{
    const QJsonValue stored = m_values.value(key);
    if (!stored.isObject())
        return std::nullopt;
    std::map<QString, QString> map;
    const QJsonObject object = stored.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
        map.emplace(it.key(), it.value().toString());
    }
    return map;
}

void SettingsStore::setValue(const QString& key, const QJsonValue& value)
{
    m_values.insert(key, value);
    write();
}

void SettingsStore::setNumberArray(const QString& key, const std::vector<double>& values)
{
    QJsonArray array;
    for (double number : values)
        array.append(number);
    setValue(key, array);
}

void SettingsStore::setStringMap(const QString& key, const std::map<QString, QString>& values)
{
    QJsonObject object;
    for (const auto& [name, text] : values)
        object.insert(name, text);
    setValue(key, object);
}

void SettingsStore::remove(const QString& key)
{
    m_values.remove(key);
    write();
}

} // namespace mosaro
