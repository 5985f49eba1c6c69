/*
 * Passes fixed shortcut strings and hand-built key events to ShortcutStore and GestureStore and
 * compares the answers with expected values. Results go to the log of the given context, and a
 * failed comparison does not stop the ones after it. The checks share nothing but that log, so
 * their order does not matter to the outcome.
 */
#include "selfcheck/SelfTestGroups.h"

#include "platform/KeyCodes.h"
#include "platform/KeyEvent.h"
#include "selfcheck/SelfTestContext.h"
#include "stores/GestureStore.h"
#include "stores/ShortcutStore.h"

namespace mosaro::SelfTestGroups {

void checkKeys(SelfTestContext& context)
{
    SelfTestLog& log = context.log;

    // A missing mapping is recorded without a FAIL line of its own, but it still counts in the
    // closing total.
    if (const auto hotKey = ShortcutStore::carbonHotKey(QStringLiteral("ctrl+alt+i")))
        log.check(hotKey->modifiers != 0, QStringLiteral("click-through hotkey maps to Carbon"));
    else
        log.record(QStringLiteral("carbon hotkey mapping"));
    log.check(!ShortcutStore::carbonHotKey(QStringLiteral("i")),
        QStringLiteral("plain key is not registered globally"));

    // Built the way the platform delivers them: the keypad keys carry the same characters as
    // their main-keyboard twins, and F1 carries none.
    const KeyEvent keypadEnter = KeyEvent::keyDown(QStringLiteral("\r"), 76);
    // With empty text, the name can only come from the key code.
    const KeyEvent f1 = KeyEvent::keyDown(QString(), 122);
    const KeyEvent keypadPlus = KeyEvent::keyDown(QStringLiteral("+"), 69);
    log.check(ShortcutStore::keyName(keypadEnter) == QStringLiteral("return"),
        QStringLiteral("keypad Enter normalizes to Return"));
    log.check(
        ShortcutStore::keyName(f1) == QStringLiteral("f1"), QStringLiteral("Function keys use stable names"));
    // Shortcut strings use "+" as their separator, so the key needs a word: "cmd+plus" can be
    // split, "cmd++" could not.
    log.check(ShortcutStore::keyName(keypadPlus) == QStringLiteral("plus"),
        QStringLiteral("plus key uses a safe name"));

    log.check(ShortcutStore::display(QStringLiteral("cmd+plus")) == QStringLiteral("⌘+"),
        QStringLiteral("plus shortcut displays"));
    // AppKit gives arrow and function keys private-use characters: 0xF702 is the left arrow and
    // 0xF704 is F1. The optional is tested before it is read, so a missing mapping fails the
    // check.
    const auto left = ShortcutStore::menuKeyEquivalent(QStringLiteral("cmd+left"));
    log.check(left && left->key == QString(QChar(0xF702)), QStringLiteral("Command+Left maps to a menu key"));
    const auto function = ShortcutStore::menuKeyEquivalent(QStringLiteral("cmd+f1"));
    log.check(function && function->key == QString(QChar(0xF704)),
        QStringLiteral("Function-key shortcut maps to a menu key"));
    log.check(ShortcutStore::isContextLocal(QStringLiteral("shift+f")),
        QStringLiteral("Shift-only shortcut is context-local"));
    log.check(!ShortcutStore::isContextLocal(QStringLiteral("cmd+f")),
        QStringLiteral("Command shortcut is not context-local"));
    // The input order differs from the expected one on purpose: Control, Option, Shift, Command
    // must come out whatever order the string uses.
    log.check(ShortcutStore::display(QStringLiteral("cmd+alt+shift+ctrl+k")) == QStringLiteral("⌃⌥⇧⌘K"),
        QStringLiteral("modifiers display in macOS order"));
    // A value here is the reason for a refusal. The F1 check below names the same gesture, so only
    // the key decides between the two results.
    log.check(
        GestureStore::validationError(QStringLiteral("return"), QStringLiteral("gestureZoom")).has_value(),
        QStringLiteral("Return is reserved for view navigation gestures"));
    log.check(!GestureStore::validationError(QStringLiteral("f1"), QStringLiteral("gestureZoom")).has_value(),
        QStringLiteral("Function keys are valid gesture bindings"));
}

} // namespace mosaro::SelfTestGroups
