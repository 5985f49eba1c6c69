#pragma once

#include <QFlags>
#include <QString>

namespace mosaro {

// The four modifier flags by their system names. On Linux cmd is the Ctrl key, alt is Alt, shift
// is Shift and ctrl is Meta (Super).
enum class MenuModifier : unsigned { cmd = 1 << 0, alt = 1 << 1, shift = 1 << 2, ctrl = 1 << 3 };
Q_DECLARE_FLAGS(MenuModifiers, MenuModifier)
Q_DECLARE_OPERATORS_FOR_FLAGS(MenuModifiers)

// A menu item's key equivalent in the system's form: one character (U+0008 for Backspace, U+F700
// to U+F703 for the arrows, U+F704 onwards for F1 to F20, U+000D, U+0009, U+001B) and the
// modifiers that must be held.
struct KeyEquivalent {
    QString key;
    MenuModifiers modifiers = MenuModifier::cmd;

    bool isEmpty() const { return key.isEmpty(); }
    // Case does not matter: Shift is in the modifiers, never in the character.
    bool matches(const KeyEquivalent& pressed) const
    {
        return !key.isEmpty() && modifiers == pressed.modifiers && key.compare(pressed.key, Qt::CaseInsensitive) == 0;
    }
};

} // namespace mosaro
