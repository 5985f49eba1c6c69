/*
 * Drives real windows through sizing, key status, closing, full screen and flag changes, then
 * checks a delayed callback and an alert answered without being shown. A recording delegate notes
 * callbacks in order of arrival, so a test can ask whether one came, which came last, or what the
 * whole sequence was. Full screen and delayed work finish in the event loop, so those tests poll
 * for the result, while key status is read straight after the call.
 */
#include "platform/Alert.h"
#include "platform/CheckMode.h"
#include "platform/DelayedWork.h"
#include "platform/Window.h"
#include "platform/WindowDelegate.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace mosaro;

namespace {

class RecordingDelegate : public WindowDelegate
{
public:
    std::vector<std::string> calls;
    // The answer to windowShouldClose; false makes performClose leave the window open.
    bool allowClose = true;
    void windowDidResize() override { calls.push_back("resize"); }
    void windowWillEnterFullScreen() override { calls.push_back("willEnter"); }
    void windowDidEnterFullScreen() override { calls.push_back("didEnter"); }
    void windowWillExitFullScreen() override { calls.push_back("willExit"); }
    void windowDidExitFullScreen() override { calls.push_back("didExit"); }
    void windowDidBecomeKey() override { calls.push_back("becomeKey"); }
    void windowDidResignKey() override { calls.push_back("resignKey"); }
    bool windowShouldClose() override
    {
        calls.push_back("shouldClose");
        return allowClose;
    }
    void windowWillClose() override { calls.push_back("willClose"); }

    // Tells only that the call came at least once since the list was last cleared, not when or how
    // often.
    bool has(const std::string& call) const
    {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
};

} // namespace

TEST(Window, ContentSizeAndMinimum)
{
    Window window(QSizeF(900, 600));
    EXPECT_EQ(window.contentSize(), QSizeF(900, 600));
    EXPECT_EQ(window.contentView()->frame(), QRectF(0, 0, 900, 600));
    RecordingDelegate delegate;
    window.setDelegate(&delegate);
    window.setMinContentSize(QSizeF(320, 240));
    window.show();
    // Asks for less than the minimum on both axes, so both must be raised.
    window.resize(200, 100);
    EXPECT_EQ(window.contentSize(), QSizeF(320, 240)) << "the minimum holds";
    EXPECT_TRUE(delegate.has("resize"));
    // The delegate is declared after the window and so is destroyed first; clearing it leaves the
    // window no dangling pointer.
    window.setDelegate(nullptr);
}

TEST(Window, FrameOnScreenPlacesTheWholeWindow)
{
    Window window(QSizeF(300, 200));
    window.show();
    window.setFrameOnScreen(QRectF(100, 100, 1100, 720), true);
    EXPECT_EQ(window.frameGeometry(), QRect(100, 100, 1100, 720));
    // Measured, since decorations differ between window systems: 2 x 13 of them would leave a
    // content of 1098 x 707, none the full 1100 x 720.
    const QSize decorations = window.frameGeometry().size() - window.size();
    EXPECT_EQ(window.contentSize(), QSizeF(1100 - decorations.width(), 720 - decorations.height()))
        << "no menu bar, so the content is the window inside its decorations";
    EXPECT_EQ(window.contentView()->frame().size(), window.contentSize());
}

TEST(Window, KeyStatusIsTrackedSynchronously)
{
    RecordingDelegate a, b;
    Window first(QSizeF(300, 200)), second(QSizeF(300, 200));
    first.setDelegate(&a);
    second.setDelegate(&b);
    first.makeKeyAndOrderFront();
    EXPECT_TRUE(first.isKeyWindow());
    EXPECT_EQ(Window::keyWindow(), &first);
    // Making the second window key must also take the status from the first before the call
    // returns; no events are processed in between.
    second.makeKeyAndOrderFront();
    EXPECT_FALSE(first.isKeyWindow());
    EXPECT_TRUE(second.isKeyWindow());
    EXPECT_TRUE(a.has("resignKey"));
    EXPECT_TRUE(b.has("becomeKey"));

    // A refused close keeps the window and its key status; an allowed one resigns it.
    b.allowClose = false;
    second.performClose();
    EXPECT_FALSE(second.isClosed());
    EXPECT_TRUE(second.isKeyWindow());
    b.allowClose = true;
    second.performClose();
    EXPECT_TRUE(second.isClosed());
    EXPECT_FALSE(second.isKeyWindow());
    // Being last, willClose shows that no other callback follows it, a lost key status included.
    EXPECT_EQ(b.calls.back(), "willClose");
    first.setDelegate(nullptr);
    second.setDelegate(nullptr);
}

TEST(Window, FullScreenComesAsWillThenDid)
{
    RecordingDelegate delegate;
    Window window(QSizeF(400, 300));
    window.setDelegate(&delegate);
    window.show();
    // Showing the window may already have recorded calls; only those of the toggle should count.
    delegate.calls.clear();
    window.toggleFullScreen();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window.styleIncludesFullScreen() && delegate.has("didEnter"); }, 10000));
    // Resizes and key changes may fall anywhere in the transition, so they are dropped before the
    // exact order is compared.
    std::vector<std::string> transitions;
    for (const auto& c : delegate.calls)
        if (c != "resize" && c != "becomeKey" && c != "resignKey")
            transitions.push_back(c);
    EXPECT_EQ(transitions, (std::vector<std::string>{"willEnter", "didEnter"}));
    delegate.calls.clear();
    window.toggleFullScreen();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !window.styleIncludesFullScreen() && delegate.has("didExit"); }, 10000));
    EXPECT_TRUE(delegate.has("willExit"));
    window.setDelegate(nullptr);
}

TEST(Window, LevelAlphaAndInputTransparencyAreOurOwnState)
{
    Window window(QSizeF(300, 200));
    window.show();
    window.setLevel(Window::Level::floating);
    window.setAlphaValue(0.35);
    window.setIgnoresMouseEvents(true);
    EXPECT_EQ(window.level(), Window::Level::floating);
    // Compared exactly: a value rounded to 8 bits on the way would come back as 89/255, about
    // 0.349.
    EXPECT_EQ(window.alphaValue(), 0.35);
    EXPECT_TRUE(window.ignoresMouseEvents());
    // The native window exists once the widget has been shown; the flag checks below dereference
    // it.
    ASSERT_TRUE(window.windowHandle());
    EXPECT_TRUE(window.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(window.windowHandle()->flags() & Qt::WindowTransparentForInput);
    EXPECT_TRUE(window.isVisible()) << "changing flags must not hide a shown window";
    window.setLevel(Window::Level::normal);
    EXPECT_FALSE(window.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
}

TEST(DelayedWork, RunsOnceAndCanBeCancelledOrReplaced)
{
    DelayedWork work;
    int runs = 0;
    // The amounts 1, 10 and 100 make the sum tell which callbacks ran: 10 means the second alone,
    // 11 would mean both.
    work.schedule(0.01, [&] { runs += 1; });
    work.schedule(0.01, [&] { runs += 10; }); // replaces the first
    EXPECT_TRUE(work.isPending());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !work.isPending(); }, 10000));
    EXPECT_EQ(runs, 10);
    EXPECT_FALSE(work.isPending());
    work.schedule(0.01, [&] { runs += 100; });
    work.cancel();
    // There is no event to poll for here, so a fixed wait gives the callback time to fire; had it
    // not been cancelled, the sum would be 110.
    QTest::qWait(40);
    EXPECT_EQ(runs, 10);
}

TEST(Alert, CheckModeAnswersTheDefaultWithoutShowing)
{
    // The mode is shared by the whole process, so it is switched off again at the end for the
    // tests that follow.
    CheckMode::setActive(true);
    Alert alert;
    alert.message = QStringLiteral("Save changes to this board?");
    alert.buttons = {QStringLiteral("Save"), QStringLiteral("Don't Save"), QStringLiteral("Cancel")};
    EXPECT_EQ(alert.run(), Alert::firstButton);
    // The index counts from zero, so 2 picks "Cancel" and run returns firstButton + 2.
    alert.defaultButton = 2;
    EXPECT_EQ(alert.run(), Alert::firstButton + 2);
    EXPECT_EQ(Alert::lastMessageForTesting(), alert.message);
    CheckMode::setActive(false);
}
