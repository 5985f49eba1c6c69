#include "platform/Alert.h"
#include "platform/CheckMode.h"
#include "platform/Window.h"
#include "support/ShownAlerts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace mosaro;

// Server notes and file names reach alerts: markup in them must show as written, never as
// formatting or a clickable link.
TEST(Alert, ShowsItsTextsAsPlainText)
{
    ASSERT_FALSE(CheckMode::isActive());
    const fixtures::ShownAlerts shown;
    Alert alert;
    alert.message = QStringLiteral("<b>Mosaro 9 is available</b>");
    alert.informativeText = QStringLiteral("<a href='file:///etc'>notes</a>");
    alert.buttons = {QStringLiteral("View Download"), QStringLiteral("Close")};

    Qt::TextFormat messageFormat = Qt::AutoText, informativeFormat = Qt::AutoText;
    bool linksOpen = true;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        messageFormat = box->textFormat();
        if (auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
            informativeFormat = informative->textFormat();
            linksOpen = informative->openExternalLinks();
        }
        for (QAbstractButton* button : box->buttons())
            if (button->text() == QStringLiteral("Close"))
                button->click();
    });
    EXPECT_EQ(alert.run(), Alert::firstButton + 1);
    EXPECT_EQ(messageFormat, Qt::PlainText);
    EXPECT_EQ(informativeFormat, Qt::PlainText);
    EXPECT_FALSE(linksOpen);
}

// Escape answers with the dismissing button whatever the alert's buttons are; Return answers
// with its default button.
TEST(Alert, EscapeDismissesAndReturnTakesTheDefault)
{
    ASSERT_FALSE(CheckMode::isActive());
    const fixtures::ShownAlerts shown;
    struct Case
    {
        const char* name;
        QStringList buttons;
        int defaultButton;
        int dismissing;
    };
    const Case cases[] = {
        {"one OK", {}, 0, 0},
        {"download or close", {QStringLiteral("View Download"), QStringLiteral("Close")}, 0, 1},
        {"save question", {QStringLiteral("Save"), QStringLiteral("Don't Save"), QStringLiteral("Cancel")}, 0,
            2},
        {"replace question", {QStringLiteral("Replace"), QStringLiteral("Cancel")}, 1, 1},
        {"no dismissing title", {QStringLiteral("Retry"), QStringLiteral("Give Up")}, 0, 1},
    };
    for (const Case& c : cases) {
        for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
            Alert alert;
            alert.message = QString::fromLatin1(c.name);
            alert.buttons = c.buttons;
            alert.defaultButton = c.defaultButton;
            EXPECT_EQ(alert.dismissingButton(), c.dismissing) << c.name;
            bool shown = false;
            QTimer::singleShot(0, [&] {
                QWidget* box = QApplication::activeModalWidget();
                shown = box != nullptr;
                if (!box)
                    return;
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
                QApplication::sendEvent(box, &press);
                // A box that ignored the key must not hang the test.
                QTimer::singleShot(0, box, [box] {
                    if (box->isVisible())
                        box->close();
                });
            });
            const int expected = key == Qt::Key_Escape ? c.dismissing : c.defaultButton;
            EXPECT_EQ(alert.run(), Alert::firstButton + expected)
                << c.name << (key == Qt::Key_Escape ? " Escape" : " Return");
            EXPECT_TRUE(shown) << c.name;
        }
    }
}

// A modal alert that no test answers would wait for a person who is not there: it fails the test
// that met it, naming it, and is dismissed without being shown, so the test goes on and ends.
TEST(Alert, OneThatNoTestAnswersFailsTheTestAndIsDismissed)
{
    ASSERT_FALSE(CheckMode::isActive());
    // A box that comes up all the same is recorded and closed, so a fault here fails, not hangs.
    bool shown = false;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            shown = true;
            box->close();
        }
    });
    watch.start();
    QWidget window;
    window.show();
    for (QWidget* parent : {static_cast<QWidget*>(nullptr), &window}) {
        SCOPED_TRACE(parent ? "over a window" : "on its own");
        Alert alert;
        alert.message = QStringLiteral("Could not open scene");
        alert.informativeText = QStringLiteral("The file is damaged.");
        alert.buttons = {QStringLiteral("Try Again"), QStringLiteral("Cancel")};
        int answer = 0;
        EXPECT_NONFATAL_FAILURE(
            answer = alert.run(parent), "\"Could not open scene\" (The file is damaged.)");
        EXPECT_EQ(answer, Alert::firstButton + 1) << "answered as Escape would";
        EXPECT_FALSE(shown);
    }
}

// An alert run for no window in particular is held above the window in front, which may be kept on
// top of other windows: a box of its own would be stacked under it and take the keys unseen.
TEST(Alert, OneOfNoWindowIsHeldAboveTheWindowInFront)
{
    ASSERT_FALSE(CheckMode::isActive());
    const fixtures::ShownAlerts shown;
    for (const bool floating : {false, true}) {
        SCOPED_TRACE(floating ? "kept on top" : "a plain window");
        Window window(QSizeF(400, 300));
        window.setLevel(floating ? Window::Level::floating : Window::Level::normal);
        window.makeKeyAndOrderFront();
        ASSERT_NE(window.windowHandle(), nullptr);
        Alert alert;
        alert.message = QStringLiteral("Could not open scene");
        const QWindow* owner = nullptr;
        bool modalForAll = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            owner = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
            modalForAll = box->windowModality() == Qt::ApplicationModal;
            box->buttons().front()->click();
        });
        EXPECT_EQ(alert.run(), Alert::firstButton);
        EXPECT_EQ(owner, window.windowHandle());
        EXPECT_TRUE(modalForAll) << "it still stops every window";
    }
}
