#include "platform/Appearance.h"
#include "platform/DecodingQueue.h"
#include "platform/LibraryMessages.h"
#include "selfcheck/SelfTest.h"
#include "shell/AppDelegate.h"
#include "stores/ShortcutStore.h"

#if __has_include("selfcheck/UITest.h")
#include "selfcheck/UITest.h"
#define MOSARO_HAS_UITEST 1
#endif

#include <QApplication>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool hasArgument(int argc, char** argv, const char* argument)
{
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], argument) == 0)
            return true;
    }
    return false;
}

int runInterfaceCheck()
{
#ifdef MOSARO_HAS_UITEST
    return mosaro::UITest::run();
#else
    std::fprintf(stderr, "mosaro: the interface check is not available in this build\n");
    return 1;
#endif
}

} // namespace

int main(int argc, char** argv)
{
    // Over a file-size limit a write fails with its reason instead of killing the program, so a
    // save reports it and the board is kept.
    std::signal(SIGXFSZ, SIG_IGN);
    mosaro::LibraryMessages::silence();
    // The self check wins when both check modes are asked for; neither enters the event loop.
    if (hasArgument(argc, argv, "--selftest"))
        return mosaro::SelfTest::run();
    if (hasArgument(argc, argv, "--uitest"))
        return runInterfaceCheck();

    mosaro::ShortcutStore::migrateDefaultsIfNeeded();
    int status = 0;
    {
        QApplication application(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Mosaro"));
        QApplication::setApplicationDisplayName(QStringLiteral("Mosaro"));
        // Quitting is ours: the last board window closing runs the quit sequence, which may ask.
        QApplication::setQuitOnLastWindowClosed(false);
        mosaro::Appearance::applyDark();

        mosaro::AppDelegate delegate;
        QTimer::singleShot(
            0, &delegate, [&delegate] { delegate.applicationDidFinishLaunching(QApplication::arguments()); });
        status = application.exec();
        // Every window has been asked and closed, so every save has finished. Decodes still
        // queued are of no use now and would only slow the teardown down.
        mosaro::DecodingQueue::shared().shutDown();
    }
    if (mosaro::DecodingQueue::shared().shutDown()) {
        // A decode of a large picture can run for a second; the process ends without waiting
        // for it. Files are written with their saves and settings as they change, so nothing
        // is left for the exit handlers to finish.
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
