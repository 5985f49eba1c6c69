/*
 * Drives the About window and the feedback command through a real controller, with the outside
 * world replaced. The fixture takes over the opening of links and the answering of alerts: every
 * URL and alert is recorded, and two switches decide whether opening succeeds. The tests then
 * check which address was tried and that an alert with the address appears only when opening
 * failed.
 */
#include "platform/Alert.h"
#include "platform/SettingsStore.h"
#include "platform/Workspace.h"
#include "shell/AboutTitleField.h"
#include "shell/BoardController.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace mosaro;

namespace {

// Both replacement functions are global and hold this fixture's address, so they must be removed
// before the fixture goes away.
class AboutWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Done before the controller is built, so that the controller works on the private
        // settings from its construction on.
        SettingsStore::shared().usePrivateStore();
        Workspace::setOpenerForTesting([this](const QUrl& url) {
            opened.append(url);
            return url.scheme() == QLatin1String("mailto") ? mailWorks : browserWorks;
        });
        Alert::setAnswerForTesting([this](const Alert& alert) {
            alerts.push_back(alert);
            return Alert::firstButton;
        });
        controller = std::make_unique<BoardController>();
    }
    void TearDown() override
    {
        // The controller goes first, while the replacements still stand, so a link or alert raised
        // during its destruction is still caught.
        controller.reset();
        Workspace::setOpenerForTesting({});
        Alert::setAnswerForTesting({});
    }

    std::unique_ptr<BoardController> controller;
    QList<QUrl> opened;
    std::vector<Alert> alerts;
    // Setting one of these to false makes the opener report failure for its kind of link; the URL
    // is recorded all the same.
    bool mailWorks = true;
    bool browserWorks = true;
};

} // namespace

TEST_F(AboutWindowTest, BuiltOnceWithTitleLinkAndVersion)
{
    // The window is built on demand, so there is none before the first "about" command.
    EXPECT_EQ(controller->aboutWindowForTesting(), nullptr);
    controller->execute(QStringLiteral("about"));
    QWidget* about = controller->aboutWindowForTesting();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(about->windowTitle(), QStringLiteral("About Mosaro"));
    EXPECT_EQ(about->width(), BoardController::aboutContentWidth);

    QStringList texts;
    for (QLabel* label : about->findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("v") + BoardController::marketingVersion()));

    auto* title = about->findChild<AboutTitleField*>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Mosaro"));
    EXPECT_EQ(title->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(title->toolTip(), BoardController::aboutHost());
    QTest::mouseClick(title, Qt::LeftButton);
    EXPECT_EQ(opened, QList<QUrl>{BoardController::aboutURL()});
    EXPECT_EQ(BoardController::aboutURL().scheme(), QStringLiteral("https"));

    QTest::keyClick(title, Qt::Key_Escape);
    EXPECT_FALSE(about->isVisible()) << "Escape closes it";
    controller->showAboutForTesting();
    // Closing only hides the window: showing it again must give the same widget, not a second one.
    EXPECT_EQ(controller->aboutWindowForTesting(), about);
    EXPECT_TRUE(about->isVisible());
    about->close();
    EXPECT_FALSE(about->isVisible());
    EXPECT_TRUE(alerts.empty());
}

TEST_F(AboutWindowTest, FeedbackOpensTheMailLinkOrExplains)
{
    controller->sendFeedback();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(opened[0].path(), BoardController::feedbackAddress());
    // Full decoding turns percent-encoded characters back, so the subject can be compared with its
    // plain space.
    EXPECT_EQ(opened[0].query(QUrl::FullyDecoded), QStringLiteral("subject=Mosaro feedback"));
    EXPECT_TRUE(alerts.empty());

    // The first call left no alert, so the single alert counted below comes from this second,
    // failing one.
    mailWorks = false;
    controller->sendFeedback();
    ASSERT_EQ(alerts.size(), size_t(1));
    EXPECT_EQ(alerts[0].message, QStringLiteral("Send feedback to ") + BoardController::feedbackAddress());
    EXPECT_EQ(alerts[0].informativeText,
        QStringLiteral("You can send a message from your preferred email service."));
}

// Without a browser to start, the web site's address is shown instead, as feedback's is.
TEST_F(AboutWindowTest, TheLinkShowsItsAddressWhenNoBrowserOpensIt)
{
    browserWorks = false;
    controller->execute(QStringLiteral("about"));
    QTest::mouseClick(controller->aboutWindowForTesting()->findChild<AboutTitleField*>(), Qt::LeftButton);

    // The address goes to the opener first, exactly once; the alert follows from its false answer
    // and does not replace the attempt.
    EXPECT_EQ(opened, QList<QUrl>{BoardController::aboutURL()});
    ASSERT_EQ(alerts.size(), size_t(1));
    EXPECT_EQ(alerts[0].message, QStringLiteral("Visit ") + BoardController::aboutURL().toDisplayString());
    EXPECT_EQ(alerts[0].informativeText, BoardController::webAddressHint());
}
