// The alert that reports a failed open, save or export comes up right after the file panel that
// led to it has closed, when no window is active yet: it is held above the board window whose
// operation failed and, as it stops every window, kept on top while any board window is pinned, as
// the panel was.
#include "canvas/BoardView.h"
#include "platform/Alert.h"
#include "platform/SettingsStore.h"
#include "shell/BoardController.h"
#include "shell/MosaroWindow.h"
#include "support/ShownAlerts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

using namespace mosaro;

namespace {

// What the alert was when it came up.
struct ShownBox
{
    QString message;
    QPointer<QWindow> heldAbove;
    bool keptOnTop = false;
    bool stopsEveryWindow = false;
};

// Plays the person at the screen: types `path` into the file panel and presses Return; the panel
// goes, and with it the active window, until one is given the focus again. Then records the alert
// that comes up and presses its OK. A watchdog closes whatever is left, so a fault fails instead of
// hanging.
class Person : public QObject
{
public:
    explicit Person(QString path)
        : m_path(std::move(path))
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] { step(); });
        m_timer.start();
        m_watchdog.setSingleShot(true);
        m_watchdog.setInterval(20000);
        connect(&m_watchdog, &QTimer::timeout, this, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        m_watchdog.start();
    }

    bool answeredPanel = false;
    bool panelKeptOnTop = false;
    std::optional<ShownBox> box;

private:
    void step()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* panel = qobject_cast<QFileDialog*>(modal); panel && !answeredPanel) {
            auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!name)
                return;
            answeredPanel = true;
            panelKeptOnTop = panel->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
            name->setText(m_path);
            QTest::keyClick(name, Qt::Key_Return);
        } else if (auto* alert = qobject_cast<QMessageBox*>(modal); alert && !box) {
            const QWindow* handle = alert->windowHandle();
            box = ShownBox{alert->text(), handle ? handle->transientParent() : nullptr,
                handle && handle->flags().testFlag(Qt::WindowStaysOnTopHint),
                alert->windowModality() == Qt::ApplicationModal};
            alert->buttons().front()->click();
            m_timer.stop();
        }
    }

    QString m_path;
    QTimer m_timer;
    QTimer m_watchdog;
};

class FailureAlertOwner : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SettingsStore::shared().usePrivateStore();
        ASSERT_TRUE(dir.isValid());
        Alert::setAnswerForTesting({});
    }

    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    QTemporaryDir dir;
    const fixtures::ShownAlerts shownAlerts;
};

} // namespace

TEST_F(FailureAlertOwner, IsHeldAboveItsBoardWindowAndEveryPinnedOneAfterThePanelHasClosed)
{
    // A board that cannot be opened, and a "folder" that is a file, where no board can be saved
    // whoever runs the test.
    const QString broken = write(QStringLiteral("broken.mosaro"), R"({"format":"mosaro", broken)");
    const QString notAFolder = write(QStringLiteral("file"), "x");
    enum class Pinned { none, itsWindow, another };
    struct Case
    {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString path;
        const char* message;
        Pinned pinned;
    };
    const Case cases[] = {
        {"Ctrl+O of a broken board, pinned", Qt::Key_O, Qt::ControlModifier, broken, "Could not open scene",
            Pinned::itsWindow},
        {"Ctrl+Shift+S where no file can be made, pinned", Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier,
            notAFolder + QStringLiteral("/board.mosaro"), "Save failed", Pinned::itsWindow},
        {"Ctrl+O of a broken board, another window pinned", Qt::Key_O, Qt::ControlModifier, broken,
            "Could not open scene", Pinned::another},
        {"Ctrl+O of a broken board, nothing pinned", Qt::Key_O, Qt::ControlModifier, broken,
            "Could not open scene", Pinned::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardController controller;
        BoardController other;
        // Ctrl+T pins a window; the pin is remembered for the next new window, so each is set here.
        const auto pin = [](BoardController& board, bool on) {
            board.window()->makeKeyAndOrderFront();
            if (board.isAlwaysOnTop() != on)
                QTest::keyClick(board.board(), Qt::Key_T, Qt::ControlModifier);
            ASSERT_EQ(board.window()->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint), on);
        };
        pin(other, c.pinned == Pinned::another);
        pin(controller, c.pinned == Pinned::itsWindow);

        Person person(c.path);
        QTest::keyClick(controller.board(), c.key, c.modifiers);

        EXPECT_TRUE(person.answeredPanel);
        EXPECT_EQ(person.panelKeptOnTop, c.pinned != Pinned::none) << "the panel stops every window too";
        ASSERT_TRUE(person.box);
        EXPECT_EQ(person.box->message, QLatin1String(c.message));
        EXPECT_EQ(person.box->heldAbove, controller.window()->windowHandle());
        EXPECT_EQ(person.box->keptOnTop, c.pinned != Pinned::none);
        EXPECT_TRUE(person.box->stopsEveryWindow);
    }
}
