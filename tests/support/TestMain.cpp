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
    return RUN_ALL_TESTS();
}
