#include "shell/AppDelegate.h"
#include "board/Scene.h"
#include "platform/Alert.h"
#include "platform/SettingsStore.h"
#include "platform/WindowCascade.h"
#include "shell/BoardController.h"
#include "shell/MosaroWindow.h"
#include "shell/PassthroughLabel.h"
#include "support/FileFaults.h"

#include <QFile>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <gtest/gtest.h>

using namespace mosaro;

namespace {

// A controller whose unsaved-changes question answers from a script: "save" and "discard" let
// the close go on, "cancel" stops it. It records how often it was asked.
class ScriptedController : public BoardController
{
public:
    std::deque<std::string> answers;
    int asked = 0;
    bool wasKeyWhenAsked = false;

    bool confirmClose(bool keepMarkOnDiscard) override
    {
        ++asked;
        wasKeyWhenAsked = window()->isKeyWindow();
        const std::string answer = answers.empty() ? "cancel" : answers.front();
        if (!answers.empty())
            answers.pop_front();
        if (answer == "save") {
            document().setDirty(false);
            return true;
        }
        if (answer == "discard") {
            if (!keepMarkOnDiscard)
                document().setDirty(false);
            return true;
        }
        return false;
    }
};

class AppDelegateTest : public ::testing::Test
{
protected:
    void SetUp() override { SettingsStore::shared().usePrivateStore(); }

    ScriptedController* addScripted(AppDelegate& delegate, bool dirty, std::deque<std::string> answers)
    {
        auto owned = std::make_unique<ScriptedController>();
        ScriptedController* controller = owned.get();
        controller->answers = std::move(answers);
        controller->document().setDirty(dirty);
        delegate.addController(std::move(owned));
        return controller;
    }
};

} // namespace

TEST_F(AppDelegateTest, QuitAsksEachEditedWindowInTurn)
{
    AppDelegate delegate;
    auto* first = addScripted(delegate, true, {"discard"});
    auto* clean = addScripted(delegate, false, {});
    auto* second = addScripted(delegate, true, {"cancel"});

    // Cancel on the second window stops the quit; the first window answered "Don't Save" but the
    // quit did not happen, so it keeps its edited mark and will ask again.
    EXPECT_FALSE(delegate.applicationShouldTerminate());
    EXPECT_EQ(first->asked, 1);
    EXPECT_EQ(clean->asked, 0);
    EXPECT_EQ(second->asked, 1);
    EXPECT_TRUE(first->wasKeyWhenAsked && second->wasKeyWhenAsked) << "each asks from the front";
    EXPECT_TRUE(first->document().isDirty());
    EXPECT_TRUE(second->document().isDirty());

    // Cancel on the first leaves the second unasked.
    first->answers = {"cancel"};
    EXPECT_FALSE(delegate.applicationShouldTerminate());
    EXPECT_EQ(first->asked, 2);
    EXPECT_EQ(second->asked, 1);

    // Everyone lets it go: the quit happens and only then the marks are cleared.
    first->answers = {"discard"};
    second->answers = {"save"};
    EXPECT_TRUE(delegate.applicationShouldTerminate());
    EXPECT_FALSE(first->document().isDirty());
    EXPECT_FALSE(second->document().isDirty());
}

TEST_F(AppDelegateTest, QuitStoresEveryWindowSize)
{
    AppDelegate delegate;
    auto* controller = addScripted(delegate, false, {});
    controller->window()->setContentSize(QSizeF(777, 555));
    EXPECT_TRUE(delegate.applicationShouldTerminate());
    BoardController next;
    EXPECT_EQ(next.window()->contentSize(), QSizeF(777, 555)) << "the next window takes the stored size";
}

TEST_F(AppDelegateTest, ClosedWindowsAreReleasedAndTheLastOneQuits)
{
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching({QStringLiteral("mosaro"), QStringLiteral("--flag")});
    ASSERT_EQ(AppDelegate::shared(), &delegate);
    ASSERT_EQ(delegate.controllers().size(), 1u) << "arguments that begin with - are not files";
    BoardController* second = delegate.newWindow();
    EXPECT_TRUE(second->window()->isKeyWindow());

    QPointer<BoardController> watched(second);
    second->window()->performClose();
    QCoreApplication::processEvents();
    EXPECT_TRUE(watched.isNull()) << "a closed window's controller is released";
    EXPECT_EQ(delegate.controllers().size(), 1u);
    EXPECT_FALSE(delegate.isTerminating());

    // Closing the last window quits (the event loop of the test is not running, so nothing ends).
    delegate.controllers().front()->window()->performClose();
    QCoreApplication::processEvents();
    EXPECT_TRUE(delegate.controllers().empty());
    EXPECT_TRUE(delegate.isTerminating());
}

TEST_F(AppDelegateTest, ReopenWithoutVisibleWindowsOpensOne)
{
    AppDelegate delegate;
    EXPECT_TRUE(delegate.applicationShouldHandleReopen(false));
    EXPECT_EQ(delegate.controllers().size(), 1u);
    EXPECT_TRUE(delegate.applicationShouldHandleReopen(true));
    EXPECT_EQ(delegate.controllers().size(), 1u);
}

TEST_F(AppDelegateTest, OpeningFilesWithoutAWindowMakesOne)
{
    AppDelegate delegate;
    delegate.openURLs({});
    EXPECT_TRUE(delegate.controllers().empty());
    delegate.openURLs({QUrl::fromLocalFile(QStringLiteral("/tmp/none.png"))});
    EXPECT_EQ(delegate.controllers().size(), 1u);
}

TEST_F(AppDelegateTest, NewWindowsCascadeFromTheNewestOpenOne)
{
    AppDelegate delegate;
    BoardController* first = delegate.newWindow();
    const QRectF area(first->window()->screen()->availableGeometry());
    first->window()->setFrameOnScreen(QRectF(area.topLeft() + QPointF(10, 10), QSizeF(300, 200)), false);
    const QRectF firstFrame = first->window()->frameOnScreen();

    // The new window is placed by the cascade rule from the newest open window, never on it.
    BoardController* second = delegate.newWindow();
    const QRectF secondFrame = second->window()->frameOnScreen();
    EXPECT_EQ(secondFrame.topLeft(), WindowCascade::origin(firstFrame, secondFrame.size(), area));
    EXPECT_NE(secondFrame.topLeft(), firstFrame.topLeft());

    // With the newest closed, the next one steps from the window still open.
    second->window()->close();
    QCoreApplication::processEvents();
    BoardController* third = delegate.newWindow();
    const QRectF thirdFrame = third->window()->frameOnScreen();
    EXPECT_EQ(thirdFrame.topLeft(), WindowCascade::origin(firstFrame, thirdFrame.size(), area));
}

TEST_F(AppDelegateTest, FilesAfterADocumentThatFailsToOpenAreNotImported)
{
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("broken.mosaro"));
    const QString picture = dir.filePath(QStringLiteral("a.png"));
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"format\":");
    }
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture));
    QStringList alerts;
    Alert::setAnswerForTesting([&alerts](const Alert& alert) {
        alerts.append(alert.message);
        return Alert::firstButton;
    });

    AppDelegate delegate;
    delegate.openURLs({QUrl::fromLocalFile(broken), QUrl::fromLocalFile(picture)});
    Alert::setAnswerForTesting({});
    ASSERT_EQ(delegate.controllers().size(), 1u);
    EXPECT_EQ(alerts, QStringList{QStringLiteral("Could not open scene")});
    EXPECT_TRUE(delegate.controllers().back()->scene()->items.empty());
}

// A settings file that cannot be read, then a change that cannot be saved: each is told once in
// the window, on a plate of its own that the toast of the action that wrote does not replace.
TEST_F(AppDelegateTest, SettingsTroubleIsToldInTheWindowBesideTheToast)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("settings.json"));
    {
        QFile garbage(path);
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        garbage.write("{ not json");
    }
    SettingsStore::shared().open(path);
    const QString unreadable = QString::fromLatin1(SettingsStore::setAsideNotice);
    const QString unsaved = QString::fromLatin1(SettingsStore::unsavedNotice) + QStringLiteral(": ")
        + QString::fromLocal8Bit(std::strerror(ENOSPC));
    {
        AppDelegate delegate;
        delegate.applicationDidFinishLaunching({QStringLiteral("mosaro")});
        BoardController* controller = delegate.controllers().back().get();
        PassthroughLabel* notice = controller->noticeLabelForTesting();
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->text(), unreadable) << "told at start";
        EXPECT_EQ(notice->alphaValue(), 1);

        for (int i = 0; i < 2; ++i) {
            faults::FakeFullDisk disk(0);
            controller->execute(QStringLiteral("alwaysOnTop"));
        }
        EXPECT_EQ(controller->toastMessageForTesting(), QStringLiteral("Normal window"));
        EXPECT_EQ(notice->text(), unreadable + QStringLiteral("  \u00B7  ") + unsaved) << "each told once";
        EXPECT_EQ(notice->alphaValue(), 1);
        EXPECT_FALSE(notice->frame().intersects(controller->toastLabelForTesting()->frame()));
        EXPECT_GE(notice->frame().width(), notice->fittingSize().width())
            << "the whole text fits in a window this wide";
    }
    SettingsStore::shared().usePrivateStore();
}
