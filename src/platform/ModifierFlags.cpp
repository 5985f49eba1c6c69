/*
 * Translates modifier masks between Qt and the program bit by bit; both directions must pair the
 * same keys for a round trip to hold.
 */
#include "platform/ModifierFlags.h"

namespace mosaro {

ModifierFlags modifierFlags(Qt::KeyboardModifiers modifiers)
{
    // Untested bits drop out: Ctrl+Shift with the keypad bit gives 0x120000, as without it.
    ModifierFlags flags;
    if (modifiers & Qt::ControlModifier)
        flags |= ModifierFlag::cmd;
    if (modifiers & Qt::AltModifier)
        flags |= ModifierFlag::alt;
    if (modifiers & Qt::ShiftModifier)
        flags |= ModifierFlag::shift;
    if (modifiers & Qt::MetaModifier)
        flags |= ModifierFlag::ctrl;
    return flags;
}

Qt::KeyboardModifiers qtModifiers(ModifierFlags flags)
{
    Qt::KeyboardModifiers modifiers;
    if (flags & ModifierFlag::cmd)
        modifiers |= Qt::ControlModifier;
    if (flags & ModifierFlag::alt)
        modifiers |= Qt::AltModifier;
    if (flags & ModifierFlag::shift)
        modifiers |= Qt::ShiftModifier;
    // Control already stands for cmd; sharing it would merge distinct shortcuts.
    if (flags & ModifierFlag::ctrl)
        modifiers |= Qt::MetaModifier;
    return modifiers;
}

} // namespace mosaro
