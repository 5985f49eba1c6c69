#pragma once

#include <QFlags>
#include <Qt>
#include <optional>

namespace mosaro {

// The four modifier names the program reasons with. On Linux cmd is the Ctrl key, alt is Alt,
// shift is Shift and ctrl is Meta (Super). Caps Lock, keypad and group state never take part.
// The raw values are the classic desktop masks, so stored and compared masks stay comparable.
enum class ModifierFlag : unsigned {
    shift = 1u << 17,
    ctrl = 1u << 18,
    alt = 1u << 19,
    cmd = 1u << 20,
};
Q_DECLARE_FLAGS(ModifierFlags, ModifierFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(ModifierFlags)

namespace Modifiers {

// Qt's keyboard modifiers under the mapping above.
ModifierFlags fromQt(Qt::KeyboardModifiers modifiers);
Qt::KeyboardModifiers toQt(ModifierFlags flags);

// The modifier keys held right now: the system's state, or the value a test has set.
ModifierFlags live();
void setLiveForTesting(std::optional<ModifierFlags> flags);

} // namespace Modifiers
} // namespace mosaro
