/*
 * Translates between the forms of a shortcut: key events and table keys become combination strings
 * such as cmd+shift+z, and these become display text, menu keys or hot key values. effectiveCombo
 * prefers a stored override to the table default, and command, validationError and GestureStore's
 * conflict check read bindings through it. Lookups compare whole strings, so they rely on the
 * fixed modifier order that combo writes; parse accepts other orders but does not rewrite them. A
 * change copies the override map, edits the copy and stores it whole.
 */
#include "stores/ShortcutStore.h"

#include "platform/MenuRenderer.h"
#include "platform/SettingsStore.h"
#include "stores/Commands.h"
#include "stores/GestureStore.h"
#include "stores/StoredOverrides.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <unordered_map>

namespace mosaro {

namespace {

StoredOverrides& overrides()
{
    static StoredOverrides instance(ShortcutStore::overridesKey);
    return instance;
}

// Bridges to the object above, whose name is hidden inside ShortcutStore by the public overrides
// getter.
std::map<QString, QString>& loadedOverrides()
{
    return overrides().map();
}

void storeOverrides(std::map<QString, QString> map)
{
    overrides().store(std::move(map));
}

std::optional<QString> namedKeyForCode(std::uint16_t code)
{
    // Built once, on the first call. Both Enter keys share the name return and both delete keys
    // share delete, so a binding works from either key.
    static const std::unordered_map<std::uint16_t, QString> names = [] {
        std::unordered_map<std::uint16_t, QString> table{
            {KeyCodes::returnKey, QStringLiteral("return")},
            {KeyCodes::keypadEnter, QStringLiteral("return")},
            {KeyCodes::tab, QStringLiteral("tab")},
            {KeyCodes::space, QStringLiteral("space")},
            {KeyCodes::deleteKey, QStringLiteral("delete")},
            {KeyCodes::forwardDelete, QStringLiteral("delete")},
            {KeyCodes::escape, QStringLiteral("esc")},
            {KeyCodes::leftArrow, QStringLiteral("left")},
            {KeyCodes::rightArrow, QStringLiteral("right")},
            {KeyCodes::downArrow, QStringLiteral("down")},
            {KeyCodes::upArrow, QStringLiteral("up")},
        };
        // Index 0 is f1, so index 19 gives f20.
        for (int i = 0; i < 20; ++i)
            table.emplace(KeyCodes::functionKeys[i], QStringLiteral("f%1").arg(i + 1));
        return table;
    }();
    const auto it = names.find(code);
    if (it == names.end())
        return std::nullopt;
    return it->second;
}

// Table keys are characters; these become the names the combination grammar uses.
struct ParsedCombo
{
    // Names as written, unknown ones included; the code that reads the set tests only for cmd,
    // alt, shift and ctrl.
    QSet<QString> modifiers;
    // The last part of the combination, in the case it was stored in.
    QString key;
};

// Reading a combination back is lenient: any order of modifiers, unknown names ignored.
std::optional<ParsedCombo> parse(const QString& combo)
{
    // The plus sign separates the parts, which is why the plus key is spelled as a word. A string
    // that is empty or holds only plus signs leaves no parts and is rejected.
    QStringList parts = combo.split(QLatin1Char('+'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return std::nullopt;
    ParsedCombo parsed;
    // Taking the key off the list leaves only modifiers for the loop: cmd+shift+z gives the key z
    // with cmd and shift. A lone name such as alt becomes the key.
    parsed.key = parts.takeLast();
    for (const QString& part : parts)
        parsed.modifiers.insert(part);
    return parsed;
}

ModifierFlags flagsOf(const QSet<QString>& modifiers)
{
    ModifierFlags flags;
    if (modifiers.contains(QStringLiteral("cmd")))
        flags |= ModifierFlag::cmd;
    if (modifiers.contains(QStringLiteral("alt")))
        flags |= ModifierFlag::alt;
    if (modifiers.contains(QStringLiteral("shift")))
        flags |= ModifierFlag::shift;
    if (modifiers.contains(QStringLiteral("ctrl")))
        flags |= ModifierFlag::ctrl;
    return flags;
}

// Shift and alt do not count: alt+shift+f is still local to a view, while cmd+f and ctrl+f are
// global.
bool isGlobal(const ParsedCombo& parsed)
{
    return parsed.modifiers.contains(QStringLiteral("cmd"))
        || parsed.modifiers.contains(QStringLiteral("ctrl"));
}

const std::unordered_map<QString, std::uint32_t>& carbonKeyCodes()
{
    // Built once and keyed by the grammar's names, so plus and = are separate entries.
    static const std::unordered_map<QString, std::uint32_t> codes = [] {
        std::unordered_map<QString, std::uint32_t> table;
        const std::pair<const char*, std::uint32_t> entries[] = {
            {"a", 0},
            {"b", 11},
            {"c", 8},
            {"d", 2},
            {"e", 14},
            {"f", 3},
            {"g", 5},
            {"h", 4},
            {"i", 34},
            {"j", 38},
            {"k", 40},
            {"l", 37},
            {"m", 46},
            {"n", 45},
            {"o", 31},
            {"p", 35},
            {"q", 12},
            {"r", 15},
            {"s", 1},
            {"t", 17},
            {"u", 32},
            {"v", 9},
            {"w", 13},
            {"x", 7},
            {"y", 16},
            {"z", 6},
            {"0", 29},
            {"1", 18},
            {"2", 19},
            {"3", 20},
            {"4", 21},
            {"5", 23},
            {"6", 22},
            {"7", 26},
            {"8", 28},
            {"9", 25},
            {"-", 27},
            {"=", 24},
            {"[", 33},
            {"]", 30},
            {"\\", 42},
            {";", 41},
            {"'", 39},
            {",", 43},
            {".", 47},
            {"/", 44},
            {"`", 50},
            {"plus", 69},
            {"space", 49},
            {"return", 36},
            {"tab", 48},
            {"delete", 51},
            {"esc", 53},
            {"left", 123},
            {"right", 124},
            {"up", 126},
            {"down", 125},
            {"f1", 122},
            {"f2", 120},
            {"f3", 99},
            {"f4", 118},
            {"f5", 96},
            {"f6", 97},
            {"f7", 98},
            {"f8", 100},
            {"f9", 101},
            {"f10", 109},
            {"f11", 103},
            {"f12", 111},
            {"f13", 105},
            {"f14", 107},
            {"f15", 113},
            {"f16", 106},
            {"f17", 64},
            {"f18", 79},
            {"f19", 80},
            {"f20", 90},
        };
        for (const auto& [name, code] : entries)
            table.emplace(QString::fromLatin1(name), code);
        return table;
    }();
    return codes;
}

} // namespace

namespace ShortcutStore {

QString normalizedKeyName(const QString& key)
{
    // Table keys are characters while key presses mostly arrive as names; both must end in one
    // spelling or a default would not match its key. The table's delete row holds U+0008, which
    // becomes delete here.
    if (key == QString(QChar(0x0008)) || key == QString(QChar(0x007F)))
        return QStringLiteral("delete");
    if (key == QString(QChar(0x001B)))
        return QStringLiteral("esc");
    if (key == QStringLiteral(" "))
        return QStringLiteral("space");
    if (key == QStringLiteral("+"))
        return QStringLiteral("plus");
    // Names that are already normal, such as up or plus, pass through unchanged, so normalizing
    // twice does no harm.
    return key.toLower();
}

std::optional<QString> keyName(const KeyEvent& event)
{
    // The key code is tried first, so Enter, the arrows and the function keys get their names
    // whatever characters the event carries.
    if (auto named = namedKeyForCode(event.keyCode))
        return named;
    const QString characters = event.charactersIgnoringModifiers.toLower();
    if (characters.isEmpty())
        return std::nullopt;
    // A literal plus sign would be lost when parse splits the combination.
    if (characters == QStringLiteral("+"))
        return QStringLiteral("plus");
    return characters;
}

std::optional<QString> combo(const KeyEvent& event)
{
    const auto key = keyName(event);
    if (!key)
        return std::nullopt;
    return combo(event.modifierFlags, *key);
}

QString combo(ModifierFlags modifiers, const QString& key)
{
    // The order cmd, alt, shift, ctrl is part of the stored format, since overrides, defaults and
    // reserved entries are compared as text. The flags ctrl and cmd with f therefore give
    // cmd+ctrl+f. Another order would leave overrides saved earlier unmatched.
    QStringList parts;
    if (modifiers & ModifierFlag::cmd)
        parts << QStringLiteral("cmd");
    if (modifiers & ModifierFlag::alt)
        parts << QStringLiteral("alt");
    if (modifiers & ModifierFlag::shift)
        parts << QStringLiteral("shift");
    if (modifiers & ModifierFlag::ctrl)
        parts << QStringLiteral("ctrl");
    parts << key;
    return parts.join(QLatin1Char('+'));
}

std::optional<QString> defaultCombo(const CommandSpec& spec)
{
    // A row without a key still carries modifiers, cmd by default, and these must not make a
    // combination on their own.
    if (!spec.key || spec.key->isEmpty())
        return std::nullopt;
    // For example, redo gives cmd+shift+z, and the delete row, which has no modifiers, gives just
    // delete.
    return combo(spec.modifiers, normalizedKeyName(*spec.key));
}

std::optional<QString> effectiveCombo(const QString& commandID)
{
    // Overrides are looked up before the table, so an entry for an id that the table lacks is
    // returned too.
    const auto& map = overrides();
    if (const auto it = map.find(commandID); it != map.end()) {
        // An empty entry is a cleared shortcut and has to end the search here, or the default
        // would come back.
        if (it->second.isEmpty())
            return std::nullopt;
        return it->second;
    }
    if (const auto spec = Commands::spec(commandID))
        return defaultCombo(*spec);
    return std::nullopt;
}

std::optional<QString> command(const QString& combo)
{
    for (const CommandSpec& spec : Commands::all()) {
        // An unbound command yields none, which equals no string. If two commands share a
        // combination, the earlier table row wins.
        if (effectiveCombo(spec.id) == combo)
            return spec.id;
    }
    return std::nullopt;
}

const std::map<QString, QString>& overrides()
{
    return loadedOverrides();
}

void setCombo(const std::optional<QString>& combo, const QString& commandID)
{
    std::map<QString, QString> map = overrides();
    // Stored without a check, since validationError is a separate call. An empty string marks the
    // shortcut as cleared, unlike a missing entry, which means the default.
    map[commandID] = combo.value_or(QString());
    storeOverrides(std::move(map));
}

void resetDefaults()
{
    storeOverrides({});
}

void migrateDefaultsIfNeeded()
{
    SettingsStore& store = SettingsStore::shared();
    // A store without a version number counts as version 0.
    const long long version = store.integerValue(defaultsVersionKey).value_or(0);
    if (version >= currentDefaultsVersion)
        return;
    // Lives until the function returns, so it spans both the map write and the version write.
    const SettingsStore::Batch oneWrite(store);
    // These commands got new default keys in version 2; old overrides would hide them.
    static const char* const changed[]
        = {"flipBoard", "grayscaleImages", "lockBoard", "flipH", "imageRotateLeft45", "imageRotateRight45",
            "imageZoomIn", "imageZoomOut", "resetImage", "fitBoard", "toggleSubViewGrid"};
    std::map<QString, QString> map = overrides();
    // Erasing an entry lets the table decide again, and an id without an override is simply passed
    // over. Overrides of other commands stay. toggleSubViewGrid has no default key, so it ends up
    // unbound.
    for (const char* id : changed)
        map.erase(QString::fromLatin1(id));
    storeOverrides(std::move(map));
    // With the version recorded, later calls return early, and overrides the user sets for these
    // commands afterwards are kept.
    store.setInteger(defaultsVersionKey, currentDefaultsVersion);
}

QString display(const std::optional<QString>& combo)
{
    const QString none(QChar(0x2014));
    if (!combo || combo->isEmpty())
        return none;
    const auto parsed = parse(*combo);
    if (!parsed)
        return none;
    // The symbols are appended as ctrl, alt, shift, cmd whatever the stored order, so cmd+shift+z
    // is shown as ⇧⌘Z.
    QString text;
    if (parsed->modifiers.contains(QStringLiteral("ctrl")))
        text += QChar(0x2303);
    if (parsed->modifiers.contains(QStringLiteral("alt")))
        text += QChar(0x2325);
    if (parsed->modifiers.contains(QStringLiteral("shift")))
        text += QChar(0x21E7);
    if (parsed->modifiers.contains(QStringLiteral("cmd")))
        text += QChar(0x2318);
    static const std::unordered_map<QString, QString> symbols{
        {QStringLiteral("delete"), QString(QChar(0x232B))},
        {QStringLiteral("esc"), QStringLiteral("esc")},
        {QStringLiteral("space"), QStringLiteral("Space")},
        {QStringLiteral("return"), QString(QChar(0x21A9))},
        {QStringLiteral("tab"), QString(QChar(0x21E5))},
        {QStringLiteral("left"), QString(QChar(0x2190))},
        {QStringLiteral("right"), QString(QChar(0x2192))},
        {QStringLiteral("up"), QString(QChar(0x2191))},
        {QStringLiteral("down"), QString(QChar(0x2193))},
        {QStringLiteral("plus"), QStringLiteral("+")},
    };
    const auto it = symbols.find(parsed->key);
    // A key without a symbol is upper-cased: f becomes F and f5 becomes F5.
    text += it != symbols.end() ? it->second : parsed->key.toUpper();
    return text;
}

QString keyText(const std::optional<QString>& combo)
{
    const QString none(QChar(0x2014));
    if (!combo || combo->isEmpty() || !parse(*combo))
        return none;
    // The menus' own rendering, so an editor row, a toast and a menu item never disagree.
    if (const auto equivalent = menuKeyEquivalent(*combo)) {
        // An empty rendering counts as none and falls through to the symbol form, as does a key
        // without a menu equivalent.
        const QString text = MenuRenderer::keyText(*equivalent);
        if (!text.isEmpty())
            return text;
    }
    return display(combo);
}

std::optional<KeyEquivalent> menuKeyEquivalent(const QString& combo)
{
    const auto parsed = parse(combo);
    if (!parsed)
        return std::nullopt;
    // Maps names back to characters, for delete, esc, space and plus the reverse of
    // normalizedKeyName.
    static const std::unordered_map<QString, QString> keys = [] {
        std::unordered_map<QString, QString> table{
            {QStringLiteral("delete"), QString(QChar(0x0008))},
            {QStringLiteral("esc"), QString(QChar(0x001B))},
            {QStringLiteral("space"), QStringLiteral(" ")},
            {QStringLiteral("return"), QString(QChar(0x000D))},
            {QStringLiteral("tab"), QString(QChar(0x0009))},
            {QStringLiteral("up"), QString(QChar(0xF700))},
            {QStringLiteral("down"), QString(QChar(0xF701))},
            {QStringLiteral("left"), QString(QChar(0xF702))},
            {QStringLiteral("right"), QString(QChar(0xF703))},
            {QStringLiteral("plus"), QStringLiteral("+")},
        };
        // The function keys take twenty consecutive code points: f1 is U+F704 and f5 is U+F708.
        for (int i = 0; i < 20; ++i)
            table.emplace(QStringLiteral("f%1").arg(i + 1), QString(QChar(char16_t(0xF704 + i))));
        return table;
    }();
    // A listed name gives its character and a single character stands for itself. A longer name
    // outside the list, such as f21, has no menu key.
    QString key;
    if (const auto it = keys.find(parsed->key); it != keys.end())
        key = it->second;
    else if (parsed->key.size() == 1)
        key = parsed->key;
    else
        return std::nullopt;
    return KeyEquivalent{key, flagsOf(parsed->modifiers)};
}

bool isContextLocal(const std::optional<QString>& combo)
{
    // An unbound command is not context-local, so none answers false, whereas a string that parse
    // rejects answers true.
    if (!combo)
        return false;
    const auto parsed = parse(*combo);
    return !parsed || !isGlobal(*parsed);
}

bool isReserved(const QString& combo)
{
    // Entries must be written in the modifier order of combo, because the lookup is by exact text;
    // shift+cmd+q would not match a recorded key.
    static const QSet<QString> reserved{
        QStringLiteral("cmd+q"),
        QStringLiteral("cmd+h"),
        QStringLiteral("cmd+alt+h"),
        QStringLiteral("cmd+m"),
        QStringLiteral("cmd+w"),
        QStringLiteral("cmd+alt+w"),
        QStringLiteral("cmd+space"),
        QStringLiteral("cmd+tab"),
        QStringLiteral("cmd+shift+tab"),
        QStringLiteral("cmd+`"),
        QStringLiteral("cmd+shift+3"),
        QStringLiteral("cmd+shift+4"),
        QStringLiteral("cmd+shift+5"),
        QStringLiteral("ctrl+up"),
        QStringLiteral("ctrl+down"),
        QStringLiteral("ctrl+left"),
        QStringLiteral("ctrl+right"),
        QStringLiteral("cmd+alt+esc"),
        QStringLiteral("cmd+ctrl+q"),
        QStringLiteral("cmd+shift+q"),
    };
    return reserved.contains(combo);
}

std::optional<QString> validationError(const QString& combo, const QString& commandID)
{
    const auto parsed = parse(combo);
    if (!parsed)
        return QStringLiteral("Invalid shortcut.");
    // Other commands are checked before the reserved list, so a combination that fails both tests
    // names the command in its message.
    for (const CommandSpec& spec : Commands::all()) {
        if (spec.id == commandID)
            continue;
        if (effectiveCombo(spec.id) == combo)
            return QStringLiteral("Already used by \u201C%1\u201D.").arg(spec.title);
    }
    if (isReserved(combo))
        return QStringLiteral("Reserved by the desktop or the app menu.");
    // Gestures concern only keys without cmd or ctrl, so cmd+z passes here although Zoom uses z by
    // default.
    if (isGlobal(*parsed))
        return std::nullopt;
    // A view-local key would fight a drag gesture held on the same key.
    for (const GestureSpec& gesture : GestureStore::all()) {
        // Only the key part is compared, so shift+z is refused as well as z while a gesture is
        // bound to z.
        if (GestureStore::effectiveBinding(gesture.id) == parsed->key)
            return QStringLiteral("Already used by the \u201C%1\u201D drag gesture.").arg(gesture.title);
    }
    return std::nullopt;
}

std::optional<CarbonHotKey> carbonHotKey(const QString& combo)
{
    const auto parsed = parse(combo);
    if (!parsed)
        return std::nullopt;
    const auto& codes = carbonKeyCodes();
    // parse keeps the case of the stored text, while the table's names are lower case.
    const auto it = codes.find(parsed->key.toLower());
    if (it == codes.end())
        return std::nullopt;
    // A combination without cmd or ctrl gets no hot key, so f and shift+f are turned down even
    // though the key has a code.
    if (!isGlobal(*parsed))
        return std::nullopt;
    // The set holds each modifier at most once and the values are distinct bits, so adding works
    // like a bitwise or: cmd+shift+z gives code 6 and mask 256 + 512 = 768.
    std::uint32_t mask = 0;
    if (parsed->modifiers.contains(QStringLiteral("cmd")))
        mask += 256;
    if (parsed->modifiers.contains(QStringLiteral("shift")))
        mask += 512;
    if (parsed->modifiers.contains(QStringLiteral("alt")))
        mask += 2048;
    if (parsed->modifiers.contains(QStringLiteral("ctrl")))
        mask += 4096;
    return CarbonHotKey{it->second, mask};
}

std::optional<X11HotKey> x11HotKey(const QString& combo)
{
    const auto parsed = parse(combo);
    // The same cmd or ctrl rule as in carbonHotKey applies, but the key itself is resolved by
    // X11HotKey::forKey and not by the code table above.
    if (!parsed || !isGlobal(*parsed))
        return std::nullopt;
    return X11HotKey::forKey(parsed->key.toLower(), flagsOf(parsed->modifiers));
}

} // namespace ShortcutStore

} // namespace mosaro
