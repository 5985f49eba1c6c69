/*
 * Tests how a click that activates a window is kept from counting as half of a double click. The
 * filter is first tried alone with made-up press times, then through a real window, where a press
 * on a window that is not key must reach the canvas's filter. The last test covers leaving full
 * screen with Escape.
 */
#include "canvas/BoardView.h"
#include "platform/ActivationClickFilter.h"
#include "platform/ClickCounter.h"
#include "platform/SettingsStore.h"
#include "shell/BoardController.h"
#include "shell/MosaroWindow.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace mosaro;

namespace {

// A left press with a chosen click count and time, in the same unit as the double-click interval;
// a count of 2 is the second press of a double click.
PointerEvent press(int clicks, double time)
{
    PointerEvent event;
    event.type = PointerEventType::leftMouseDown;
    event.button = MouseButton::left;
    event.clickCount = clicks;
    event.timestamp = time;
    return event;
}

} // namespace

TEST(ActivationClickFilter, SwallowsOneDoubleClickFormedWithTheActivatingClick)
{
    const double limit = ClickCounter::doubleClickInterval() + ActivationClickFilter::extraInterval;
    struct Case
    {
        const char* name;
        bool remembered;
        int clicks;
        double after;
        bool consumed;
    };
    // The remembered click is at time 100, so each press comes at 100 plus its offset. The two
    // cases 0.01 on either side of the limit pin where swallowing ends.
    const Case cases[] = {
        {"double click right after activation", true, 2, 0.2, true},
        {"just inside the limit", true, 2, limit - 0.01, true},
        {"later than the limit", true, 3, limit + 0.01, false},
        {"single click", true, 1, 0.1, false},
        {"nothing remembered", false, 2, 0.1, false},
    };
    for (const auto& c : cases) {
        ActivationClickFilter filter;
        if (c.remembered)
            filter.noteActivationClick(press(1, 100));
        EXPECT_EQ(filter.consumesDoubleClick(press(c.clicks, 100 + c.after)), c.consumed) << c.name;
        if (c.clicks > 1 && c.remembered) {
            // Zero means that nothing is remembered. A multiple click clears the memory even when
            // it comes too late to be swallowed.
            EXPECT_EQ(filter.activationClickAt(), 0) << c.name << ": forgotten either way";
        }
    }
    // The next double click is honoured.
    ActivationClickFilter filter;
    filter.noteActivationClick(press(1, 100));
    EXPECT_TRUE(filter.consumesDoubleClick(press(2, 100.2)));
    // The first double click used up the remembered one, so this press goes through whether or not
    // 0.5 is within the limit.
    EXPECT_FALSE(filter.consumesDoubleClick(press(2, 100.5)));
}

TEST(MosaroWindow, RemembersPressesThatActivateIt)
{
    SettingsStore::shared().usePrivateStore();
    BoardController first;
    // Creating the second controller takes key status from the first window, which the press below
    // needs: only a window that is not key can be activated by it.
    BoardController second; // now key
    MosaroWindow* window = first.window();
    ASSERT_FALSE(window->isKeyWindow());
    // Sent to the native window handle and not to a widget, so the press passes through the window
    // on its way to the canvas.
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, QPoint(200, 200));
    // The canvas under the press took the remembered click into its filter and cleared the flag.
    EXPECT_GT(first.boardView()->activationClicks().activationClickAt(), 0)
        << "a press on a window that is not key activates it";
    EXPECT_FALSE(window->clickActivatedWindow());
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, QPoint(200, 200));

    window->makeKeyAndOrderFront();
    window->sendPress(true, true);
    EXPECT_FALSE(window->clickActivatedWindow()) << "a press on the key window";
    window->sendPress(false, false);
    EXPECT_FALSE(window->clickActivatedWindow()) << "other buttons leave the flag alone";
}

TEST(MosaroWindow, EscapeLeavesFullScreen)
{
    SettingsStore::shared().usePrivateStore();
    BoardController controller;
    MosaroWindow* window = controller.window();
    window->toggleFullScreen();
    // The window system may change the state some time after the request, so the test waits up to
    // 10 seconds. If full screen never comes, it stops here, because Escape would have nothing to
    // leave.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->styleIncludesFullScreen(); }, 10000));
    EXPECT_TRUE(controller.isFullScreenPresentation());
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->styleIncludesFullScreen(); }, 10000));
    EXPECT_FALSE(controller.isFullScreenPresentation());
}
