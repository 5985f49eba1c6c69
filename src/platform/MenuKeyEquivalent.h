#pragma once

#include "platform/ModifierFlags.h"

#include <QKeySequence>
#include <QString>

namespace mosaro {

// A menu item's key equivalent in the classic desktop form: one character (U+0008 for Backspace,
// U+001B, U+000D, U+0009, U+F700 to U+F703 for the arrows, U+F704 to U+F717 for F1 to F20) and a
// modifier mask. Only the Qt rendering of a menu turns it into a Qt key sequence.
struct MenuKeyEquivalent
{
    QString key;
    ModifierFlags modifiers;

    // The Qt key sequence that shows this equivalent in a Qt menu (Linux key names: cmd is Ctrl);
    // empty when the character has no Qt key.
    QKeySequence keySequence() const;

    friend bool operator==(const MenuKeyEquivalent&, const MenuKeyEquivalent&) = default;
};

} // namespace mosaro
