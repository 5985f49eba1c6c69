// Alerts over alerts in two board windows, answered as a person would: the alerts here run their
// own event loops (no test answers), and timers play the person who presses their buttons while
// the menus that opened them are still on the stack.
#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "platform/Alert.h"
#include "platform/GlobalHotKey.h"
#include "platform/SettingsStore.h"
#include "platform/Workspace.h"
#include "shell/AppDelegate.h"
#include "shell/BoardController.h"
#include "shell/CommandMenus.h"
#include "shell/MosaroWindow.h"
#include "support/ShownAlerts.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace mosaro;

namespace {

const QString feedbackMessage = QStringLiteral("Send feedback to ") + BoardController::feedbackAddress();
const QString updateMessage = QStringLiteral("Couldn\u2019t check for updates");
const QString questionMessage = QStringLiteral("Save changes to this board?");

QMessageBox* shownAlert(const QString& message)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible() && box->text() == message)
            return box;
    return nullptr;
}

void press(QMessageBox* box, const QString& title)
{
    for (QAbstractButton* button : box->buttons())
        if (button->text() == title) {
            button->click();
            return;
        }
    ADD_FAILURE() << "no button " << title.toStdString();
}

// The bar's menu with this title; the application menu shows the application's name.
QMenu* barMenu(BoardController& controller, const QString& title)
{
    const QList<QAction*> actions = controller.window()->menuBarWidget()->actions();
    if (title == CommandMenus::applicationName)
        return actions.isEmpty() ? nullptr : actions.front()->menu();
    for (QAction* action : actions)
        if (action->menu() && action->menu()->title() == title)
            return action->menu();
    return nullptr;
}

QAction* menuAction(QMenu* menu, const QString& title)
{
    for (QAction* action : menu->actions())
        if (action->text().section('\t', 0, 0) == title)
            return action;
    return nullptr;
}

// Chooses an item the way the keyboard does in an open menu, so Qt's menu code is on the stack
// while the command runs. Returns once the command, and every alert it opened, has returned.
void choose(QMenu* menu, QAction* action)
{
    ASSERT_TRUE(menu && action);
    if (!menu->isVisible())
        menu->popup(QPoint(40, 40));
    menu->setActiveAction(action);
    QTest::keyClick(menu, Qt::Key_Return);
}

void chooseFromBar(BoardController& controller, const QString& menuTitle, const QString& itemTitle)
{
    QMenu* menu = barMenu(controller, menuTitle);
    ASSERT_TRUE(menu) << menuTitle.toStdString();
    // Opened from the bar, as a click on its title does.
    controller.window()->menuBarWidget()->setActiveAction(menu->menuAction());
    choose(menu, menuAction(menu, itemTitle));
}

// Steps a person takes while alerts are up: each waits on its own timer until its moment has
// come, so a step may open an alert in which the later steps run. A watchdog dismisses every
// alert left when a step never comes, so a broken sequence fails instead of hanging.
class Person : public QObject
{
public:
    Person()
    {
        m_watchdog.setSingleShot(true);
        m_watchdog.setInterval(20000);
        connect(&m_watchdog, &QTimer::timeout, this, [this] {
            timedOut = true;
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                    box->reject();
        });
        m_watchdog.start();
    }

    void when(std::function<bool()> ready, std::function<void()> step)
    {
        auto* timer = new QTimer(this);
        timer->setInterval(5);
        connect(timer, &QTimer::timeout, this, [this, timer, ready, step] {
            if (timedOut || !ready())
                return;
            timer->stop();
            step();
        });
        timer->start();
    }

    bool timedOut = false;

private:
    QTimer m_watchdog;
};

class NestedAlerts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SettingsStore::shared().usePrivateStore();
        // No mail program: Send Feedback tells the address in an alert. An installed version that
        // cannot be compared makes the update check fail at once, without the network.
        Workspace::setOpenerForTesting([](const QUrl&) { return false; });
        BoardController::installedVersionForTesting = QStringLiteral("unknown");
        Alert::setAnswerForTesting({});
    }

    void TearDown() override
    {
        Workspace::setOpenerForTesting({});
        BoardController::installedVersionForTesting.reset();
    }

    const fixtures::ShownAlerts shownAlerts;
};

} // namespace

// The crash this guards against: a window's menu bar was replaced whenever the window became
// key, and the old bar was deleted inside the second alert's event loop while Qt was still
// handling the choice of "Send Feedback…" in it.
TEST_F(NestedAlerts, FeedbackThenUpdateCheckInTwoWindows)
{
    BoardController first;
    BoardController second;
    first.window()->makeKeyAndOrderFront();

    QPointer<QMenuBar> bar = first.window()->menuBarWidget();
    QPointer<QMenu> help = barMenu(first, QStringLiteral("Help"));
    ASSERT_TRUE(help);
    QPointer<QAction> feedback = menuAction(help, QStringLiteral("Send Feedback…"));

    Person person;
    QStringList seen;
    person.when([] { return shownAlert(feedbackMessage) != nullptr; },
        [&] {
            seen << feedbackMessage;
            person.when([] { return shownAlert(updateMessage) != nullptr; },
                [&] {
                    seen << updateMessage;
                    // OK on the feedback alert: the window system gives the first window back its focus.
                    press(shownAlert(feedbackMessage), QStringLiteral("OK"));
                    first.window()->makeKeyAndOrderFront();
                    person.when([] { return shownAlert(feedbackMessage) == nullptr; },
                        [&] { press(shownAlert(updateMessage), QStringLiteral("Close")); });
                });
            // The second window is not blocked by the first one's alert.
            second.window()->makeKeyAndOrderFront();
            chooseFromBar(second, CommandMenus::applicationName, QStringLiteral("Check for Updates…"));
        });
    chooseFromBar(first, QStringLiteral("Help"), QStringLiteral("Send Feedback…"));

    ASSERT_FALSE(person.timedOut);
    EXPECT_EQ(seen, (QStringList{feedbackMessage, updateMessage}));
    EXPECT_FALSE(shownAlert(feedbackMessage) || shownAlert(updateMessage));
    // What Qt was handling when the alerts returned is still there.
    EXPECT_TRUE(bar && help && feedback) << "the menu that ran the command was freed under it";
    QApplication::processEvents();

    // The menus go on working, each for its own window.
    Alert::setAnswerForTesting([](const Alert&) { return Alert::firstButton; });
    Alert::clearLastMessageForTesting();
    chooseFromBar(first, QStringLiteral("Help"), QStringLiteral("Send Feedback…"));
    EXPECT_EQ(Alert::lastMessageForTesting(), feedbackMessage);
    Alert::setAnswerForTesting({});

    for (BoardController* controller : {&first, &second}) {
        auto item = BoardItem::make(ItemKind::note);
        controller->scene()->items.push_back(item);
    }
    second.window()->makeKeyAndOrderFront();
    chooseFromBar(second, QStringLiteral("Edit"), QStringLiteral("Select All"));
    EXPECT_EQ(second.scene()->selection.size(), 1u);
    EXPECT_TRUE(first.scene()->selection.empty()) << "the second window's menu acts on it alone";
}

// A window closed while another window's question is up is released once the question has
// returned: the menu item that asked (Quit, in the closed window) is still being handled.
TEST_F(NestedAlerts, WindowClosedWhileQuitAsksInAnother)
{
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching({QStringLiteral("mosaro")});
    BoardController* edited = delegate.controllers().front().get();
    edited->document().setDirty(true);
    QPointer<BoardController> quitting = delegate.newWindow();
    ASSERT_TRUE(quitting);

    QPointer<QMenu> appMenu = barMenu(*quitting, CommandMenus::applicationName);
    ASSERT_TRUE(appMenu);
    Person person;
    bool asked = false;
    person.when([] { return shownAlert(questionMessage) != nullptr; },
        [&] {
            asked = true;
            // The person closes the window they chose Quit in, then cancels the quit.
            quitting->window()->performClose();
            person.when([&] { return quitting.isNull() || quitting->window()->isClosed(); },
                [&] { press(shownAlert(questionMessage), QStringLiteral("Cancel")); });
        });
    chooseFromBar(*quitting, CommandMenus::applicationName, QStringLiteral("Quit Mosaro"));

    ASSERT_FALSE(person.timedOut);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(appMenu) << "the closed window's menu was freed while its Quit was handled";
    EXPECT_FALSE(delegate.isTerminating());
    QApplication::processEvents();
    EXPECT_TRUE(quitting.isNull()) << "the closed window is released once nothing of it runs";
    ASSERT_EQ(delegate.controllers().size(), 1u);
    EXPECT_EQ(delegate.controllers().front().get(), edited);
    EXPECT_TRUE(edited->document().isDirty());
}

// Quit chosen from the click-through status item asks about the edited board; the hot key that
// leaves click-through meanwhile takes the item away, but not its menu, which Qt is still
// handling until the question returns.
TEST_F(NestedAlerts, HotKeyLeavesClickThroughWhileTrayQuitAsks)
{
    GlobalHotKey::setBackendForTesting([](const X11HotKey&) { return true; });
    BoardController::statusTrayAvailableForTesting = true;
    {
        AppDelegate delegate;
        delegate.applicationDidFinishLaunching({QStringLiteral("mosaro")});
        BoardController* controller = delegate.controllers().front().get();
        controller->document().setDirty(true);
        controller->execute(QStringLiteral("clickThrough"));
        ASSERT_TRUE(controller->statusItemForTesting());
        QPointer<QMenu> trayMenu = controller->statusItemForTesting()->contextMenu();
        ASSERT_TRUE(trayMenu);

        Person person;
        person.when([] { return shownAlert(questionMessage) != nullptr; },
            [&] {
                controller->pressExitHotKeyForTesting();
                person.when([&] { return !controller->isClickThrough(); },
                    [&] { press(shownAlert(questionMessage), QStringLiteral("Cancel")); });
            });
        choose(trayMenu, menuAction(trayMenu, QStringLiteral("Quit Mosaro")));

        ASSERT_FALSE(person.timedOut);
        EXPECT_FALSE(controller->isClickThrough());
        EXPECT_FALSE(controller->statusItemForTesting());
        EXPECT_TRUE(trayMenu) << "the status item's menu was freed while its Quit was handled";
        EXPECT_FALSE(delegate.isTerminating());
        QApplication::processEvents();
        EXPECT_FALSE(trayMenu) << "the menu goes once nothing of it runs";
    }
    GlobalHotKey::setBackendForTesting({});
    BoardController::statusTrayAvailableForTesting.reset();
}

// While Quit asks about one window, a new window is opened and edited: it is asked as well, and
// its Cancel stops the quit.
TEST_F(NestedAlerts, WindowOpenedWhileQuitAsksIsAskedToo)
{
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching({QStringLiteral("mosaro")});
    BoardController* first = delegate.controllers().front().get();
    first->document().setDirty(true);

    Person person;
    QList<QWidget*> askedOver;
    BoardController* opened = nullptr;
    const auto questionOver = [](BoardController* controller) {
        QMessageBox* box = shownAlert(questionMessage);
        return box && controller && box->parentWidget() == controller->window() ? box : nullptr;
    };
    person.when([&] { return questionOver(first) != nullptr; },
        [&] {
            askedOver << first->window();
            opened = delegate.newWindow();
            opened->document().setDirty(true);
            person.when([&] { return questionOver(opened) != nullptr; },
                [&] {
                    askedOver << opened->window();
                    press(questionOver(opened), QStringLiteral("Cancel"));
                });
            press(questionOver(first), QStringLiteral("Don't Save"));
        });
    delegate.terminate();

    ASSERT_FALSE(person.timedOut);
    ASSERT_TRUE(opened);
    EXPECT_EQ(askedOver, (QList<QWidget*>{first->window(), opened->window()}));
    EXPECT_FALSE(delegate.isTerminating());
    EXPECT_TRUE(first->document().isDirty() && opened->document().isDirty());
}

// Ctrl+Q in a window that another window's question leaves free quits as Quit in its menu does,
// but asks nothing twice: the question that is up comes forward, and the quit waits for its
// answer (Cancel stops it; Don't Save closes the window and the quit goes on). Typed into the
// question or the window it covers, Ctrl+Q runs nothing.
TEST_F(NestedAlerts, QuitKeyInAFreeWindowWhileAnotherAsks)
{
    for (const bool dontSave : {false, true}) {
        SCOPED_TRACE(dontSave ? "Don't Save" : "Cancel");
        AppDelegate delegate;
        delegate.applicationDidFinishLaunching({QStringLiteral("mosaro")});
        QPointer<BoardController> edited = delegate.controllers().front().get();
        edited->document().setDirty(true);
        BoardController* free = delegate.newWindow();
        const auto questions = [] {
            QList<QMessageBox*> shown;
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(widget);
                    box && box->isVisible() && box->text() == questionMessage)
                    shown << box;
            return shown;
        };

        Person person;
        QPointer<QMessageBox> closing;
        qsizetype afterBlockedKeys = 0;
        qsizetype afterQuit = 0;
        bool terminatingWhileAsked = true;
        person.when([&] { return questions().size() == 1; },
            [&] {
                closing = questions().front();
                EXPECT_EQ(closing->parentWidget(), edited->window());
                QTest::keyClick(closing, Qt::Key_Q, Qt::ControlModifier);
                QTest::keyClick(edited->boardView(), Qt::Key_Q, Qt::ControlModifier);
                afterBlockedKeys = questions().size();
                free->window()->makeKeyAndOrderFront();
                QTest::keyClick(free->boardView(), Qt::Key_Q, Qt::ControlModifier);
                afterQuit = questions().size();
                terminatingWhileAsked = delegate.isTerminating();
                person.when([] { return true; },
                    [&] {
                        press(closing, dontSave ? QStringLiteral("Don't Save") : QStringLiteral("Cancel"));
                    });
            });
        edited->window()->performClose();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();

        ASSERT_FALSE(person.timedOut);
        EXPECT_EQ(afterBlockedKeys, 1)
            << "a key typed into the question or the window it covers ran something";
        EXPECT_EQ(afterQuit, 1) << "Ctrl+Q in the free window asked the question a second time";
        EXPECT_FALSE(terminatingWhileAsked) << "the quit did not wait for the answer";
        EXPECT_TRUE(questions().isEmpty());
        if (dontSave) {
            EXPECT_TRUE(delegate.isTerminating()) << "the quit did not go on after Don't Save";
        } else {
            EXPECT_FALSE(delegate.isTerminating());
            EXPECT_EQ(delegate.controllers().size(), 2u);
            ASSERT_TRUE(edited);
            EXPECT_TRUE(edited->document().isDirty());
        }
    }
}
