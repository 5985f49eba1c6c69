/*
 * Turns a key name and modifier flags into an X11 keysym and state mask, trying single characters,
 * then function keys, then a table of words, and giving no hot key when none matches.
 */
#include "platform/X11HotKey.h"

#include <X11/X.h>
#include <X11/keysym.h>

namespace mosaro {

namespace {

// Matching is case-sensitive: "a" has a keysym, "A" has none.
std::optional<std::uint32_t> keysymOf(const QString& name)
{
    if (name.size() == 1) {
        const char16_t c = name.at(0).unicode();
        // Letters, digits and the US punctuation keys; their Latin-1 keysyms equal the character.
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            return c;
        switch (c) {
        case '-':
        case '=':
        case '[':
        case ']':
        case '\\':
        case ';':
        case '\'':
        case ',':
        case '.':
        case '/':
        case '`':
            return c;
        default:
            // One-character names end here, so "+" is refused and a lone "f" is the letter.
            return std::nullopt;
        }
    }
    if (name.size() >= 2 && name.size() <= 3 && name.at(0) == QLatin1Char('f')) {
        bool ok = false;
        const int number = name.mid(1).toInt(&ok);
        // Comparing the number's text with the input refuses spellings toInt accepts, such as
        // "f05" or "f+5"; "f12" gives XK_F1 + 11.
        if (ok && number >= 1 && number <= 20 && QString::number(number) == name.mid(1))
            return XK_F1 + std::uint32_t(number - 1);
    }
    static const std::pair<const char*, std::uint32_t> named[] = {
        {"plus", XK_KP_Add},
        {"space", XK_space},
        {"return", XK_Return},
        {"tab", XK_Tab},
        {"delete", XK_BackSpace},
        {"esc", XK_Escape},
        {"left", XK_Left},
        {"right", XK_Right},
        {"up", XK_Up},
        {"down", XK_Down},
    };
    for (const auto& [text, sym] : named) {
        if (name == QLatin1String(text))
            return sym;
    }
    return std::nullopt;
}

} // namespace

std::optional<X11HotKey> X11HotKey::forKey(const QString& keyName, ModifierFlags modifiers)
{
    const auto sym = keysymOf(keyName);
    if (!sym)
        return std::nullopt;
    // Stays zero when no modifier is set, and the key still yields a hot key.
    std::uint32_t mask = 0;
    if (modifiers & ModifierFlag::cmd)
        mask |= ControlMask;
    if (modifiers & ModifierFlag::alt)
        mask |= Mod1Mask;
    if (modifiers & ModifierFlag::shift)
        mask |= ShiftMask;
    if (modifiers & ModifierFlag::ctrl)
        mask |= Mod4Mask;
    return X11HotKey{*sym, mask};
}

} // namespace mosaro
