#pragma once

#include "platform/KeyCodes.h"
#include "platform/ModifierFlags.h"

#include <QString>
#include <cstdint>

namespace mosaro {

// One key press, release or modifier change as the views see it, made from a Qt key event
// (KeyEventTranslation) or built directly by tests and the check modes.
struct KeyEvent
{
    enum class Type { keyDown, keyUp, flagsChanged };

    Type type = Type::keyDown;
    std::uint16_t keyCode = KeyCodes::unknown;
    // What the key types with every modifier applied; the function-key characters for keys that
    // type nothing (arrows U+F700 to U+F703, F1 to F20 U+F704 to U+F717).
    QString characters;
    // What the key types with only Shift applied: never a control character made by Ctrl.
    QString charactersIgnoringModifiers;
    ModifierFlags modifierFlags;
    // An auto-repeated press of a held key.
    bool isRepeat = false;
    // Seconds on the event clock; 0 for built events.
    double timestamp = 0;

    static KeyEvent keyDown(
        const QString& characters, std::uint16_t keyCode, ModifierFlags flags = {}, bool isRepeat = false)
    {
        return KeyEvent{Type::keyDown, keyCode, characters, characters, flags, isRepeat, 0};
    }
    static KeyEvent keyUp(const QString& characters, std::uint16_t keyCode, ModifierFlags flags = {})
    {
        return KeyEvent{Type::keyUp, keyCode, characters, characters, flags, false, 0};
    }
    static KeyEvent flagsChanged(ModifierFlags flags, std::uint16_t keyCode = KeyCodes::unknown)
    {
        return KeyEvent{Type::flagsChanged, keyCode, {}, {}, flags, false, 0};
    }
};

} // namespace mosaro
