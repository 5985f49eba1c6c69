#include "shell/AppDelegate.h"
#include "board/Scene.h"
#include "board/SceneDocumentCoding.h"
#include "platform/Alert.h"
#include "platform/SettingsStore.h"
#include "platform/WindowCascade.h"
#include "shell/BoardController.h"
#include "shell/MosaroWindow.h"
#include "shell/PassthroughLabel.h"
#include "stores/ShortcutStore.h"
#include "support/FileFaults.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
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

// Files named at launch or opened from the desktop: a document that cannot be opened says so and
// the rest still come in; only Cancel on the unsaved-changes question stops them, and it is asked
// once for the whole list.
TEST_F(AppDelegateTest, LaunchFilesGoOnPastADocumentThatCannotBeOpened)
{
    QTemporaryDir dir;
    const auto path = [&dir](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    {
        QFile broken(path("broken.mosaro"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("{\"format\":");
    }
    Scene board;
    auto note = BoardItem::make(ItemKind::note);
    note->setText(QStringLiteral("good"));
    board.items.push_back(note);
    SceneDocument document = board.document();
    ASSERT_FALSE(SceneDocumentCoding::writeFile(document, path("good.mosaro")));
    document.format = QStringLiteral("other");
    ASSERT_FALSE(SceneDocumentCoding::writeFile(document, path("other.mosaro")));
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(path("a.png")));

    const QString question = QStringLiteral("Save changes to this board?");
    const QString couldNotOpen = QStringLiteral("Could not open scene");
    enum Answer { save = Alert::firstButton, dontSave, cancel, clean };
    struct Case
    {
        const char* name;
        Answer edited; // clean: a board without edits; otherwise the question's answer
        QStringList files;
        QStringList board; // "note:text" or "image:name", in stacking order
        QStringList alerts;
        bool dirtyAfter;
    };
    const Case cases[] = {
        {"broken, then good", clean, {"broken.mosaro", "good.mosaro"}, {"note:good"}, {couldNotOpen}, false},
        {"broken, then a picture", clean, {"broken.mosaro", "a.png"}, {"image:a.png"}, {couldNotOpen}, true},
        {"good, then a picture", clean, {"good.mosaro", "a.png"}, {"note:good", "image:a.png"}, {}, true},
        {"a picture before the documents", clean, {"a.png", "broken.mosaro", "good.mosaro"},
            {"note:good", "image:a.png"}, {couldNotOpen}, true},
        {"two that cannot be opened, then good", clean, {"broken.mosaro", "other.mosaro", "good.mosaro"},
            {"note:good"}, {couldNotOpen, couldNotOpen}, false},
        {"good, then broken", clean, {"good.mosaro", "broken.mosaro"}, {"note:good"}, {couldNotOpen}, false},
        {"none can be opened", clean, {"broken.mosaro", "other.mosaro", "broken.mosaro"}, {},
            {couldNotOpen, couldNotOpen}, false},
        {"edited, Cancel", cancel, {"broken.mosaro", "good.mosaro", "a.png"}, {"note:mine"}, {question},
            true},
        {"edited, Don't Save, broken then good", dontSave, {"broken.mosaro", "good.mosaro"}, {"note:good"},
            {question, couldNotOpen}, false},
        {"edited, Don't Save, broken then a picture", dontSave, {"broken.mosaro", "a.png"},
            {"note:mine", "image:a.png"}, {question, couldNotOpen}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList alerts;
        Alert::setAnswerForTesting([&](const Alert& alert) {
            alerts.append(alert.message);
            return alert.message == question ? int(c.edited) : Alert::firstButton;
        });
        AppDelegate delegate;
        BoardController* controller = delegate.newWindow();
        if (c.edited != clean) {
            auto mine = BoardItem::make(ItemKind::note);
            mine->setText(QStringLiteral("mine"));
            controller->scene()->items.push_back(mine);
            controller->document().setDirty(true);
        }
        QList<QUrl> urls;
        for (const QString& file : c.files)
            urls.append(QUrl::fromLocalFile(dir.filePath(file)));
        delegate.openURLs(urls);
        Alert::setAnswerForTesting({});

        ASSERT_EQ(delegate.controllers().size(), 1u);
        QStringList shown;
        for (const BoardItemPtr& item : controller->scene()->items)
            shown.append(item->kind() == ItemKind::note ? QStringLiteral("note:") + item->text()
                                                        : QStringLiteral("image:") + item->name());
        EXPECT_EQ(shown.join(", ").toStdString(), c.board.join(", ").toStdString());
        EXPECT_EQ(alerts.join(", ").toStdString(), c.alerts.join(", ").toStdString());
        EXPECT_EQ(controller->document().isDirty(), c.dirtyAfter);
    }
}

// A settings file that cannot be read, then a change that cannot be saved: each is told once in
// the window, on a plate of its own that the toast of the action that wrote does not replace. As
// at start-up, the shortcut defaults are brought up to date before the window opens, which moves
// the unreadable file aside, and the notice says so.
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
    ShortcutStore::migrateDefaultsIfNeeded();
    ASSERT_TRUE(QFileInfo::exists(path + QStringLiteral(".unreadable")));
    const QString unreadable = SettingsStore::setAsideNotice(path, true);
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
        EXPECT_EQ(notice->text(), unreadable + QLatin1Char('\n') + unsaved) << "each told once";
        EXPECT_EQ(notice->alphaValue(), 1);
        // Narrow or wide, the window shows every word: the lines wrap inside it.
        for (const double width : {900.0, 400.0}) {
            controller->window()->setContentSize(QSizeF(width, 600));
            controller->layoutOverlays();
            const QRectF frame = notice->frame();
            EXPECT_FALSE(frame.intersects(controller->toastLabelForTesting()->frame())) << width;
            EXPECT_TRUE(controller->window()->contentView()->bounds().contains(frame)) << width;
            EXPECT_GE(frame.height(), notice->fittingSize(frame.width()).height()) << width;
            EXPECT_GE(frame.height(), 2 * QFontMetricsF(notice->font()).height()) << "a line each";
        }
    }
    SettingsStore::shared().usePrivateStore();
}
