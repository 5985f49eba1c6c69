/*
 * Compares the default shortcuts and gesture keys with fixed expectations, first in the stores and
 * then in the menus that display them. The command ids come from the shortcut editor an earlier
 * group left in the shared state; the gesture and shortcut stores are asked directly. The menus
 * are rebuilt once before their items are looked up, and the items found then serve the rest of
 * the group. At the end the window opacity is stepped down and up again, so later groups find it
 * where it was.
 */
#include "interaction_checks/InteractionContext.h"

#include "platform/ApplicationMenu.h"
#include "platform/Menu.h"
#include "selfcheck/UITestLookups.h"
#include "shell/BoardController.h"
#include "shell/MosaroWindow.h"
#include "shell/ShortcutEditorController.h"
#include "stores/Commands.h"
#include "stores/GestureStore.h"
#include "stores/ShortcutStore.h"

#include <cmath>
#include <utility>

namespace mosaro::InteractionGroups {

namespace {

using Binding = std::pair<const char*, const char*>;

// Every named id's binding must equal the expected text; an absent one is a mismatch.
template <typename Lookup> bool allEqual(std::initializer_list<Binding> expected, Lookup lookup)
{
    return std::all_of(expected.begin(), expected.end(), [&](const Binding& row) {
        const std::optional<QString> actual = lookup(QString::fromLatin1(row.first));
        return actual && *actual == QString::fromUtf8(row.second);
    });
}

// Asks for the effective combo, not for defaultCombo, so the expected rows describe what is in
// force at the moment the check runs.
bool combosEqual(std::initializer_list<Binding> expected)
{
    return allEqual(expected, [](const QString& id) { return ShortcutStore::effectiveCombo(id); });
}

// The item's modifiers are masked with the required ones before the comparison, so extra flags do
// not matter: with cmd and alt required, cmd+alt+shift passes, while cmd alone leaves just cmd and
// fails. A null item counts as not showing the key.
bool showsKey(const MenuItemPtr& item, QChar key, ModifierFlags required)
{
    return item && item->keyEquivalent().key == QString(key)
        && (item->keyEquivalent().modifiers & required) == required;
}

// Menu keys are compared as one-character strings, so keys without a printable character need a
// code: Backspace is the control character U+0008, and the two arrows sit in Unicode's private use
// area.
constexpr QChar backspace(0x0008);
constexpr QChar upArrow(0xF700);
constexpr QChar downArrow(0xF701);

} // namespace

// A failed check or a missing Show Grid item is recorded and the group carries on; nothing here
// ends the sequence.
void defaultBindings(InteractionContext& context)
{
    BoardController& controller = context.controller;
    // Without an editor in the state the list is empty, so the row checks below fail by name
    // instead of reading through a null pointer.
    const QStringList rowIDs
        = context.state.shortcutEditor ? context.state.shortcutEditor->commandIDsForTesting() : QStringList();

    context.check([&] { return rowIDs.contains(QStringLiteral("togglePlayback")); },
        QStringLiteral("shortcut editor includes Playback commands"));
    context.check([&] { return rowIDs.contains(QStringLiteral("toggleGrid")); },
        QStringLiteral("shortcut editor keeps Show Grid listed"));
    for (const char* gesture : {"gesturePan", "gestureZoom", "gestureRotate", "gesturePanContent"}) {
        const QString id = QString::fromLatin1(gesture);
        context.check(
            [&] { return rowIDs.contains(id); }, QStringLiteral("shortcut editor lists drag gesture ") + id);
    }
    context.check(
        [] {
            // Walks the store's own list instead of the four names used above, so a gesture added
            // later without a binding is caught too.
            const auto& all = GestureStore::all();
            return std::all_of(all.begin(), all.end(), [](const GestureSpec& gesture) {
                return GestureStore::effectiveBinding(gesture.id).has_value();
            });
        },
        QStringLiteral("drag gestures have default bindings"));
    context.check(
        [] {
            // These are effective bindings, so a group that rebinds a gesture has to put the old
            // key back before anything relies on this table.
            return allEqual({{"gesturePan", "space"}, {"gestureZoom", "z"}, {"gestureRotate", "r"},
                                {"gesturePanContent", "alt"}},
                [](const QString& id) { return GestureStore::effectiveBinding(id); });
        },
        QStringLiteral("drag gesture defaults are space, Z, R and Option"));
    context.check(
        [] {
            // The candidate z is the key the previous check expects for gestureZoom, so proposing
            // it for gestureRotate has to yield an error.
            return GestureStore::validationError(QStringLiteral("z"), QStringLiteral("gestureRotate"))
                .has_value();
        },
        QStringLiteral("drag gestures cannot share a binding"));
    context.check(
        [] {
            // Passes either when the command has no spec or when its spec carries no default
            // combo; the spec is tested before it is dereferenced.
            const auto spec = Commands::spec(QStringLiteral("togglePlayback"));
            return !spec || !ShortcutStore::defaultCombo(*spec);
        },
        QStringLiteral("Playback commands have no default shortcut"));

    // The rebuild has to come before the main menu is fetched, so that the items kept below belong
    // to the menus just built.
    controller.rebuildMenus();
    const MenuPtr main = ApplicationMenu::mainMenu();
    // A null main menu becomes an empty list, which lets the lookups below run and come back
    // without an item.
    const std::vector<MenuItemPtr> topLevel = main ? main->items() : std::vector<MenuItemPtr>{};

    std::vector<MenuItemPtr> playbackItems;
    for (const MenuItemPtr& item : UITestLookups::menuItems(topLevel, QStringLiteral("Playback"))) {
        // Items that carry no command id are left out of the key check.
        if (item->commandID())
            playbackItems.push_back(item);
    }
    context.check(
        [&] {
            return std::all_of(playbackItems.begin(), playbackItems.end(),
                [](const MenuItemPtr& item) { return item->keyEquivalent().isEmpty(); });
        },
        QStringLiteral("Playback menu has no key equivalents"));
    // This asks the store for the translation from command to menu key; the Edit menu check below
    // then confirms that the built item really carries it.
    context.check(
        [] {
            const auto equivalent = ShortcutStore::menuKeyEquivalent(QStringLiteral("delete"));
            return equivalent && equivalent->key == QString(backspace);
        },
        QStringLiteral("delete maps to a Backspace menu key"));

    const MenuItemPtr deleteItem = UITestLookups::itemWithCommand(
        UITestLookups::menuItems(topLevel, QStringLiteral("Edit")), QStringLiteral("delete"));
    context.check(
        [&] {
            // Modifiers are compared exactly here, unlike in showsKey: Backspace together with any
            // modifier would fail.
            return deleteItem && deleteItem->keyEquivalent().key == QString(backspace)
                && deleteItem->keyEquivalent().modifiers == ModifierFlags();
        },
        QStringLiteral("Edit Delete menu shows the ⌫ shortcut"));
    context.check(
        [] {
            // Two sources must agree that there is no shortcut, the command's spec and the
            // effective combo. The built menu item is tested separately further down.
            const auto spec = Commands::spec(QStringLiteral("toggleGrid"));
            return (!spec || !spec->key) && !ShortcutStore::effectiveCombo(QStringLiteral("toggleGrid"));
        },
        QStringLiteral("Show Grid has no registered shortcut"));

    const auto boardItems = UITestLookups::menuItems(topLevel, QStringLiteral("Board"));
    // The Board menu's direct items and those of its nested menus are joined into one list, so
    // Show Grid is found at either level.
    std::vector<MenuItemPtr> boardAndSubmenus = boardItems;
    const auto inner = UITestLookups::itemsOfAllMenus(boardItems);
    boardAndSubmenus.insert(boardAndSubmenus.end(), inner.begin(), inner.end());
    const MenuItemPtr showGrid
        = UITestLookups::itemWithCommand(boardAndSubmenus, QStringLiteral("toggleGrid"));
    if (!showGrid)
        context.fail(QStringLiteral("Board menu is missing Show Grid"));
    else
        context.check([&] { return showGrid->keyEquivalent().isEmpty(); },
            QStringLiteral("Show Grid menu shows no shortcut"));

    context.check(
        [] {
            return combosEqual({{"increaseOpacity", "cmd+alt+up"}, {"decreaseOpacity", "cmd+alt+down"}});
        },
        QStringLiteral("opacity commands have default shortcuts"));

    const auto windowItems = UITestLookups::menuItems(topLevel, QStringLiteral("Window"));
    const MenuItemPtr increase
        = UITestLookups::itemWithCommand(windowItems, QStringLiteral("increaseOpacity"));
    const MenuItemPtr decrease
        = UITestLookups::itemWithCommand(windowItems, QStringLiteral("decreaseOpacity"));
    // Shared by both opacity items, whose key equivalents must hold at least these two modifiers
    // next to the arrow.
    const ModifierFlags cmdAlt = ModifierFlag::cmd | ModifierFlag::alt;
    context.check([&] { return showsKey(increase, upArrow, cmdAlt); },
        QStringLiteral("Increase Opacity menu shows ⌘⌥↑"));
    context.check([] { return !ShortcutStore::effectiveCombo(QStringLiteral("toggleSubViewGrid")); },
        QStringLiteral("Grid has no default shortcut"));
    context.check(
        [&] {
            const MenuItemPtr grid
                = UITestLookups::itemWithCommand(windowItems, QStringLiteral("toggleSubViewGrid"));
            return grid && grid->keyEquivalent().isEmpty();
        },
        QStringLiteral("Grid menu shows no shortcut"));
    context.check(
        [] {
            return combosEqual(
                {{"flipBoard", "cmd+f"}, {"grayscaleImages", "cmd+g"}, {"lockBoard", "cmd+l"}});
        },
        QStringLiteral("Board defaults are ⌘F, ⌘G and ⌘L"));
    context.check(
        [] {
            return combosEqual({{"flipH", "f"}, {"imageRotateLeft45", "["}, {"imageRotateRight45", "]"},
                {"imageZoomIn", "="}, {"imageZoomOut", "-"}, {"resetImage", "0"}});
        },
        QStringLiteral("Image defaults are F, [, ], =, - and 0"));
    context.check([&] { return showsKey(decrease, downArrow, cmdAlt); },
        QStringLiteral("Decrease Opacity menu shows ⌘⌥↓"));

    // The window opacity steps down and back.
    const double start = controller.window()->alphaValue();
    // Lowering comes first so that the raise has room to return to the starting value even when
    // the window began fully opaque. The second check allows 0.001 because the steps are
    // floating-point arithmetic.
    controller.execute(QStringLiteral("decreaseOpacity"));
    context.check([&] { return controller.window()->alphaValue() < start; },
        QStringLiteral("Decrease Opacity lowers window opacity"));
    controller.execute(QStringLiteral("increaseOpacity"));
    context.check([&] { return std::abs(controller.window()->alphaValue() - start) < 0.001; },
        QStringLiteral("Increase Opacity raises window opacity"));
}

} // namespace mosaro::InteractionGroups
