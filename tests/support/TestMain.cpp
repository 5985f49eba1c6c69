#include "platform/Alert.h"
#include "platform/DecodingQueue.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSize>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Every test program runs inside one QApplication so that fonts, painting and widgets work; the
// tests run headless on the offscreen platform unless a display was asked for explicitly, on a
// screen of 1920 x 1200 at 96 dpi as the check modes have (the plugin's own is 800 x 600, smaller
// than a board window), or of the size MOSARO_TEST_SCREEN gives ("1366x768").
int main(int argc, char** argv)
{
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/mosaro-tests-XXXXXX"));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        QByteArray platform = "offscreen";
        QFile screens(folder.filePath(QStringLiteral("offscreen.json")));
        if (folder.isValid() && !screens.fileName().contains(u':') && !screens.fileName().contains(u',')
            && screens.open(QIODevice::WriteOnly)) {
            QSize size(1920, 1200);
            if (const QStringList given = qEnvironmentVariable("MOSARO_TEST_SCREEN").split(u'x');
                given.size() == 2 && given[0].toInt() > 0 && given[1].toInt() > 0)
                size = QSize(given[0].toInt(), given[1].toInt());
            screens.write(
                QStringLiteral(R"({"screens": [{"name": "test", "x": 0, "y": 0, "width": %1, "height": %2,
                "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1.0}]})")
                    .arg(size.width())
                    .arg(size.height())
                    .toUtf8());
            screens.close();
            platform += ":configfile=" + QFile::encodeName(screens.fileName());
        }
        qputenv("QT_QPA_PLATFORM", platform);
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // No one is at the screen to answer an alert: one that a test neither answers nor presses
    // itself (fixtures::ShownAlerts) fails that test and is dismissed, so the program goes on
    // instead of waiting for ever.
    mosaro::Alert::setUnansweredForTesting([](const mosaro::Alert& alert) {
        ADD_FAILURE() << "an alert came up that the test does not answer: \"" << alert.message.toStdString()
                      << "\" (" << alert.informativeText.toStdString() << ")";
        return mosaro::Alert::firstButton + alert.dismissingButton();
    });
    const int status = RUN_ALL_TESTS();
    // A test may leave a decode running (a cancelled one still finishes its work); it must end
    // before the application and Qt's image readers are torn down under it.
    mosaro::DecodingQueue::shared().waitUntilIdle();
    return status;
}
