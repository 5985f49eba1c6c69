/*
 * Drives the shortcut editor window through its test hooks and checks what it records, refuses,
 * clears and resets. The fixture opens the editor from a BoardController that runs on a private
 * settings store; a test then selects a row, arms recording and feeds in key events. An accepted
 * event ends up in ShortcutStore for a command row or in GestureStore for a gesture row, and the
 * tests read it back from there, from the table cells, the status line and the main menu.
 * Selection has to come before arming, because moving to another row cancels a recording.
 */
#include "platform/KeyCodes.h"
#include "platform/KeyEventTranslation.h"
#include "platform/Menu.h"
#include "platform/MenuItem.h"
#include "platform/SettingsStore.h"
#include "shell/BoardController.h"
#include "shell/ShortcutEditorController.h"
#include "stores/GestureStore.h"
#include "stores/ShortcutStore.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace mosaro;

namespace {

// The key code is derived from the character, so the two agree. Modifiers travel only in the
// flags, which is why Shift+G is written as a lower-case g plus the shift flag.
KeyEvent key(QChar character, ModifierFlags flags = {})
{
    return KeyEvent::keyDown(QString(character), KeyEventTranslation::keyCodeForCharacter(character), flags);
}

// Depth-first search: an item's own id is tested before its submenu, so the first match in item
// order wins. A null submenu ends the recursion at the check on top and counts as not found.
MenuItemPtr findCommand(const MenuPtr& menu, const QString& id)
{
    if (!menu)
        return nullptr;
    for (const auto& item : menu->items()) {
        if (item->commandID() == id)
            return item;
        if (auto found = findCommand(item->submenu(), id))
            return found;
    }
    return nullptr;
}

class ShortcutEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Switched before the controller is built, so that the controller and its editor start out
        // on the private store.
        SettingsStore::shared().usePrivateStore();
        controller = std::make_unique<BoardController>();
        controller->showShortcutsEditor();
        editor = controller->shortcutEditorForTesting();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use
        // editor without checking it for null.
        ASSERT_NE(editor, nullptr);
    }
    // A row number is the position in the editor's id list; an unknown id gives -1.
    int rowOf(const QString& id) const { return int(editor->commandIDsForTesting().indexOf(id)); }
    // ASSERT_TRUE leaves only this helper. A test whose arming failed still runs on, with the
    // failure already noted.
    void record(const QString& id)
    {
        editor->selectRowForTesting(rowOf(id));
        editor->armRecordingForTesting();
        ASSERT_TRUE(editor->isRecordingForTesting());
    }
    QString status() const { return editor->statusTextForTesting(); }

    std::unique_ptr<BoardController> controller;
    // Borrowed from the controller in SetUp; the fixture does not delete it.
    ShortcutEditorController* editor = nullptr;
};

} // namespace

TEST_F(ShortcutEditorTest, ListsEveryCommandByCategoryThenTheGestures)
{
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Keyboard Shortcuts"));
    EXPECT_EQ(editor->selectedRow(), 0);
    const QStringList ids = editor->commandIDsForTesting();
    // The 49 rows are 45 commands, at 0 to 44, followed by four gestures, so mid(45) below must
    // give exactly the gesture ids. A new command raises both numbers.
    ASSERT_EQ(ids.size(), 49);
    EXPECT_EQ(ids.first(), QStringLiteral("settings"));
    EXPECT_EQ(ids.mid(45), (QStringList{"gesturePan", "gestureZoom", "gestureRotate", "gesturePanContent"}));
    EXPECT_EQ(editor->cellTextForTesting(0, 0), QStringLiteral("App \u2014 Settings\u2026"));
    EXPECT_EQ(editor->cellTextForTesting(rowOf("open"), 0), QStringLiteral("File \u2014 Open\u2026"));
    EXPECT_EQ(editor->cellTextForTesting(rowOf("open"), 1), QStringLiteral("Ctrl+O"));
    EXPECT_EQ(
        editor->cellTextForTesting(rowOf("gesturePan"), 0), QStringLiteral("Modifier Keys \u2014 Pan board"));
    // GestureRowsTakeKeysAndSingleModifiers relies on this default when it expects Alt to be
    // refused for another gesture.
    EXPECT_EQ(editor->cellTextForTesting(rowOf("gesturePanContent"), 1), QStringLiteral("Alt"));
    EXPECT_EQ(status(), QStringLiteral("Select an action, then set a shortcut."));
}

TEST_F(ShortcutEditorTest, RefusedCombinationsKeepRecordingUntilEscape)
{
    record(QStringLiteral("flipBoard"));
    EXPECT_EQ(editor->setButtonTitleForTesting(), QStringLiteral("Press keys\u2026"));
    EXPECT_EQ(status(), QStringLiteral("Press a key combination. Esc cancels; Clear removes the shortcut."));

    struct Case
    {
        KeyEvent event;
        QString message;
    };
    // Three sources of refusal: a reserved combination, a key held by a drag gesture and a
    // combination held by another command. The second shows that commands are checked against
    // gestures too: Shift+R clashes with Rotate.
    const Case refused[] = {
        {key('q', ModifierFlag::cmd), QStringLiteral("Reserved by the desktop or the app menu.")},
        {key('r', ModifierFlag::shift),
            QStringLiteral("Already used by the \u201CRotate\u201D drag gesture.")},
        {key('e', ModifierFlags(ModifierFlag::cmd) | ModifierFlag::alt),
            QStringLiteral("Already used by \u201CExport Images\u2026\u201D.")},
    };
    for (const Case& c : refused) {
        // Read anew for each case, so a refusal must add exactly one beep. The handler still
        // returns true, meaning that a refused key is consumed and not passed on.
        const int beeps = editor->beepCountForTesting();
        EXPECT_TRUE(editor->handleRecordedEvent(c.event));
        EXPECT_EQ(status(), c.message);
        EXPECT_EQ(editor->beepCountForTesting(), beeps + 1);
        EXPECT_TRUE(editor->isRecordingForTesting());
    }
    // Taken just before Escape, so the comparison afterwards shows that cancelling writes nothing.
    const auto before = ShortcutStore::overrides();
    EXPECT_TRUE(editor->handleRecordedEvent(KeyEvent::keyDown(QStringLiteral("\x1b"), KeyCodes::escape)));
    EXPECT_FALSE(editor->isRecordingForTesting());
    EXPECT_EQ(editor->setButtonTitleForTesting(), QStringLiteral("Set Shortcut\u2026"));
    EXPECT_EQ(ShortcutStore::overrides(), before);
    // Not recording: events pass on untouched.
    EXPECT_FALSE(editor->handleRecordedEvent(key('g', ModifierFlag::shift)));
}

TEST_F(ShortcutEditorTest, AcceptedCombinationsAreStoredShownAndReachTheMenu)
{
    record(QStringLiteral("flipBoard"));
    EXPECT_TRUE(editor->handleRecordedEvent(key('g', ModifierFlag::shift)));
    EXPECT_FALSE(editor->isRecordingForTesting());
    // The store keeps the form shift+g, while the status line and the table show Shift+G. The note
    // about focus appears for this Shift-only combination but not for Ctrl+Shift+F below.
    EXPECT_EQ(ShortcutStore::effectiveCombo(QStringLiteral("flipBoard")), QStringLiteral("shift+g"));
    EXPECT_EQ(status(), QStringLiteral("Shortcut set to Shift+G. Works while Board or Focus has focus."));
    EXPECT_EQ(editor->cellTextForTesting(rowOf("flipBoard"), 1), QStringLiteral("Shift+G"));

    record(QStringLiteral("fitBoard"));
    // The cmd flag is displayed as Ctrl, hence the Ctrl+Shift+F expected from cmd plus shift.
    editor->handleRecordedEvent(key('f', ModifierFlags(ModifierFlag::cmd) | ModifierFlag::shift));
    EXPECT_EQ(status(), QStringLiteral("Shortcut set to Ctrl+Shift+F."));
    const auto item = findCommand(controller->mainMenuForTesting(), QStringLiteral("fitBoard"));
    ASSERT_NE(item, nullptr);
    // Lower-cased so that the check holds whether the menu keeps the letter as f or F; Shift is
    // tested as a modifier on the next line.
    EXPECT_EQ(item->keyEquivalent().key.toLower(), QStringLiteral("f"));
    EXPECT_EQ(item->keyEquivalent().modifiers, ModifierFlags(ModifierFlag::cmd) | ModifierFlag::shift);
}

TEST_F(ShortcutEditorTest, RealKeyPressesReachTheRecorderFirst)
{
    record(QStringLiteral("flipBoard"));
    // Sends a Qt key event to the window instead of calling handleRecordedEvent, so the delivery
    // to the recorder and the translation into shift+g are covered as well.
    QTest::keyClick(editor, Qt::Key_G, Qt::ShiftModifier);
    EXPECT_FALSE(editor->isRecordingForTesting());
    EXPECT_EQ(ShortcutStore::effectiveCombo(QStringLiteral("flipBoard")), QStringLiteral("shift+g"));
}

TEST_F(ShortcutEditorTest, GestureRowsTakeKeysAndSingleModifiers)
{
    record(QStringLiteral("gestureZoom"));
    EXPECT_EQ(status(),
        QStringLiteral("Press a key or modifier. Esc cancels; Return, Tab and arrows are reserved; "
                       "Clear disables the gesture."));
    EXPECT_TRUE(editor->handleRecordedEvent(KeyEvent::keyDown(QStringLiteral("\r"), KeyCodes::returnKey)));
    EXPECT_EQ(status(), QStringLiteral("Reserved for view navigation."));
    EXPECT_TRUE(editor->handleRecordedEvent(key('x', ModifierFlag::cmd)));
    EXPECT_TRUE(editor->isRecordingForTesting());
    // One beep for Return and one for the cmd combination, counted from the fixture's fresh
    // editor. Both were swallowed and left recording armed.
    EXPECT_EQ(editor->beepCountForTesting(), 2);
    // Option is taken by another gesture; Shift is free.
    EXPECT_TRUE(editor->handleRecordedEvent(KeyEvent::flagsChanged(ModifierFlag::alt, KeyCodes::option)));
    EXPECT_EQ(status(), QStringLiteral("Already used by \u201CPan image content\u201D."));
    // Alt and Shift held together are two modifiers, so the event binds nothing, returns false and
    // leaves recording armed. The next event reports Shift alone and is accepted.
    EXPECT_FALSE(editor->handleRecordedEvent(
        KeyEvent::flagsChanged(ModifierFlags(ModifierFlag::alt) | ModifierFlag::shift, KeyCodes::shift)));
    EXPECT_TRUE(editor->handleRecordedEvent(KeyEvent::flagsChanged(ModifierFlag::shift, KeyCodes::shift)));
    EXPECT_EQ(GestureStore::effectiveBinding(QStringLiteral("gestureZoom")), QStringLiteral("shift"));
    EXPECT_EQ(status(), QStringLiteral("Drag gesture set to Shift."));

    record(QStringLiteral("gestureRotate"));
    // The character lies in Unicode's private use area and has no standard printable form; the
    // binding is stored under the name f5.
    editor->handleRecordedEvent(KeyEvent::keyDown(QString(QChar(0xF708)), 96));
    EXPECT_EQ(GestureStore::effectiveBinding(QStringLiteral("gestureRotate")), QStringLiteral("f5"));

    // A command row lets modifier changes pass and binds nothing.
    record(QStringLiteral("open"));
    EXPECT_FALSE(editor->handleRecordedEvent(KeyEvent::flagsChanged(ModifierFlag::alt, KeyCodes::option)));
    EXPECT_TRUE(editor->isRecordingForTesting());
}

TEST_F(ShortcutEditorTest, ClearResetAndSelectionChangesEndRecording)
{
    record(QStringLiteral("imageZoomIn"));
    editor->clearShortcutForTesting();
    EXPECT_FALSE(editor->isRecordingForTesting());
    EXPECT_EQ(status(), QStringLiteral("Shortcut cleared."));
    EXPECT_EQ(editor->cellTextForTesting(rowOf("imageZoomIn"), 1), QStringLiteral("\u2014"));
    // Cleared differs from default: the effective combo is nullopt, so the cell shows a dash and
    // the menu item has no key.
    EXPECT_EQ(ShortcutStore::effectiveCombo(QStringLiteral("imageZoomIn")), std::nullopt);
    const auto item = findCommand(controller->mainMenuForTesting(), QStringLiteral("imageZoomIn"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->keyEquivalent().isEmpty());

    record(QStringLiteral("gestureZoom"));
    // Leaves gestureZoom disabled, as imageZoomIn already is, so the reset further down has a
    // change to undo for both a command and a gesture.
    editor->clearShortcutForTesting();
    EXPECT_EQ(status(), QStringLiteral("Drag gesture disabled."));
    EXPECT_EQ(GestureStore::effectiveBinding(QStringLiteral("gestureZoom")), std::nullopt);

    record(QStringLiteral("open"));
    // Recording belongs to the selected row. Without the cancel, a key meant for open could land
    // on save.
    editor->selectRowForTesting(rowOf("save"));
    EXPECT_FALSE(editor->isRecordingForTesting());
    EXPECT_EQ(status(), QStringLiteral("Recording cancelled."));

    record(QStringLiteral("open"));
    editor->resetShortcutsForTesting();
    EXPECT_FALSE(editor->isRecordingForTesting());
    EXPECT_EQ(status(), QStringLiteral("All shortcuts and drag gestures restored to defaults."));
    EXPECT_TRUE(ShortcutStore::overrides().empty());
    EXPECT_EQ(GestureStore::effectiveBinding(QStringLiteral("gestureZoom")), QStringLiteral("z"));
    // The expected text comes from the store, so table and store are compared without naming the
    // default combination here.
    EXPECT_EQ(editor->cellTextForTesting(rowOf("imageZoomIn"), 1),
        ShortcutStore::display(ShortcutStore::effectiveCombo(QStringLiteral("imageZoomIn"))));

    // Closing the window ends recording too.
    record(QStringLiteral("open"));
    editor->close();
    EXPECT_FALSE(editor->isRecordingForTesting());
}
