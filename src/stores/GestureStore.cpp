/*
 * Resolves each drag gesture to its binding, taking the user's override first and the built-in
 * table otherwise. The overrides sit in one StoredOverrides object; a change copies its map, edits
 * the copy and stores it whole. Key events become names through ShortcutStore, so gestures and
 * commands spell a key alike and validationError can compare them as strings. ShortcutStore in
 * turn calls effectiveBinding for its own conflict check.
 */
#include "stores/GestureStore.h"

#include "stores/Commands.h"
#include "stores/ShortcutStore.h"
#include "stores/StoredOverrides.h"

#include <algorithm>

namespace mosaro {

namespace {

StoredOverrides& overrides()
{
    static StoredOverrides instance(GestureStore::overridesKey);
    return instance;
}

// Inside GestureStore the plain name overrides means the public map getter and hides the function
// above, so the code there reaches the object through this helper and the next.
std::map<QString, QString>& loadedOverrides()
{
    return overrides().map();
}

void storeOverrides(std::map<QString, QString> map)
{
    overrides().store(std::move(map));
}

} // namespace

namespace GestureStore {

const std::array<GestureSpec, 4>& all()
{
    static const std::array<GestureSpec, 4> gestures{
        GestureSpec{QStringLiteral("gesturePan"), QStringLiteral("Pan board"), QStringLiteral("space")},
        GestureSpec{QStringLiteral("gestureZoom"), QStringLiteral("Zoom"), QStringLiteral("z")},
        GestureSpec{QStringLiteral("gestureRotate"), QStringLiteral("Rotate"), QStringLiteral("r")},
        GestureSpec{
            QStringLiteral("gesturePanContent"), QStringLiteral("Pan image content"), QStringLiteral("alt")},
    };
    return gestures;
}

std::optional<GestureSpec> spec(const QString& id)
{
    const auto& gestures = all();
    const auto it
        = std::find_if(gestures.begin(), gestures.end(), [&id](const GestureSpec& g) { return g.id == id; });
    if (it == gestures.end())
        return std::nullopt;
    return *it;
}

std::optional<QString> effectiveBinding(const QString& id)
{
    // The id is checked against the table first, so an override stored under an unknown id has no
    // effect.
    const auto gesture = spec(id);
    if (!gesture)
        return std::nullopt;
    const auto& map = overrides();
    if (const auto it = map.find(id); it != map.end()) {
        if (it->second.isEmpty())
            return std::nullopt;
        return it->second;
    }
    return gesture->defaultBinding;
}

void setBinding(const std::optional<QString>& binding, const QString& id)
{
    std::map<QString, QString> map = overrides();
    // None is kept as an empty string, because erasing the entry would bring the default binding
    // back.
    map[id] = binding.value_or(QString());
    storeOverrides(std::move(map));
}

void resetDefaults()
{
    storeOverrides({});
}

const std::map<QString, QString>& overrides()
{
    return loadedOverrides();
}

std::optional<ModifierFlag> modifierFlag(const QString& binding)
{
    if (binding == QStringLiteral("alt"))
        return ModifierFlag::alt;
    if (binding == QStringLiteral("cmd"))
        return ModifierFlag::cmd;
    if (binding == QStringLiteral("ctrl"))
        return ModifierFlag::ctrl;
    if (binding == QStringLiteral("shift"))
        return ModifierFlag::shift;
    return std::nullopt;
}

QString display(const std::optional<QString>& binding)
{
    if (!binding)
        return QString(QChar(0x2014));
    static const std::pair<const char*, const char16_t*> names[] = {
        {"alt", u"\u2325 Option"},
        {"cmd", u"\u2318 Command"},
        {"ctrl", u"\u2303 Control"},
        {"shift", u"\u21E7 Shift"},
        {"space", u"Space"},
        {"delete", u"\u232B Delete"},
        {"esc", u"esc"},
        {"return", u"\u21A9 Return"},
        {"tab", u"\u21E5 Tab"},
        {"plus", u"+"},
    };
    for (const auto& [name, text] : names) {
        if (*binding == QLatin1String(name))
            return QString::fromUtf16(text);
    }
    // Single characters and function keys have no entry in the list: z becomes Z and f5 becomes
    // F5.
    return binding->toUpper();
}

QString keyText(const std::optional<QString>& binding)
{
    if (!binding)
        return QString(QChar(0x2014));
    if (const auto flag = modifierFlag(*binding)) {
        // A modifier alone has no menu form; the names follow the menus' modifier names.
        switch (*flag) {
        case ModifierFlag::cmd:
            return QStringLiteral("Ctrl");
        case ModifierFlag::alt:
            return QStringLiteral("Alt");
        case ModifierFlag::shift:
            return QStringLiteral("Shift");
        case ModifierFlag::ctrl:
            return QStringLiteral("Meta");
        }
    }
    // A key name alone is also a valid combination, so it can share the rendering of command
    // shortcuts.
    return ShortcutStore::keyText(*binding);
}

std::optional<QString> binding(const KeyEvent& keyEvent)
{
    // Shift is not in the mask, so a key pressed with Shift still yields a binding.
    constexpr ModifierFlags blocking
        = ModifierFlags{ModifierFlag::ctrl} | ModifierFlag::alt | ModifierFlag::cmd;
    if (keyEvent.modifierFlags & blocking)
        return std::nullopt;
    return releasedBinding(keyEvent);
}

std::optional<QString> releasedBinding(const KeyEvent& keyEvent)
{
    const auto name = ShortcutStore::keyName(keyEvent);
    if (!name)
        return std::nullopt;
    // keyName may return a raw character when the key code has no name; this step gives it the
    // grammar's name, for example delete for U+007F.
    return ShortcutStore::normalizedKeyName(*name);
}

std::optional<QString> modifierBinding(const KeyEvent& flagsChangedEvent)
{
    const ModifierFlags flags = flagsChangedEvent.modifierFlags;
    std::optional<QString> name;
    // name holds the last flag found and counts only when it is the sole one: alt alone gives alt,
    // while alt with shift reaches a count of 2 and gives none.
    int count = 0;
    const std::pair<ModifierFlag, const char*> names[] = {{ModifierFlag::shift, "shift"},
        {ModifierFlag::ctrl, "ctrl"}, {ModifierFlag::alt, "alt"}, {ModifierFlag::cmd, "cmd"}};
    for (const auto& [flag, text] : names) {
        if (flags.testFlag(flag)) {
            ++count;
            name = QString::fromLatin1(text);
        }
    }
    return count == 1 ? name : std::nullopt;
}

bool isReserved(const QString& binding)
{
    static const QString reserved[] = {QStringLiteral("return"), QStringLiteral("esc"), QStringLiteral("tab"),
        QStringLiteral("left"), QStringLiteral("right"), QStringLiteral("up"), QStringLiteral("down")};
    return std::find(std::begin(reserved), std::end(reserved), binding) != std::end(reserved);
}

std::optional<QString> validationError(const QString& binding, const QString& gestureID)
{
    if (isReserved(binding))
        return QStringLiteral("Reserved for view navigation.");
    for (const GestureSpec& gesture : all()) {
        // The gesture's own binding is skipped, so recording the same key again is accepted.
        if (gesture.id == gestureID)
            continue;
        // A disabled gesture yields none, which equals no string, so its default key is free for
        // others.
        if (effectiveBinding(gesture.id) == binding)
            return QStringLiteral("Already used by \u201C%1\u201D.").arg(gesture.title);
    }
    for (const CommandSpec& command : Commands::all()) {
        // Whole combinations are compared: z does not clash with Undo on cmd+z, but f clashes with
        // Flip Image, whose default is a bare f.
        if (ShortcutStore::effectiveCombo(command.id) == binding)
            return QStringLiteral("Already used by \u201C%1\u201D.").arg(command.title);
    }
    return std::nullopt;
}

} // namespace GestureStore

} // namespace mosaro
