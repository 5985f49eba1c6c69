#include "platform/SettingsStore.h"

#include "platform/AtomicFileWrite.h"
#include "platform/CheckMode.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtDebug>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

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
    // Another file has its own troubles to tell.
    forgetPending();
    m_toldSetAside = false;
    m_toldUnsaved = false;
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
    forgetPending();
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
    if (m_filePath.isEmpty())
        return;
    // Only a regular file is read, and opening never waits: a FIFO here would hold start-up for
    // good until something wrote to it.
    const RegularFile::Read read = RegularFile::read(m_filePath, maxFileSize);
    if (!read.bytes) {
        // No file, or no folder to hold one, is a first start; anything else that is there and
        // cannot be read is set aside.
        const bool missing = read.failure == RegularFile::Failure::cannotOpen
            && (read.systemError == ENOENT || read.systemError == ENOTDIR);
        if (!missing)
            setAside(read.reason);
        return;
    }
    readContents(*read.bytes);
}

void SettingsStore::readContents(QByteArrayView contents)
{
    if (std::optional<QJsonObject> values = parse(contents))
        m_values = std::move(*values);
    else
        setAside(QStringLiteral("not a settings object"));
}

void SettingsStore::loadContentsForTesting(QByteArrayView contents)
{
    m_values = {};
    m_unreadableFileOnDisk = false;
    readContents(contents);
}

std::optional<QJsonObject> SettingsStore::parse(QByteArrayView contents)
{
    if (contents.size() > maxFileSize)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(contents.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

QString SettingsStore::setAsideNotice(const QString& filePath, bool setAsideAlready)
{
    const QString aside = QFileInfo(filePath).fileName() + QLatin1String(setAsideSuffix);
    const QString kept = setAsideAlready
        ? QStringLiteral("The old file is kept as %1.").arg(aside)
        : QStringLiteral("The old file will be kept as %1 once a setting changes.").arg(aside);
    return QStringLiteral("Settings could not be read, so Mosaro started with its defaults. ") + kept;
}

void SettingsStore::setAside(const QString& reason)
{
    // The file is moved aside at the first write, never overwritten; the person learns now that
    // their settings are not in use.
    m_unreadableFileOnDisk = true;
    qWarning("mosaro: settings file %s cannot be read (%s); starting afresh", qPrintable(m_filePath),
        qPrintable(reason));
    if (std::exchange(m_toldSetAside, true))
        return;
    if (m_noticeHandler)
        m_noticeHandler(setAsideNotice(m_filePath, false));
    else
        m_setAsideNoticePending = true;
}

void SettingsStore::setNoticeHandler(std::function<void(const QString&)> handler)
{
    m_noticeHandler = std::move(handler);
    if (!m_noticeHandler)
        return;
    // Worded now: the first change (at start-up, say) may have moved the file aside meanwhile.
    if (std::exchange(m_setAsideNoticePending, false))
        m_noticeHandler(setAsideNotice(m_filePath, !m_unreadableFileOnDisk));
    const QStringList pending = std::exchange(m_pendingNotices, {});
    for (const QString& text : pending)
        m_noticeHandler(text);
}

void SettingsStore::forgetPending()
{
    m_setAsideNoticePending = false;
    m_pendingNotices.clear();
    m_writeHeld = false;
}

SettingsStore::Batch::Batch(SettingsStore& store)
    : m_store(store)
{
    ++m_store.m_batchDepth;
}

SettingsStore::Batch::~Batch()
{
    if (--m_store.m_batchDepth == 0 && std::exchange(m_store.m_writeHeld, false))
        m_store.write();
}

void SettingsStore::changed()
{
    if (m_batchDepth > 0)
        m_writeHeld = true;
    else
        write();
}

void SettingsStore::write()
{
    if (m_filePath.isEmpty())
        return;
    // A folder that cannot be made shows up as the write's own failure, with its reason.
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    if (m_unreadableFileOnDisk) {
        // Whatever the file held is kept beside the new one, not overwritten.
        const QByteArray path = QFile::encodeName(m_filePath);
        const QByteArray aside = QFile::encodeName(m_filePath + QLatin1String(setAsideSuffix));
        int moved = ::rename(path.constData(), aside.constData());
        if (moved != 0 && errno == ENOTDIR) {
            // A folder in the way of an older set-aside file: the newer one is kept.
            ::unlink(aside.constData());
            moved = ::rename(path.constData(), aside.constData());
        }
        if (moved != 0 && errno != ENOENT)
            return writeFailed(QString::fromLocal8Bit(std::strerror(errno)));
        m_unreadableFileOnDisk = false;
    }
    const QByteArray contents = QJsonDocument(m_values).toJson(QJsonDocument::Indented);
    if (const auto failure = AtomicFileWrite::replace(m_filePath, contents))
        return writeFailed(failure->reason);
    m_lastWriteError.reset();
}

void SettingsStore::writeFailed(const QString& reason)
{
    // The same failure again (a slider dragged over a full disk fails at every step) is not
    // printed again until a write has got through; another one is.
    if (m_lastWriteError != reason)
        qWarning("mosaro: settings not saved to %s: %s", qPrintable(m_filePath), qPrintable(reason));
    m_lastWriteError = reason;
    if (std::exchange(m_toldUnsaved, true))
        return;
    const QString text = QString::fromLatin1(unsavedNotice) + QStringLiteral(": ") + reason;
    if (m_noticeHandler)
        m_noticeHandler(text);
    else
        m_pendingNotices.append(text);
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
    changed();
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
    changed();
}

} // namespace mosaro
