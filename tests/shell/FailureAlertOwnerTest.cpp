// The alert that reports a failed open, save or export comes up right after the file panel that
// led to it has closed, when no window is active yet: it is held above the board window whose
// operation failed and, as it stops every window, kept on top while any shown board window is
// pinned, as the panel was (the Open, Save, Export Board and Export Images panels alike).
#include "board/BoardItem.h"
#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "platform/Alert.h"
#include "platform/SettingsStore.h"
#include "shell/BoardController.h"
#include "shell/MosaroWindow.h"
#include "shell/SettingsWindowController.h"
#include "support/ShownAlerts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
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
    const QString folder = dir.filePath(QStringLiteral("export"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Ctrl+T pins a window; the pin is remembered for the next new window, so each is set here.
    const auto pin = [](BoardController& board, bool on) {
        board.window()->makeKeyAndOrderFront();
        if (board.isAlwaysOnTop() != on)
            QTest::keyClick(board.board(), Qt::Key_T, Qt::ControlModifier);
        ASSERT_EQ(board.window()->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint), on);
    };
    using Windows = std::function<void(BoardController & board, BoardController & other)>;
    const Windows itsWindowPinned = [&](BoardController& board, BoardController& other) {
        pin(other, false);
        pin(board, true);
    };
    const Windows anotherPinned = [&](BoardController& board, BoardController& other) {
        pin(other, true);
        pin(board, false);
    };
    const Windows nonePinned = [&](BoardController& board, BoardController& other) {
        pin(other, false);
        pin(board, false);
    };
    struct Case
    {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString path;
        const char* message;
        Windows windows;
        bool keptOnTop;
    };
    const Case cases[] = {
        {"Ctrl+O of a broken board, pinned", Qt::Key_O, Qt::ControlModifier, broken, "Could not open scene",
            itsWindowPinned, true},
        {"Ctrl+Shift+S where no file can be made, pinned", Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier,
            notAFolder + QStringLiteral("/board.mosaro"), "Save failed", itsWindowPinned, true},
        {"Ctrl+O of a broken board, another window pinned", Qt::Key_O, Qt::ControlModifier, broken,
            "Could not open scene", anotherPinned, true},
        {"Ctrl+O of a broken board, nothing pinned", Qt::Key_O, Qt::ControlModifier, broken,
            "Could not open scene", nonePinned, false},
        {"Export Board where no file can be made, pinned", Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier,
            notAFolder + QStringLiteral("/board.jpg"), "Export failed", itsWindowPinned, true},
        {"Export Board where no file can be made, another window pinned", Qt::Key_E,
            Qt::ControlModifier | Qt::ShiftModifier, notAFolder + QStringLiteral("/board.jpg"),
            "Export failed", anotherPinned, true},
        {"Export Images of a picture that has no pixels, pinned", Qt::Key_E,
            Qt::ControlModifier | Qt::AltModifier, folder, "Export failed", itsWindowPinned, true},
        {"Export Images of a picture that has no pixels, another window pinned", Qt::Key_E,
            Qt::ControlModifier | Qt::AltModifier, folder, "Export failed", anotherPinned, true},
        // Windows kept on top that are no longer shown keep nothing else on top.
        {"Ctrl+O after Settings came up over the pinned board and closed, then the pin went off", Qt::Key_O,
            Qt::ControlModifier, broken, "Could not open scene",
            [&](BoardController& board, BoardController& other) {
                pin(other, false);
                pin(board, true);
                QTest::keyClick(board.board(), Qt::Key_Comma, Qt::ControlModifier);
                QWidget* settings = board.settingsWindowForTesting();
                ASSERT_TRUE(settings && settings->isVisible());
                settings->close();
                ASSERT_FALSE(settings->isVisible());
                pin(board, false);
            },
            false},
        {"Ctrl+O after the other, pinned window closed", Qt::Key_O, Qt::ControlModifier, broken,
            "Could not open scene",
            [&](BoardController& board, BoardController& other) {
                pin(other, true);
                other.window()->performClose();
                ASSERT_FALSE(other.window()->isVisible());
                pin(board, false);
            },
            false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardController controller;
        BoardController other;
        // Something to export: a note for the board picture, and a picture without bytes or
        // pixels, which cannot be written as a file.
        controller.scene()->items.push_back(BoardItem::make(ItemKind::note));
        auto empty = BoardItem::make(ItemKind::image);
        empty->setSize({10, 10});
        controller.scene()->items.push_back(empty);
        c.windows(controller, other);

        Person person(c.path);
        QTest::keyClick(controller.board(), c.key, c.modifiers);

        EXPECT_TRUE(person.answeredPanel);
        EXPECT_EQ(person.panelKeptOnTop, c.keptOnTop) << "the panel stops every window too";
        ASSERT_TRUE(person.box);
        EXPECT_EQ(person.box->message, QLatin1String(c.message));
        EXPECT_EQ(person.box->heldAbove, controller.window()->windowHandle());
        EXPECT_EQ(person.box->keptOnTop, c.keptOnTop);
        EXPECT_TRUE(person.box->stopsEveryWindow);
    }
}
