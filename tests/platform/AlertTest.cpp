#include "platform/Alert.h"
#include "platform/CheckMode.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

using namespace mosaro;

// Server notes and file names reach alerts: markup in them must show as written, never as
// formatting or a clickable link.
TEST(Alert, ShowsItsTextsAsPlainText)
{
    ASSERT_FALSE(CheckMode::isActive());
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
