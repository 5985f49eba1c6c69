#pragma once

#include "platform/ModifierFlags.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace mosaro {

// The key and modifier mask an X11 global hot key grabs: a keysym (turned into the keyboard's key
// code when grabbed) and the X11 state mask (Ctrl for cmd, Mod1 for alt, Shift, Mod4 for ctrl).
struct X11HotKey
{
    std::uint32_t keysym = 0;
    std::uint32_t modifierMask = 0;

    // The grab of a key name of a combination, for the same 77 key names the classic hot-key
    // codes cover ("plus" is the keypad plus key); none for any other name.
    static std::optional<X11HotKey> forKey(const QString& keyName, ModifierFlags modifiers);

    friend bool operator==(const X11HotKey&, const X11HotKey&) = default;
};

} // namespace mosaro
