#include "platform/DecodingQueue.h"

#include <QApplication>
#include <gtest/gtest.h>

// Every test program runs inside one QApplication so that fonts, painting and widgets work; the
// tests run headless on the offscreen platform unless a display was asked for explicitly.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    const int status = RUN_ALL_TESTS();
    // A test may leave a decode running (a cancelled one still finishes its work); it must end
    // before the application and Qt's image readers are torn down under it.
    mosaro::DecodingQueue::shared().waitUntilIdle();
    return status;
}
