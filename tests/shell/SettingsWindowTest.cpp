/*
 * Drives the settings window through its real widgets and checks the effect in the store, on the
 * board window and in the controls themselves. The fixture switches the process-wide store to a
 * private one, builds a board controller and opens the window with the same "settings" command the
 * tests use later, so a test body starts with default values on show. Changes then travel from a
 * widget signal to the store and on to the board window. The later tests add a disk that refuses
 * writes, a settings window without a board, and a second board controller that shares the pin
 * state.
 */
#include "canvas/BottomControls.h"
#include "canvas/HoverButton.h"
#include "platform/FileSystemCalls.h"
#include "platform/SettingsStore.h"
#include "shell/BoardController.h"
#include "shell/MosaroWindow.h"
#include "shell/SettingsWindowController.h"
#include "shell/ShortcutEditorController.h"
#include "stores/AppSettings.h"
#include "stores/ShortcutStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <QWindow>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>

using namespace mosaro;

namespace {

// Holds one controller with its settings window already open. The tests rely on the controls
// starting at their defaults: a Qt control set to the value it already has emits no change signal,
// so nothing would be stored.
class SettingsWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This comes before the controller is built, so that neither it nor its window reads or
        // writes the store that was in place before.
        SettingsStore::shared().usePrivateStore();
        controller = std::make_unique<BoardController>();
        controller->execute(QStringLiteral("settings"));
        settings = controller->settingsWindowForTesting();
        // A fatal failure in SetUp makes googletest skip the test body, so the tests can use the
        // pointer without checking it.
        ASSERT_NE(settings, nullptr);
    }
    SettingsStore& store() { return SettingsStore::shared(); }

    // Searches the whole widget tree under the board window, so the result holds every HoverButton
    // there, with or without a tooltip.
    std::vector<HoverButton*> toolbarButtons() const
    {
        auto buttons = controller->window()->findChildren<HoverButton*>();
        return {buttons.begin(), buttons.end()};
    }

    std::unique_ptr<BoardController> controller;
    // Borrowed from the controller, not owned here; it stays usable after close() because closing
    // hides the window and the next "settings" command shows the same object.
    SettingsWindowController* settings = nullptr;
};

// Whether the window system is asked to keep the window above others.
bool staysOnTop(const QWidget* window)
{
    // The native window's flags are read, not the widget's. A widget that has no native window yet
    // counts as not on top, so a false result alone does not prove that a window is open.
    return window->windowHandle() && window->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
}

} // namespace

TEST_F(SettingsWindowTest, OpensOnceShowingTheDefaults)
{
    EXPECT_TRUE(settings->isVisible());
    EXPECT_EQ(settings->windowTitle(), QStringLiteral("Settings"));
    EXPECT_DOUBLE_EQ(settings->opacityValue(), 1.0);
    EXPECT_EQ(settings->pivotPopup()->currentText(), QStringLiteral("Cursor"));
    EXPECT_EQ(settings->focusPivotPopup()->currentText(), QStringLiteral("Center"));
    EXPECT_FALSE(settings->keepAspectCheck()->isChecked());
    EXPECT_TRUE(settings->tooltipsCheck()->isChecked());
    // Opening it shows nothing was stored.
    EXPECT_FALSE(store().contains(AppSettings::windowOpacityKey));

    settings->close();
    EXPECT_FALSE(settings->isVisible());
    controller->execute(QStringLiteral("settings"));
    EXPECT_EQ(controller->settingsWindowForTesting(), settings);
    EXPECT_TRUE(settings->isVisible());
}

TEST_F(SettingsWindowTest, ChangesAreStoredAndAppliedAtOnce)
{
    // The slider counts in thousandths: 500 is stored as 0.5. Asking for 0 below ends at 0.2, the
    // lowest opacity, so the board window cannot be made invisible.
    settings->opacitySlider()->setValue(500);
    EXPECT_EQ(store().doubleValue(AppSettings::windowOpacityKey), 0.5);
    EXPECT_DOUBLE_EQ(controller->window()->alphaValue(), 0.5);
    settings->opacitySlider()->setValue(0);
    EXPECT_DOUBLE_EQ(settings->opacityValue(), 0.2);
    EXPECT_DOUBLE_EQ(controller->window()->alphaValue(), 0.2);

    // The two lists have the same order, cursor at 0 and center at 1, but opposite defaults. Each
    // is moved to the index it does not start on.
    settings->pivotPopup()->setCurrentIndex(1);
    EXPECT_EQ(store().stringValue(AppSettings::flipPivotKey), QStringLiteral("center"));
    settings->focusPivotPopup()->setCurrentIndex(0);
    EXPECT_EQ(store().stringValue(AppSettings::focusFlipPivotKey), QStringLiteral("cursor"));
    settings->keepAspectCheck()->setChecked(true);
    EXPECT_EQ(store().boolValue(AppSettings::keepAspectRatioKey), true);
    EXPECT_TRUE(AppSettings::shared().keepAspectRatio());
}

// A click stores every control's value, or every default, in one write of the file: a disk that
// refuses it fails once per click.
TEST_F(SettingsWindowTest, OneClickIsOneWrite)
{
    int writes = 0;
    FileSystemCalls::StandIns fullDisk;
    // Fails as a full disk does, with -1 and ENOSPC, and counts the attempts. A retry, or one
    // write per setting during the reset, would push the count past the one expected for each
    // click.
    fullDisk.writeAt = [&writes](int, const void*, size_t, off_t) -> ssize_t {
        ++writes;
        errno = ENOSPC;
        return -1;
    };
    FileSystemCalls::setStandInsForTesting(std::move(fullDisk));
    settings->keepAspectCheck()->setChecked(true);
    EXPECT_EQ(writes, 1);
    settings->resetButton()->click();
    EXPECT_EQ(writes, 2);
    FileSystemCalls::setStandInsForTesting({});
    EXPECT_TRUE(store().lastWriteError());
    // The reset has unchecked the box, so this is a real change and triggers a write. A second
    // store opened on the same path then shows that the value reached the file and not just
    // memory.
    settings->keepAspectCheck()->setChecked(true);
    EXPECT_EQ(SettingsStore(store().filePath()).boolValue(AppSettings::keepAspectRatioKey), true);
}

TEST_F(SettingsWindowTest, TooltipsFollowTheCheckBox)
{
    const auto buttons = toolbarButtons();
    ASSERT_FALSE(buttons.empty());
    // Not every button need have a tooltip, so one that does is picked; otherwise the empty text
    // expected below could pass without the check box having done anything.
    auto withTip = std::find_if(
        buttons.begin(), buttons.end(), [](HoverButton* b) { return b->toolTip().has_value(); });
    ASSERT_NE(withTip, buttons.end());
    EXPECT_FALSE((*withTip)->shownToolTip().isEmpty());

    settings->tooltipsCheck()->setChecked(false);
    EXPECT_EQ(store().boolValue(AppSettings::showTooltipsKey), false);
    for (HoverButton* button : buttons)
        EXPECT_TRUE(button->shownToolTip().isEmpty());
    settings->tooltipsCheck()->setChecked(true);
    EXPECT_EQ((*withTip)->shownToolTip(), *(*withTip)->toolTip());
}

TEST_F(SettingsWindowTest, ResetRestoresSettingsButLeavesShortcuts)
{
    ShortcutStore::setCombo(QStringLiteral("cmd+shift+g"), QStringLiteral("flipBoard"));
    settings->opacitySlider()->setValue(400);
    settings->pivotPopup()->setCurrentIndex(1);
    settings->tooltipsCheck()->setChecked(false);
    controller->execute(QStringLiteral("alwaysOnTop"));
    ASSERT_TRUE(controller->isAlwaysOnTop());

    settings->resetButton()->click();
    EXPECT_DOUBLE_EQ(settings->opacityValue(), 1.0);
    EXPECT_EQ(settings->pivotPopup()->currentIndex(), 0);
    EXPECT_TRUE(settings->tooltipsCheck()->isChecked());
    EXPECT_DOUBLE_EQ(controller->window()->alphaValue(), 1.0);
    EXPECT_FALSE(controller->isAlwaysOnTop());
    // Neither the export format nor the focus pivot was changed above; after the reset the store
    // must still give their defaults, 1 and "center".
    EXPECT_EQ(store().integerValue(AppSettings::exportFormatKey), 1);
    EXPECT_EQ(store().stringValue(AppSettings::focusFlipPivotKey), QStringLiteral("center"));
    EXPECT_EQ(ShortcutStore::effectiveCombo(QStringLiteral("flipBoard")), QStringLiteral("cmd+shift+g"));
}

TEST_F(SettingsWindowTest, OpensTheShortcutEditorAndOutlivesItsOwner)
{
    settings->shortcutsButton()->click();
    ASSERT_NE(controller->shortcutEditorForTesting(), nullptr);
    EXPECT_TRUE(controller->shortcutEditorForTesting()->isVisible());

    // Without its board window a change is still stored, though nothing is applied.
    SettingsWindowController orphan(nullptr);
    orphan.keepAspectCheck()->setChecked(true);
    EXPECT_EQ(store().boolValue(AppSettings::keepAspectRatioKey), true);
}

// Settings, the shortcut editor and About come up above their board window while it is pinned,
// and follow the pin when it changes under them; those of another board window come up above it
// too while it is pinned, and keep their level once no window is.
TEST_F(SettingsWindowTest, WindowsOfABoardComeUpAboveItWhilePinned)
{
    BoardController other;
    // The shortcuts case reaches the editor through the settings window's button, so this
    // controller needs its settings window created before the loop.
    other.execute(QStringLiteral("settings"));
    struct Case
    {
        const char* name;
        std::function<QWidget*(BoardController&)> open;
    };
    const Case cases[] = {
        {"Settings",
            [](BoardController& c) -> QWidget* {
                c.execute(QStringLiteral("settings"));
                return c.settingsWindowForTesting();
            }},
        {"Keyboard Shortcuts",
            [](BoardController& c) -> QWidget* {
                c.settingsWindowForTesting()->shortcutsButton()->click();
                return c.shortcutEditorForTesting();
            }},
        {"About",
            [](BoardController& c) -> QWidget* {
                c.execute(QStringLiteral("about"));
                return c.aboutWindowForTesting();
            }},
    };
    auto togglePin = [this] { controller->execute(QStringLiteral("alwaysOnTop")); };
    // Settings is open before the pin goes on.
    togglePin();
    ASSERT_TRUE(controller->isAlwaysOnTop());
    EXPECT_TRUE(staysOnTop(settings));
    togglePin();
    // Each round toggles the pin six times, so it ends unpinned as it began, and the next case can
    // start by pinning.
    for (const Case& c : cases) {
        togglePin();
        QWidget* window = c.open(*controller);
        ASSERT_NE(window, nullptr) << c.name;
        EXPECT_TRUE(window->isVisible() && staysOnTop(window)) << c.name << " opened over a pinned board";
        togglePin();
        // Visibility is checked along with the level because changing a QWidget's window flags
        // hides it until it is shown again.
        EXPECT_TRUE(window->isVisible() && !staysOnTop(window)) << c.name << " once the pin is off";
        togglePin();
        EXPECT_TRUE(window->isVisible() && staysOnTop(window)) << c.name << " once the pin is on again";
        window->close();
        togglePin();
        // The window was closed while pinned and the pin removed while it was hidden, so reopening
        // must not bring back the old level.
        EXPECT_FALSE(staysOnTop(c.open(*controller))) << c.name << " opened again without the pin";
        EXPECT_FALSE(staysOnTop(c.open(other))) << c.name << " of another board window";
        togglePin();
        // The pin belongs to the first controller, yet it must also raise windows opened from the
        // second; opening them again after the unpin must lower them.
        EXPECT_TRUE(staysOnTop(c.open(other))) << c.name << " of another board window, this one pinned";
        togglePin();
        EXPECT_FALSE(staysOnTop(c.open(other))) << c.name << " of another board window, no window pinned";
    }
    EXPECT_FALSE(controller->isAlwaysOnTop());
}
