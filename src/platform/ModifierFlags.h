#pragma once

#include <QFlags>
#include <Qt>

namespace mosaro {

// The four modifier flags that shortcuts, gestures and pointer edits distinguish. The bit values are
// the classic desktop ones, so a mask reads the same in menus, stored data and logs. On Linux the
// Ctrl key is cmd, Alt is alt, Shift is shift and the Meta (Super) key is ctrl; Caps Lock, keypad
// and group flags never take part.
enum class ModifierFlag : unsigned {
    shift = 1u << 17,
    ctrl = 1u << 18,
    alt = 1u << 19,
    cmd = 1u << 20,
};
Q_DECLARE_FLAGS(ModifierFlags, ModifierFlag)

// The flags of Qt's keyboard modifiers, by the mapping above.
ModifierFlags modifierFlags(Qt::KeyboardModifiers modifiers);
// The Qt keyboard modifiers of a flag set, for synthesised Qt events and menu key sequences.
Qt::KeyboardModifiers qtModifiers(ModifierFlags flags);

} // namespace mosaro

Q_DECLARE_OPERATORS_FOR_FLAGS(mosaro::ModifierFlags)
