/*
 * Checks click-through, the mode in which the board window ignores the mouse, and the rule that it
 * may be entered only when a tray menu or a global hot key offers a way out. The fixture replaces
 * the key backend and the tray check before it builds the controller, so a test decides what the
 * desktop offers and finds the requested keys in grabs. The remaining tests cover always on top
 * and the canvas geometry while the header is hidden.
 */
#include "canvas/BoardView.h"
#include "platform/GlobalHotKey.h"
#include "platform/SettingsStore.h"
#include "shell/BoardController.h"
#include "shell/MosaroWindow.h"
#include "stores/ShortcutStore.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

using namespace mosaro;

namespace {

// The X11 state masks (X.h is kept out: its macros clash with the test framework).
constexpr std::uint32_t controlMask = 1 << 2, mod1Mask = 1 << 3, mod4Mask = 1 << 6;

// A board window whose desktop has the tray and global keys the test chooses; registered keys
// are recorded instead of grabbed.
class ClickThroughTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SettingsStore::shared().usePrivateStore();
        // The backend reads hotKeysWork at each call, not when it is installed, so useDesktop can
        // change the answer later.
        GlobalHotKey::setBackendForTesting([this](const X11HotKey& key) {
            grabs.push_back(key);
            return hotKeysWork;
        });
        BoardController::statusTrayAvailableForTesting = trayAvailable;
        controller = std::make_unique<BoardController>();
    }
    void TearDown() override
    {
        // The controller goes first, while the recording backend is still installed, so releasing
        // its hot key does not reach the real desktop. The backend and the tray override are
        // static and would carry over into the next test, the backend with a dangling this.
        controller.reset();
        GlobalHotKey::setBackendForTesting({});
        BoardController::statusTrayAvailableForTesting.reset();
    }
    // Sets the static override itself, because trayAvailable is read only once, in SetUp.
    void useDesktop(bool tray, bool hotKeys)
    {
        BoardController::statusTrayAvailableForTesting = tray;
        hotKeysWork = hotKeys;
    }
    QString toast() const { return controller->toastMessageForTesting(); }
    QStringList statusMenuTitles() const
    {
        QStringList titles;
        if (auto* item = controller->statusItemForTesting())
            for (QAction* action : item->contextMenu()->actions())
                titles.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        return titles;
    }
    // Call this only while the status item exists; an unknown title gives null.
    QAction* statusMenuAction(const QString& title) const
    {
        for (QAction* action : controller->statusItemForTesting()->contextMenu()->actions())
            if (action->text() == title)
                return action;
        return nullptr;
    }

    std::unique_ptr<BoardController> controller;
    // One entry for each registration attempt, including those the backend refuses.
    std::vector<X11HotKey> grabs;
    bool hotKeysWork = true;
    bool trayAvailable = true;
};

} // namespace

TEST_F(ClickThroughTest, EnteringHidesTheChromeAndOffersTwoWaysOut)
{
    controller->execute(QStringLiteral("clickThrough"));
    ASSERT_TRUE(controller->isClickThrough());
    EXPECT_TRUE(controller->window()->ignoresMouseEvents());
    EXPECT_FALSE(controller->bottomBarIsVisible());
    EXPECT_TRUE(controller->statusLabelIsHiddenForTesting());
    EXPECT_TRUE(controller->itemCountLabelIsHiddenForTesting());
    EXPECT_TRUE(controller->board()->suppressImageControls());
    EXPECT_FALSE(controller->pointerInsideWindowForTesting());
    EXPECT_EQ(toast(), QStringLiteral("Click-through on \u2014 Meta+Alt+I to exit"));

    ASSERT_TRUE(controller->clickThroughStatusItemIsVisibleForTesting());
    EXPECT_EQ(
        statusMenuTitles(), (QStringList{"Click-Through On", "-", "Exit Click-Through", "-", "Quit Mosaro"}));
    EXPECT_FALSE(statusMenuAction(QStringLiteral("Click-Through On"))->isEnabled());
    EXPECT_EQ(controller->statusItemForTesting()->toolTip(),
        QStringLiteral("Board is ignoring the mouse \u2014 choose Exit Click-Through to interact"));

    // alt+ctrl+i: Alt is Mod1 and the Meta (Super) key stands for ctrl.
    ASSERT_TRUE(controller->hotKeyIsRegisteredForTesting());
    ASSERT_EQ(grabs.size(), size_t(1));
    // Both modifiers travel in one mask, 8 | 64 = 72, beside the plain key character.
    EXPECT_EQ(grabs[0], (X11HotKey{'i', mod1Mask | mod4Mask}));

    // Entering again changes nothing.
    controller->enterClickThrough();
    EXPECT_EQ(grabs.size(), size_t(1));
}

TEST_F(ClickThroughTest, TheStatusItemAndTheHotKeyBothLeave)
{
    controller->execute(QStringLiteral("clickThrough"));
    statusMenuAction(QStringLiteral("Exit Click-Through"))->trigger();
    EXPECT_FALSE(controller->isClickThrough());
    EXPECT_FALSE(controller->window()->ignoresMouseEvents());
    EXPECT_FALSE(controller->clickThroughStatusItemIsVisibleForTesting());
    // Leaving by the menu must release the key too, or it would stay grabbed for the whole
    // desktop.
    EXPECT_FALSE(controller->hotKeyIsRegisteredForTesting());
    EXPECT_FALSE(controller->board()->suppressImageControls());
    EXPECT_EQ(toast(), QStringLiteral("Click-through off"));

    controller->execute(QStringLiteral("clickThrough"));
    // The pointer is outside the window when the key is pressed, yet the status label comes back,
    // so leaving does not wait for the mouse to return.
    controller->setPointerInWindowForTesting(false);
    controller->pressExitHotKeyForTesting();
    EXPECT_FALSE(controller->isClickThrough());
    EXPECT_FALSE(controller->hotKeyIsRegisteredForTesting());
    EXPECT_FALSE(controller->statusLabelIsHiddenForTesting());

    // Leaving when off does nothing and says nothing.
    controller->toast(QStringLiteral("marker"));
    // The marker replaces the exit toast shown just before; without it a second exit message would
    // look the same as the first.
    controller->exitClickThrough();
    EXPECT_EQ(toast(), QStringLiteral("marker"));
}

TEST_F(ClickThroughTest, EntryNeedsAWayOut)
{
    struct Case
    {
        const char* name;
        bool tray;
        bool hotKeys;
        std::optional<QString> binding; // none keeps the default
        bool enters;
        QString toast;
    };
    const QString unavailable
        = QStringLiteral("Click-through unavailable \u2014 no tray icon or hot key to exit");
    // A tray is enough by itself, even when the key is refused or unbound. Without one, a key must
    // be bound, accepted by the backend and usable globally: an unbound command leaves nothing to
    // grab, and shift+i is not taken as a global key.
    const Case cases[] = {
        {"tray and hot key", true, true, {}, true,
            QStringLiteral("Click-through on \u2014 Meta+Alt+I to exit")},
        {"hot key only", false, true, {}, true, QStringLiteral("Click-through on \u2014 Meta+Alt+I to exit")},
        {"tray only, key refused", true, false, {}, true,
            QStringLiteral("Click-through on \u2014 Meta+Alt+I to exit")},
        {"tray only, unbound", true, true, QString(), true,
            QStringLiteral("Click-through on \u2014 use the menu bar to exit")},
        {"neither", false, false, {}, false, unavailable},
        {"no tray, unbound", false, true, QString(), false, unavailable},
        {"no tray, context-local key", false, true, QStringLiteral("shift+i"), false, unavailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows change the stored binding, so each starts from the defaults; otherwise the unbound
        // row would leave the next one without a key.
        ShortcutStore::resetDefaults();
        if (c.binding)
            ShortcutStore::setCombo(
                c.binding->isEmpty() ? std::nullopt : c.binding, QStringLiteral("clickThrough"));
        useDesktop(c.tray, c.hotKeys);
        controller->enterClickThrough();
        EXPECT_EQ(controller->isClickThrough(), c.enters);
        EXPECT_EQ(controller->window()->ignoresMouseEvents(), c.enters);
        EXPECT_EQ(toast(), c.toast);
        // Switches the mode off so that the next row makes a real entry; after a refused entry
        // this does nothing.
        controller->exitClickThrough();
    }
}

TEST_F(ClickThroughTest, RebindingWhileOnMovesTheHotKey)
{
    controller->execute(QStringLiteral("clickThrough"));
    ShortcutStore::setCombo(QStringLiteral("cmd+alt+k"), QStringLiteral("clickThrough"));
    controller->rebuildMenus();
    EXPECT_TRUE(controller->isClickThrough());
    ASSERT_EQ(grabs.size(), size_t(2));
    // In stored combos cmd stands for Control and ctrl for Super, so cmd+alt+k asks for 4 | 8 = 12
    // where the default asked for 72.
    EXPECT_EQ(grabs[1], (X11HotKey{'k', controlMask | mod1Mask}));
}

TEST_F(ClickThroughTest, ClosingTheWindowRemovesTheWaysOut)
{
    controller->execute(QStringLiteral("clickThrough"));
    // The mode is still on here. Closing must drop the tray item and the key itself, since both
    // exist outside the window and could outlive it.
    controller->windowWillClose();
    EXPECT_FALSE(controller->clickThroughStatusItemIsVisibleForTesting());
    EXPECT_FALSE(controller->hotKeyIsRegisteredForTesting());
}

TEST_F(ClickThroughTest, AlwaysOnTopTogglesFromTheHeader)
{
    EXPECT_FALSE(controller->isAlwaysOnTop());
    controller->toggleAlwaysOnTopPublic();
    EXPECT_TRUE(controller->isAlwaysOnTop());
    EXPECT_EQ(toast(), QStringLiteral("Always on top"));
    controller->toggleAlwaysOnTopPublic();
    EXPECT_FALSE(controller->isAlwaysOnTop());
    EXPECT_EQ(toast(), QStringLiteral("Normal window"));
}

// With the header hidden the canvas reaches the window's top edge, so no empty band is left
// where the header was, and the board does not move on screen either way.
TEST_F(ClickThroughTest, TheCanvasCoversTheHiddenHeadersStripWithoutMovingTheBoard)
{
    BoardView* board = controller->board();
    const QRectF content = controller->window()->contentView()->bounds();
    // At zoom 2 board and view lengths differ, so a shift corrected in the wrong units would move
    // the mark.
    controller->scene()->camera.zoom = 2;
    const QPointF mark(30, -20);
    // Maps the point again at each call, with the camera and frame of that moment. Window
    // coordinates are used because view coordinates would miss a move of the view itself.
    auto onWindow = [&] { return board->convertToWindow(board->viewPoint(mark)); };
    const QPointF before = onWindow();
    // If the canvas already filled the window, there would be no strip to cover and the checks
    // below would prove nothing.
    ASSERT_LT(board->frame().height(), content.height());

    controller->enterClickThrough();
    ASSERT_TRUE(controller->isClickThrough());
    EXPECT_EQ(board->frame(), content);
    // The frame has grown at the top, so the mark stays put only if the camera makes up for it;
    // the tolerance allows for rounding.
    EXPECT_NEAR(onWindow().x(), before.x(), 1e-9);
    EXPECT_NEAR(onWindow().y(), before.y(), 1e-9);

    controller->exitClickThrough();
    EXPECT_LT(board->frame().height(), content.height());
    EXPECT_NEAR(onWindow().x(), before.x(), 1e-9);
    EXPECT_NEAR(onWindow().y(), before.y(), 1e-9);
    EXPECT_FALSE(controller->document().isDirty());
}
