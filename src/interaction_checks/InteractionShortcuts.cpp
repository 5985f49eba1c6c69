/*
 * Checks shortcuts as the store, the menus and the editor window see them, then the always-on-top
 * switch. Bindings live in a store outside the test, so a changed one is remembered beforehand and
 * put back afterwards, with a menu rebuild after the change so that the items show it. The editor
 * group leaves a second controller and a menu window override behind. The always-on-top group
 * relies on running after it, as it clears that override and closes the second window before using
 * the first controller again.
 */
#include "interaction_checks/InteractionContext.h"

#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "platform/ApplicationMenu.h"
#include "platform/Menu.h"
#include "selfcheck/RunLoop.h"
#include "selfcheck/UITestLookups.h"
#include "shell/BoardController.h"
#include "shell/MosaroWindow.h"
#include "shell/ShortcutEditorController.h"
#include "stores/GestureStore.h"
#include "stores/ShortcutStore.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <cmath>

namespace mosaro::InteractionGroups {

namespace {

constexpr int editorWaitMs = 200;
constexpr QRectF secondWindowFrame{200, 200, 900, 600};

// Without a main menu this gives an empty list, so the lookups built on it have nothing to search.
std::vector<MenuItemPtr> topLevel()
{
    const MenuPtr main = ApplicationMenu::mainMenu();
    return main ? main->items() : std::vector<MenuItemPtr>{};
}

// Reads the menu at the time of the call, so after a binding changes it has to be called once the
// menus are rebuilt.
MenuItemPtr editCopyItem()
{
    return UITestLookups::itemWithCommand(
        UITestLookups::menuItems(topLevel(), QStringLiteral("Edit")), QStringLiteral("copy"));
}

MenuItemPtr boardItem(const QString& commandID)
{
    return UITestLookups::itemWithCommand(
        UITestLookups::menuItems(topLevel(), QStringLiteral("Board")), commandID);
}

// This command sits one level deeper: the Grid entry is found by its title, then the command by
// its id in the submenu. Null comes back when Grid is missing or has no submenu.
MenuItemPtr toggleGridItem()
{
    const MenuItemPtr grid = UITestLookups::itemTitled(
        UITestLookups::menuItems(topLevel(), QStringLiteral("Board")), QStringLiteral("Grid"));
    return grid && grid->submenu()
        ? UITestLookups::itemWithCommand(grid->submenu()->items(), QStringLiteral("toggleGrid"))
        : nullptr;
}

// What a stray key could have changed on the board: every item's place and size, and the history.
struct BoardState
{
    // Compared in scene order by the defaulted equality, so items that swap places in the list
    // count as a change too, even if none has moved.
    std::vector<std::pair<QPointF, QSizeF>> items;
    size_t undoSteps = 0;
    bool operator==(const BoardState&) const = default;
};

// Copies plain values, not item pointers, so an earlier snapshot stays as it was when the items
// change.
BoardState boardState(BoardController& controller)
{
    BoardState state;
    for (const BoardItemPtr& item : controller.scene()->items)
        state.items.emplace_back(item->center(), item->size());
    // The history depth catches an edit that adds an undo step without changing an item's place or
    // size.
    state.undoSteps = controller.document().undoDepth();
    return state;
}

} // namespace

void customShortcuts(InteractionContext& context)
{
    BoardController& controller = context.controller;
    const auto copy = QStringLiteral("copy");
    const auto rebuild = [&] { controller.rebuildMenus(); };

    // The old combination is kept as an optional, so a command that had none can be given none
    // again.
    const std::optional<QString> c0 = ShortcutStore::effectiveCombo(copy);
    ShortcutStore::setCombo(QStringLiteral("cmd+shift+j"), copy);
    context.check([&] { return ShortcutStore::command(QStringLiteral("cmd+shift+j")) == copy; },
        QStringLiteral("custom shortcut is active"));
    // The store is asked before and after the rebuild: first to see the binding take effect at
    // once, then to see that rebuilding the menus does not reset it.
    rebuild();
    context.check([&] { return ShortcutStore::effectiveCombo(copy) == QStringLiteral("cmd+shift+j"); },
        QStringLiteral("shortcut survives menu rebuild"));
    ShortcutStore::setCombo(c0, copy);
    rebuild();
    context.check(
        [&] { return ShortcutStore::effectiveCombo(copy) == c0; }, QStringLiteral("shortcut reset"));

    ShortcutStore::setCombo(QStringLiteral("cmd+left"), copy);
    rebuild();
    const MenuItemPtr copyItem = editCopyItem();
    // The left arrow has no printable character, so the key is the private-use code that AppKit
    // assigns to it, 0xF702.
    context.check([&] { return copyItem && copyItem->keyEquivalent().key == QString(QChar(0xF702)); },
        QStringLiteral("Cmd+Left shows a menu key equivalent"));
    context.check([&] { return copyItem && copyItem->keyEquivalent().modifiers.testFlag(ModifierFlag::cmd); },
        QStringLiteral("Cmd+Left keeps its modifiers"));
    ShortcutStore::setCombo(c0, copy);
    rebuild();

    // An error value means that the combination is refused, and no value that it is allowed. These
    // calls just ask, so there is no binding to restore afterwards.
    context.check([&] { return ShortcutStore::validationError(QStringLiteral("cmd+q"), copy).has_value(); },
        QStringLiteral("Quit shortcut is reserved"));
    context.check(
        [&] { return ShortcutStore::validationError(QStringLiteral("cmd+shift+3"), copy).has_value(); },
        QStringLiteral("screenshot shortcut is reserved"));
    context.check(
        [&] { return !ShortcutStore::validationError(QStringLiteral("cmd+alt+p"), copy).has_value(); },
        QStringLiteral("ordinary custom shortcut is allowed"));

    // A held arrow key: one press and two repeats, then the release.
    const ItemID firstID = *context.state.firstImageID;
    // The arrow keys are meant to move this image, so it has to be the selection before the first
    // press.
    context.scene().selection = ItemIDSet{firstID};
    controller.selectionDidChange();
    const double startX = context.firstImage()->center().x();
    context.input.key(Qt::Key_Right, QString(), controller.board());
    // The final argument marks this press and the next as repeats of the held key, unlike the
    // first one.
    context.input.key(Qt::Key_Right, QString(), controller.board(), {}, true);
    context.input.key(Qt::Key_Right, QString(), controller.board(), {}, true);
    context.input.keyUp(Qt::Key_Right, QString());
    // Three key events at one unit each: an image at x 100 has to end at 103, so a repeat that was
    // ignored would show.
    context.check([&] { return std::abs(context.firstImage()->center().x() - (startX + 3)) < 0.01; },
        QStringLiteral("arrow nudges repeatedly while held"));
    // A single undo has to take back the whole hold, from 103 to 100. Were each repeat its own
    // step, the image would stop at 102.
    controller.execute(QStringLiteral("undo"));
    if (const BoardItemPtr first = context.firstImage())
        context.check([&] { return std::abs(first->center().x() - startX) < 0.01; },
            QStringLiteral("held nudge is one undo step"));
    else
        context.fail(QStringLiteral("nudge undo item"));

    const std::optional<QString> g0 = ShortcutStore::effectiveCombo(QStringLiteral("toggleGrid"));
    ShortcutStore::setCombo(QStringLiteral("cmd+shift+k"), QStringLiteral("toggleGrid"));
    rebuild();
    const MenuItemPtr gridItem = toggleGridItem();
    // The key is expected as a lower-case letter, with Shift carried by the modifiers checked
    // next.
    context.check([&] { return gridItem && gridItem->keyEquivalent().key == QStringLiteral("k"); },
        QStringLiteral("Board menu shows the changed shortcut key"));
    context.check(
        [&] {
            const ModifierFlags wanted = ModifierFlag::cmd | ModifierFlag::shift;
            // Masking ignores other flags but needs both of these: with Cmd alone the result is
            // Cmd, which differs from the wanted pair.
            return gridItem && (gridItem->keyEquivalent().modifiers & wanted) == wanted;
        },
        QStringLiteral("Board menu shows the changed shortcut modifiers"));
    ShortcutStore::setCombo(g0, QStringLiteral("toggleGrid"));
    rebuild();

    const std::optional<QString> o0 = ShortcutStore::effectiveCombo(QStringLiteral("optimize"));
    ShortcutStore::setCombo(QStringLiteral("o"), QStringLiteral("optimize"));
    rebuild();
    const MenuItemPtr optimizeItem = boardItem(QStringLiteral("optimize"));
    context.check([&] { return optimizeItem && optimizeItem->keyEquivalent().key == QStringLiteral("o"); },
        QStringLiteral("Board menu shows a bare-key shortcut"));
    context.check([&] { return optimizeItem && optimizeItem->keyEquivalent().modifiers == ModifierFlags(); },
        QStringLiteral("Board menu shows the bare key without modifiers"));

    // Bare keys never reach the menus' key equivalents: the application's key-equivalent router
    // decides that, so the key goes through it to the window rather than to the menu directly.
    const BoardState before = boardState(controller);
    QKeyEvent bareKey(QEvent::KeyPress, Qt::Key_O, Qt::NoModifier, QStringLiteral("o"));
    // Qt events start out accepted, so the flag is cleared first. Otherwise it would read as taken
    // even if nothing handled the key.
    bareKey.ignore();
    // Delivery is synchronous, so the accepted flag and the board can be read on the next lines,
    // and the event can live on the stack.
    QCoreApplication::sendEvent(controller.window(), &bareKey);
    const bool taken = bareKey.isAccepted();
    // An ignored key is not enough by itself: the menu must exist, and the board must equal its
    // earlier snapshot, so a key that acted without being accepted also fails.
    context.check([&] { return ApplicationMenu::mainMenu() && !taken && boardState(controller) == before; },
        QStringLiteral("main menu does not swallow bare-key shortcuts"));
    ShortcutStore::setCombo(o0, QStringLiteral("optimize"));
    rebuild();

    context.check(
        [] {
            return GestureStore::validationError(QStringLiteral("return"), QStringLiteral("gestureZoom"))
                .has_value();
        },
        QStringLiteral("Return cannot be bound to a drag gesture"));
    context.check(
        [] {
            return !GestureStore::validationError(QStringLiteral("f1"), QStringLiteral("gestureZoom"))
                        .has_value();
        },
        QStringLiteral("Function keys can be drag gestures"));
}

void shortcutEditor(InteractionContext& context)
{
    BoardController& controller = context.controller;
    controller.showShortcutsEditor();
    // Runs the event loop for a moment so that the editor window has time to appear before it is
    // looked up.
    RunLoop::runFor(editorWaitMs);

    if (QWidget* window = UITestLookups::shortcutEditorWindow()) {
        context.check([] { return UITestLookups::shortcutEditorWindow() != nullptr; },
            QStringLiteral("shortcut editor opens"));
        // The cast gives null for a window of another class, which is reported as a failure. The
        // window is closed in either case.
        if (auto* editor = qobject_cast<ShortcutEditorController*>(window)) {
            editor->armRecordingForTesting();
            context.check([&] { return editor->isRecordingForTesting(); },
                QStringLiteral("shortcut editor starts recording"));
            editor->clearShortcutForTesting();
            context.check([&] { return !editor->isRecordingForTesting(); },
                QStringLiteral("Clear stops shortcut recording"));
            // Clearing has just stopped the recording, so it is armed again; without this the next
            // check would pass with nothing to stop.
            editor->armRecordingForTesting();
            editor->resetShortcutsForTesting();
            context.check([&] { return !editor->isRecordingForTesting(); },
                QStringLiteral("Restore Defaults stops shortcut recording"));
        } else {
            context.fail(QStringLiteral("shortcut editor controller"));
        }
        window->close();
    } else {
        context.fail(QStringLiteral("shortcut editor opens"));
    }

    // The sequence owns the second controller: closing its window does not free it.
    context.state.secondController = std::make_unique<BoardController>();
    BoardController& second = *context.state.secondController;
    second.window()->setFrameOnScreen(secondWindowFrame, true);
    // Static, so it applies beyond this controller and lasts until the next group resets it. It
    // names the window the menus should follow, so the check does not depend on which window
    // really has focus.
    BoardController::keyWindowForMenuTesting = second.window();
    controller.rebuildMenus();
    context.check(
        [&] {
            // Looked up after the rebuild and compared by address, so a Copy item still aimed at
            // the first controller fails.
            const MenuItemPtr copyItem = editCopyItem();
            return copyItem && copyItem->target() == &second;
        },
        QStringLiteral("menu rebuild follows the active window"));
}

void alwaysOnTop(InteractionContext& context)
{
    BoardController& controller = context.controller;
    // Cleared before the rebuild below, or the menus would go on following the second window.
    BoardController::keyWindowForMenuTesting = nullptr;
    // The second controller exists only if the editor group has run. Its window is closed here,
    // while the shared state goes on owning the object.
    if (context.state.secondController)
        context.state.secondController->window()->close();
    controller.window()->makeKeyAndOrderFront();
    controller.rebuildMenus();

    // The test works from either starting state: the first toggle must differ from this value and
    // the second must return to it, which leaves the setting as it was found.
    const bool a0 = controller.isAlwaysOnTop();
    controller.toggleAlwaysOnTopPublic();
    context.check(
        [&] { return controller.isAlwaysOnTop() != a0; }, QStringLiteral("header always-on-top toggles"));
    controller.toggleAlwaysOnTopPublic();
    context.check([&] { return controller.isAlwaysOnTop() == a0; }, QStringLiteral("always-on-top restores"));
}

} // namespace mosaro::InteractionGroups
