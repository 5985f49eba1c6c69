#include "selfcheck/CheckApplication.h"

#include "platform/AtomicFileWrite.h"

#include <QByteArray>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace mosaro::CheckApplication {

namespace {

bool wantsOffscreen()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform == "offscreen")
        return true;
    return platform.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

QByteArray screenConfiguration()
{
    const QJsonObject screen{
        {QStringLiteral("name"), QStringLiteral("check")},
        {QStringLiteral("x"), 0},
        {QStringLiteral("y"), 0},
        {QStringLiteral("width"), screenWidth},
        {QStringLiteral("height"), screenHeight},
        {QStringLiteral("logicalDpi"), screenDpi},
        {QStringLiteral("logicalBaseDpi"), screenDpi},
        {QStringLiteral("dpr"), 1.0},
    };
    const QJsonObject root{{QStringLiteral("screens"), QJsonArray{screen}}};
    return QJsonDocument(root).toJson();
}

// Writes the offscreen plugin's screen file into the given private folder; empty on failure.
QString writeScreenConfiguration(const QTemporaryDir& folder)
{
    if (!folder.isValid())
        return {};
    const QString path = folder.filePath(QStringLiteral("offscreen.json"));
    // The platform option string separates its fields with ':' and ','.
    if (path.contains(u':') || path.contains(u','))
        return {};
    return AtomicFileWrite::replace(path, screenConfiguration()) ? QString() : path;
}

} // namespace

std::unique_ptr<QApplication> create()
{
    if (QCoreApplication::instance())
        return nullptr;

    // The plugin reads its screen file while the application is constructed; the folder
    // (private to the user) can go right after.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/mosaro-check-XXXXXX"));
    if (wantsOffscreen()) {
        const QString config = writeScreenConfiguration(folder);
        QByteArray platform = "offscreen";
        if (!config.isEmpty())
            platform += ":configfile=" + QFile::encodeName(config);
        qputenv("QT_QPA_PLATFORM", platform);
    }

    // The application keeps references to these for its whole life.
    static int argc = 1;
    static char name[] = "mosaro";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QApplication>(argc, argv);
}

} // namespace mosaro::CheckApplication
