#pragma once

#include "platform/KeyEvent.h"
#include "platform/ModifierFlags.h"
#include "stores/GestureSpec.h"

#include <QString>
#include <array>
#include <map>
#include <optional>

namespace mosaro {

// The four drag gestures of the board canvas and the Focus view with their bindings: one key name
// of the combination grammar ("space", "z", "f5") or one modifier name ("alt", "cmd", "ctrl",
// "shift"). The user's overrides live in the settings store; an empty override disables a gesture.
namespace GestureStore {

inline const QString overridesKey = QStringLiteral("gestureOverrides");

const std::array<GestureSpec, 4>& all();
std::optional<GestureSpec> spec(const QString& id);
// None when the gesture is disabled or the id is not one of the four.
std::optional<QString> effectiveBinding(const QString& id);
// Stores an override (none disables the gesture) and writes the whole map at once.
void setBinding(const std::optional<QString>& binding, const QString& id);
void resetDefaults();
const std::map<QString, QString>& overrides();

// The flag a modifier binding names; none for a key binding.
std::optional<ModifierFlag> modifierFlag(const QString& binding);
// The symbol form the self check compares ("⌥ Option"); "—" for none.
QString display(const std::optional<QString>& binding);
// For people: the Linux key name ("Alt", "Ctrl", "Meta", "Space", "Backspace"); "—" for none.
QString keyText(const std::optional<QString>& binding);
// The binding a key press arms: its key name, none while Control, Option or Command is down.
std::optional<QString> binding(const KeyEvent& keyEvent);
// The binding a key release disarms: its key name whatever modifiers are down, so a key let go
// while Command is held does not stay held.
std::optional<QString> releasedBinding(const KeyEvent& keyEvent);
// The single modifier held after a modifier change; none for no modifier or several.
std::optional<QString> modifierBinding(const KeyEvent& flagsChangedEvent);
std::optional<QString> validationError(const QString& binding, const QString& gestureID);

// Keys the views keep for navigation; they never arm a gesture.
bool isReserved(const QString& binding);

} // namespace GestureStore

} // namespace mosaro
