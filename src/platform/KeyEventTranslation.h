#pragma once

#include "platform/KeyEvent.h"

#include <QString>
#include <optional>

class QKeyEvent;

namespace mosaro {

// Turns Qt key events into the views' key events: key codes in the classic numbering, characters
// that never carry Ctrl's control characters, and modifier-key presses and releases as modifier
// changes of their own. Layouts without Latin letters name their keys by the US key at the same
// place, so Ctrl+C copies on any layout.
namespace KeyEventTranslation {

// The key event for a Qt key press or release, or none for what the views never see: releases of
// auto-repeat, Caps Lock, Num Lock and group switches, and keys with neither a code nor characters.
std::optional<KeyEvent> translate(const QKeyEvent& event);

// The code of a key typing `character` on a US keyboard (Shift counted: "+" is the "=" key), or
// KeyCodes::unknown.
std::uint16_t keyCodeForCharacter(QChar character);

// The US key at an X11/evdev hardware key code (evdev + 8, as Qt reports it on X11 and Wayland):
// its character without and with Shift, or none outside the letter, digit and punctuation block.
std::optional<std::pair<QChar, QChar>> usCharactersForScanCode(quint32 scanCode);

} // namespace KeyEventTranslation

} // namespace mosaro
