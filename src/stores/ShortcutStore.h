#pragma once

#include "platform/KeyEquivalent.h"
#include "platform/KeyEvent.h"
#include "platform/ModifierFlags.h"
#include "platform/X11HotKey.h"
#include "stores/CommandSpec.h"

#include <QString>
#include <cstdint>
#include <map>
#include <optional>

namespace mosaro {

// A system-wide hot key in the classic numbering: US-layout key code and modifier mask
// (cmd 256, shift 512, alt 2048, ctrl 4096).
struct CarbonHotKey
{
    std::uint32_t keyCode = 0;
    std::uint32_t modifiers = 0;

    friend bool operator==(const CarbonHotKey&, const CarbonHotKey&) = default;
};

// Owns the textual form of keyboard shortcuts, the key-combination string ("cmd+shift+o": the
// modifiers cmd, alt, shift, ctrl in that order, then one key name), and the user's per-command
// overrides in the settings store. An empty override unbinds a command; no override means the
// command table's default.
namespace ShortcutStore {

inline const QString overridesKey = QStringLiteral("shortcutOverrides");
inline const QString defaultsVersionKey = QStringLiteral("shortcutDefaultsVersion");
inline constexpr long long currentDefaultsVersion = 2;

// A key character or name in the combination grammar: control characters and "+" by name, lower case.
QString normalizedKeyName(const QString& key);
std::optional<QString> keyName(const KeyEvent& event);
std::optional<QString> combo(const KeyEvent& event);
QString combo(ModifierFlags modifiers, const QString& key);
std::optional<QString> defaultCombo(const CommandSpec& spec);
std::optional<QString> effectiveCombo(const QString& commandID);
// The first command in table order whose effective combination equals `combo` exactly.
std::optional<QString> command(const QString& combo);

// The override map, read from the settings store on first use.
const std::map<QString, QString>& overrides();
// Stores an override (none unbinds the command) and writes the whole map at once.
void setCombo(const std::optional<QString>& combo, const QString& commandID);
void resetDefaults();
// Drops overrides of commands whose defaults changed since the stored defaults version.
void migrateDefaultsIfNeeded();

// The symbol form the self check compares: modifier symbols in the order ⌃ ⌥ ⇧ ⌘, then the key;
// "—" for none.
QString display(const std::optional<QString>& combo);
// For people: the combination with the Linux key names the menus show ("Ctrl+Shift+O",
// "Meta+Alt+I", "Backspace"); "—" for none.
QString keyText(const std::optional<QString>& combo);
// The menu form: the system's key characters (U+0008 for delete, U+F700 on for arrows and
// function keys) with the modifier mask; none for a key a menu cannot show.
std::optional<KeyEquivalent> menuKeyEquivalent(const QString& combo);
// True without cmd and ctrl: only the focused view handles it, never a menu or a hot key.
bool isContextLocal(const std::optional<QString>& combo);
std::optional<QString> validationError(const QString& combo, const QString& commandID);
std::optional<CarbonHotKey> carbonHotKey(const QString& combo);
// The key the X11 hot-key backend grabs for a combination; none where carbonHotKey gives none.
std::optional<X11HotKey> x11HotKey(const QString& combo);

// Combinations that belong to the desktop or the application menu and may never be bound.
bool isReserved(const QString& combo);

} // namespace ShortcutStore

} // namespace mosaro
