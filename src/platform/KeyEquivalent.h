#pragma once

#include "platform/ModifierFlags.h"

#include <QString>

namespace mosaro {

// A menu item's key equivalent in the system's form: one character (U+0008 for Backspace, U+F700
// to U+F703 for the arrows, U+F704 onwards for F1 to F20, U+000D, U+0009, U+001B) and the
// modifiers that must be held.
struct KeyEquivalent
{
    QString key;
    ModifierFlags modifiers = ModifierFlag::cmd;

    bool isEmpty() const { return key.isEmpty(); }
    // Case does not matter: Shift is in the modifiers, never in the character.
    bool matches(const KeyEquivalent& pressed) const
    {
        return !key.isEmpty() && modifiers == pressed.modifiers
            && key.compare(pressed.key, Qt::CaseInsensitive) == 0;
    }
};

} // namespace mosaro
