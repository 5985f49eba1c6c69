// What a board window opens over itself (a question, the box that waits for a save) is kept on top
// while any shown board window is pinned, the window that opened it or another one, and follows
// the pins that change while it is up: under a pinned window it would hold the keys unseen.
#include "platform/Alert.h"
#include "platform/ProgressWait.h"
#include "platform/Window.h"
#include "support/ShownAlerts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

using namespace mosaro;

namespace {

bool keptOnTop(const QWidget* window)
{
    return window && window->windowHandle()
        && window->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
}

// The shown window of this kind held by `owner`, once it is up.
template <typename Kind> Kind* shownOver(const QWidget* owner)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* shown = qobject_cast<Kind*>(widget);
            shown && shown->isVisible() && shown->parentWidget() == owner)
            return shown;
    return nullptr;
}

// Runs `look` once a window of this kind is up over `owner`; a watchdog closes whatever is left,
// so a fault fails instead of hanging.
template <typename Kind> void whenUp(const QWidget* owner, std::function<void(Kind*)> look)
{
    auto* poll = new QTimer;
    poll->setInterval(5);
    auto* watchdog = new QElapsedTimer;
    watchdog->start();
    QObject::connect(poll, &QTimer::timeout, [poll, watchdog, owner, look] {
        Kind* shown = shownOver<Kind>(owner);
        if (!shown && watchdog->elapsed() < 10000)
            return;
        poll->stop();
        poll->deleteLater();
        delete watchdog;
        if (!shown) {
            ADD_FAILURE() << "nothing came up";
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
            return;
        }
        look(shown);
    });
    poll->start();
}

class ModalLevelTest : public ::testing::Test
{
protected:
    ModalLevelTest()
        : board(QSizeF(500, 400))
        , pinned(QSizeF(300, 200))
    {
        board.makeKeyAndOrderFront();
        pinned.setLevel(Window::Level::floating);
        pinned.makeKeyAndOrderFront();
    }

    const fixtures::ShownAlerts shownAlerts;
    Window board;
    Window pinned;
};

} // namespace

TEST_F(ModalLevelTest, AQuestionOverItsWindowIsAboveAnotherPinnedOneWhileItIsPinned)
{
    Alert question;
    question.message = QStringLiteral("Save changes to this board?");
    question.buttons = {QStringLiteral("Save"), QStringLiteral("Don't Save"), QStringLiteral("Cancel")};
    std::vector<bool> onTop;
    whenUp<QMessageBox>(&board, [&](QMessageBox* box) {
        onTop.push_back(keptOnTop(box));
        pinned.setLevel(Window::Level::normal);
        onTop.push_back(keptOnTop(box));
        pinned.setLevel(Window::Level::floating);
        onTop.push_back(keptOnTop(box));
        pinned.hide();
        onTop.push_back(keptOnTop(box));
        box->buttons().front()->click();
    });
    question.run(&board);
    EXPECT_EQ(onTop, (std::vector<bool>{true, false, true, false}))
        << "up over the pinned window, then the pin off, on again, and the pinned window hidden";

    // The board window pinned itself, with the other one hidden.
    board.setLevel(Window::Level::floating);
    bool boxOnTop = false;
    whenUp<QMessageBox>(&board, [&](QMessageBox* box) {
        boxOnTop = keptOnTop(box);
        box->buttons().front()->click();
    });
    question.run(&board);
    EXPECT_TRUE(boxOnTop);
}

TEST_F(ModalLevelTest, TheBoxThatWaitsForASaveIsAboveAPinnedWindow)
{
    for (const bool pin : {true, false}) {
        SCOPED_TRACE(pin ? "another window pinned" : "none pinned");
        pinned.setLevel(pin ? Window::Level::floating : Window::Level::normal);
        bool done = false;
        std::optional<bool> boxOnTop;
        whenUp<QProgressDialog>(&board, [&](QProgressDialog* box) {
            boxOnTop = keptOnTop(box);
            done = true;
        });
        ProgressWait wait;
        wait.title = QStringLiteral("Saving");
        wait.finished = [&] { return done; };
        wait.progress = [] {
            return ProgressWait::Progress{1, 3, QStringLiteral("Reading 1 of 3 pictures…")};
        };
        EXPECT_TRUE(wait.run(&board));
        ASSERT_TRUE(boxOnTop);
        EXPECT_EQ(*boxOnTop, pin);
    }
}
