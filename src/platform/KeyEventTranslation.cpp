/*
 * Turns a Qt key press or release into the views' KeyEvent. translate tries the sources in a fixed
 * order: ignored keys drop out, modifier keys become flagsChanged, keys without text take a fixed
 * code and character, and the rest are read from Qt's key, then the hardware code, then the
 * event's text. Key codes come from the character where the US tables know it and otherwise from
 * the key's place. The helpers keep no state between events; the one static table is constant once
 * built.
 */
#include "platform/KeyEventTranslation.h"

#include <QKeyEvent>

#include <array>

namespace mosaro {

namespace {

// These follow the U+F700 series that KeyEvent describes for keys without text.
// KeyEquivalentRouter.cpp writes the numbers for the arrows, F1 and forward delete as literals of
// its own, so a change here has to be made there too.
constexpr char16_t upArrowCharacter = 0xF700;
constexpr char16_t downArrowCharacter = 0xF701;
constexpr char16_t leftArrowCharacter = 0xF702;
constexpr char16_t rightArrowCharacter = 0xF703;
constexpr char16_t f1Character = 0xF704;
constexpr char16_t insertCharacter = 0xF727;
constexpr char16_t forwardDeleteCharacter = 0xF728;
constexpr char16_t homeCharacter = 0xF729;
constexpr char16_t endCharacter = 0xF72B;
constexpr char16_t pageUpCharacter = 0xF72C;
constexpr char16_t pageDownCharacter = 0xF72D;
constexpr char16_t clearCharacter = 0xF739;

struct NamedKey
{
    std::uint16_t code;
    QString characters;
};

// Keys that type no text of their own.
std::optional<NamedKey> namedKey(int key)
{
    if (key >= Qt::Key_F1 && key <= Qt::Key_F20) {
        // The characters run in sequence but the key codes do not, hence the table. F5 gives index
        // 4, so code 96 and U+F708. The range must not outgrow the 20 entries of functionKeys.
        const int index = key - Qt::Key_F1;
        return NamedKey{KeyCodes::functionKeys[index], QString(QChar(char16_t(f1Character + index)))};
    }
    switch (key) {
    // Return and keypad Enter type the same character; only the key code tells them apart.
    case Qt::Key_Return:
        return NamedKey{KeyCodes::returnKey, QStringLiteral("\r")};
    case Qt::Key_Enter:
        return NamedKey{KeyCodes::keypadEnter, QStringLiteral("\r")};
    // Qt reports Shift+Tab as Key_Backtab. It stays the Tab key here, and Shift is found in the
    // event's modifier flags.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return NamedKey{KeyCodes::tab, QStringLiteral("\t")};
    // Views get U+007F for Backspace, while KeyEquivalentRouter offers the menu U+0008 for the
    // same key, so the two forms cannot be compared directly.
    case Qt::Key_Backspace:
        return NamedKey{KeyCodes::deleteKey, QString(QChar(0x7F))};
    case Qt::Key_Escape:
        return NamedKey{KeyCodes::escape, QString(QChar(0x1B))};
    case Qt::Key_Delete:
        return NamedKey{KeyCodes::forwardDelete, QString(QChar(forwardDeleteCharacter))};
    case Qt::Key_Left:
        return NamedKey{KeyCodes::leftArrow, QString(QChar(leftArrowCharacter))};
    case Qt::Key_Right:
        return NamedKey{KeyCodes::rightArrow, QString(QChar(rightArrowCharacter))};
    case Qt::Key_Down:
        return NamedKey{KeyCodes::downArrow, QString(QChar(downArrowCharacter))};
    case Qt::Key_Up:
        return NamedKey{KeyCodes::upArrow, QString(QChar(upArrowCharacter))};
    case Qt::Key_Home:
        return NamedKey{KeyCodes::home, QString(QChar(homeCharacter))};
    case Qt::Key_End:
        return NamedKey{KeyCodes::end, QString(QChar(endCharacter))};
    case Qt::Key_PageUp:
        return NamedKey{KeyCodes::pageUp, QString(QChar(pageUpCharacter))};
    case Qt::Key_PageDown:
        return NamedKey{KeyCodes::pageDown, QString(QChar(pageDownCharacter))};
    case Qt::Key_Insert:
    case Qt::Key_Help:
        return NamedKey{KeyCodes::help, QString(QChar(insertCharacter))};
    case Qt::Key_Clear:
        return NamedKey{KeyCodes::keypadClear, QString(QChar(clearCharacter))};
    default:
        return std::nullopt;
    }
}

struct ModifierKey
{
    ModifierFlag flag;
    std::uint16_t code;
};

// The modifier keys by X11/evdev hardware code. The code decides where Qt's key would mislead:
// with Shift held, X11 reports the Alt key as Meta.
std::optional<ModifierKey> modifierKeyAt(quint32 scanCode)
{
    // Left and right keys have separate codes, which Key_Shift alone does not tell: 50 gives key
    // code 56 and 62 gives 60. The Ctrl keys (37, 105) stand for cmd and the Super keys (133, 134)
    // for ctrl, the same mapping as in modifierKey.
    switch (scanCode) {
    case 50:
        return ModifierKey{ModifierFlag::shift, KeyCodes::shift};
    case 62:
        return ModifierKey{ModifierFlag::shift, KeyCodes::rightShift};
    case 37:
        return ModifierKey{ModifierFlag::cmd, KeyCodes::command};
    case 105:
        return ModifierKey{ModifierFlag::cmd, KeyCodes::rightCommand};
    case 64:
        return ModifierKey{ModifierFlag::alt, KeyCodes::option};
    case 108:
        return ModifierKey{ModifierFlag::alt, KeyCodes::rightOption};
    case 133:
        return ModifierKey{ModifierFlag::ctrl, KeyCodes::control};
    case 134:
        return ModifierKey{ModifierFlag::ctrl, KeyCodes::rightControl};
    default:
        return std::nullopt;
    }
}

// Qt's key decides whether this is a modifier at all; the hardware code then decides which one.
// Key_Meta at code 64 therefore gives alt with key code 58, not ctrl. A code that modifierKeyAt
// does not know, such as 0 in an event without native data, leaves the answer from Qt's key, which
// names the left key except for Key_Super_R.
std::optional<ModifierKey> modifierKey(int key, quint32 scanCode)
{
    std::optional<ModifierKey> byKey;
    switch (key) {
    case Qt::Key_Shift:
        byKey = ModifierKey{ModifierFlag::shift, KeyCodes::shift};
        break;
    case Qt::Key_Control:
        byKey = ModifierKey{ModifierFlag::cmd, KeyCodes::command};
        break;
    case Qt::Key_Alt:
        byKey = ModifierKey{ModifierFlag::alt, KeyCodes::option};
        break;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
        byKey = ModifierKey{ModifierFlag::ctrl, KeyCodes::control};
        break;
    case Qt::Key_Super_R:
        byKey = ModifierKey{ModifierFlag::ctrl, KeyCodes::rightControl};
        break;
    default:
        // AltGr and the lock keys stay out even on a modifier's hardware code.
        return std::nullopt;
    }
    if (const auto byPlace = modifierKeyAt(scanCode))
        return byPlace;
    return byKey;
}

// Has to run before the fallback to the hardware code: a lock function mapped onto a letter's
// place would otherwise be reported as that letter.
bool isIgnoredKey(int key)
{
    switch (key) {
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_AltGr:
    case Qt::Key_Mode_switch:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

// Gives unknown for a character the keypad tables lack, so that translate can go on to the main
// block's code. Keypad Enter never gets here, as namedKey answers for it first.
std::uint16_t keypadCode(QChar character)
{
    switch (character.unicode()) {
    case '0':
        return KeyCodes::keypad0;
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
        // '7' gives 82 + 7 = 89. The run stops there because 90 is F20; 8 and 9 continue at 91 and
        // 92.
        return std::uint16_t(KeyCodes::keypad0 + (character.unicode() - '0'));
    case '8':
        return KeyCodes::keypad8;
    case '9':
        return KeyCodes::keypad9;
    // Layouts differ in which of the two the decimal key types; both mean the same key.
    case '.':
    case ',':
        return KeyCodes::keypadDecimal;
    case '*':
        return KeyCodes::keypadMultiply;
    case '+':
        return KeyCodes::keypadPlus;
    case '/':
        return KeyCodes::keypadDivide;
    case '-':
        return KeyCodes::keypadMinus;
    case '=':
        return KeyCodes::keypadEquals;
    default:
        return KeyCodes::unknown;
    }
}

bool isControlCharacter(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

bool isPrintable(const QString& text)
{
    // Empty text counts as not printable, which sends translate to its fallback instead of leaving
    // the characters empty.
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (isControlCharacter(c))
            return false;
    }
    return true;
}

// The character a Qt key code stands for. Qt names letter keys by their capital; only Shift may
// choose the case here.
QString characterOfKey(int key, bool shift)
{
    const char32_t code = char32_t(key);
    // Going through UCS-4 keeps characters above U+FFFF whole, as a surrogate pair; a single QChar
    // could not hold them.
    const QString text = QString::fromUcs4(&code, 1);
    return shift ? text.toUpper() : text.toLower();
}

// Letters of a script other than Latin (Cyrillic, Greek, ...): shortcuts never name those.
bool isOtherScript(int key)
{
    // ASCII and Latin-1 are settled without a lookup. Beyond them, Common and Inherited cover
    // signs and combining marks shared between scripts, which keep their own character.
    if (key <= 0xFF)
        return false;
    const QChar::Script script = QChar::script(char32_t(key));
    return script != QChar::Script_Latin && script != QChar::Script_Common
        && script != QChar::Script_Inherited;
}

} // namespace

namespace KeyEventTranslation {

std::uint16_t keyCodeForCharacter(QChar character)
{
    // Built once, on the first call. Each string lists the characters that share one key, without
    // and with Shift.
    static const std::array<std::uint16_t, 128> table = [] {
        std::array<std::uint16_t, 128> codes{};
        // Zero cannot mark an empty slot, because 0 is the code of the A key.
        codes.fill(KeyCodes::unknown);
        const auto set = [&codes](const char* characters, std::uint16_t code) {
            for (const char* c = characters; *c; ++c)
                codes[static_cast<unsigned char>(*c)] = code;
        };
        set("aA", 0), set("sS", 1), set("dD", 2), set("fF", 3), set("hH", 4), set("gG", 5), set("zZ", 6);
        set("xX", 7), set("cC", 8), set("vV", 9), set("bB", 11), set("qQ", 12), set("wW", 13);
        set("eE", 14), set("rR", 15), set("yY", 16), set("tT", 17), set("1!", 18), set("2@", 19);
        set("3#", 20), set("4$", 21), set("6^", 22), set("5%", 23), set("=+", 24), set("9(", 25);
        set("7&", 26), set("-_", 27), set("8*", 28), set("0)", 29), set("]}", 30), set("oO", 31);
        set("uU", 32), set("[{", 33), set("iI", 34), set("pP", 35), set("lL", 37), set("jJ", 38);
        set("'\"", 39), set("kK", 40), set(";:", 41), set("\\|", 42), set(",<", 43), set("/?", 44);
        set("nN", 45), set("mM", 46), set(".>", 47), set(" ", 49), set("`~", 50);
        return codes;
    }();
    return character.unicode() < 128 ? table[character.unicode()] : KeyCodes::unknown;
}

std::optional<std::pair<QChar, QChar>> usCharactersForScanCode(quint32 scanCode)
{
    // Rows of the main block by evdev code; X11 and Qt's Wayland backend add 8.
    struct Row
    {
        // The index is checked against the length of `unshifted` alone, so `shifted` must be just
        // as long. Codes within a row are consecutive; a gap in the numbering, such as 14 and 15
        // after the digits, needs a new row.
        quint32 firstEvdevCode;
        const char* unshifted;
        const char* shifted;
    };
    static constexpr Row rows[] = {
        {2, "1234567890-=", "!@#$%^&*()_+"},
        {16, "qwertyuiop[]", "QWERTYUIOP{}"},
        {30, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
        {43, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
        {57, " ", " "},
    };
    // The subtraction below is unsigned and would wrap for smaller codes, including the 0 of an
    // event without native data.
    if (scanCode < 8)
        return std::nullopt;
    const quint32 evdev = scanCode - 8;
    for (const Row& row : rows) {
        const quint32 length = quint32(std::char_traits<char>::length(row.unshifted));
        if (evdev >= row.firstEvdevCode && evdev < row.firstEvdevCode + length) {
            // Hardware code 54 is evdev 46, which falls in the row starting at 43 with index 3:
            // 'c' and 'C'.
            const quint32 index = evdev - row.firstEvdevCode;
            return std::pair{QChar(row.unshifted[index]), QChar(row.shifted[index])};
        }
    }
    return std::nullopt;
}

std::optional<KeyEvent> translate(const QKeyEvent& event)
{
    const bool press = event.type() == QEvent::KeyPress;
    if (!press && event.type() != QEvent::KeyRelease)
        return std::nullopt;
    // A held key is one press until it is really let go: Qt's repeat releases are noise.
    if (!press && event.isAutoRepeat())
        return std::nullopt;

    const int key = event.key();
    const Qt::KeyboardModifiers qtFlags = event.modifiers();
    ModifierFlags flags = modifierFlags(qtFlags);
    const quint32 scanCode = event.nativeScanCode();
    const double timestamp = double(event.timestamp()) / 1000.0;

    if (isIgnoredKey(key))
        return std::nullopt;

    if (const auto modifier = modifierKey(key, scanCode)) {
        // Repeat releases are already gone, so this drops the repeated presses of a held modifier:
        // its flag has not changed.
        if (event.isAutoRepeat())
            return std::nullopt;
        // QKeyEvent::modifiers() flips the bit of Qt's own idea of the key, which is the wrong bit
        // when X11 calls Alt "Meta"; the window system's state is taken instead, and the key itself
        // decides its own flag, as platforms differ on reporting the state before or after it.
        ModifierFlags others = modifierFlags(static_cast<const QInputEvent&>(event).modifiers());
        others.setFlag(modifier->flag, press);
        flags = others;
        KeyEvent result = KeyEvent::flagsChanged(flags, modifier->code);
        result.timestamp = timestamp;
        return result;
    }

    KeyEvent result;
    result.type = press ? KeyEvent::Type::keyDown : KeyEvent::Type::keyUp;
    result.modifierFlags = flags;
    result.isRepeat = press && event.isAutoRepeat();
    result.timestamp = timestamp;

    // Comes before any use of event.text(), so these keys carry the same characters whatever
    // modifiers are held.
    if (const auto named = namedKey(key)) {
        result.keyCode = named->code;
        result.characters = named->characters;
        result.charactersIgnoringModifiers = named->characters;
        return result;
    }

    const bool shift = qtFlags.testFlag(Qt::ShiftModifier);
    QString ignoring;
    // Qt's code for a typing key is the character's code point; keys that type nothing start at
    // Key_Escape, far above Unicode's range.
    const bool typesCharacter = key >= 0x20 && key < Qt::Key_Escape;
    // Cyrillic U+0421 at hardware code 54 is another script, so it becomes "c" and gets key code
    // 8. With no US key at that place it keeps its own letter, and the event's text serves only
    // when Qt's key is no character at all.
    if (typesCharacter && !isOtherScript(key)) {
        ignoring = characterOfKey(key, shift);
    } else if (const auto us = usCharactersForScanCode(scanCode)) {
        // A layout without Latin letters: the US key at the same place.
        ignoring = QString(shift ? us->second : us->first);
    } else if (typesCharacter) {
        ignoring = characterOfKey(key, shift);
    } else if (isPrintable(event.text())) {
        ignoring = event.text();
    }

    const QString text = event.text();
    result.charactersIgnoringModifiers = ignoring;
    // Ctrl turns letters into control characters in Qt's text; the views want the letter.
    result.characters = isPrintable(text) ? text : ignoring;

    if (!ignoring.isEmpty()) {
        const QChar first = ignoring.at(0);
        // The keypad flag picks between keys that type the same character: '7' is 89 on the keypad
        // and 26 in the main block. A keypad character without a code of its own takes the main
        // block's.
        result.keyCode = qtFlags.testFlag(Qt::KeypadModifier) ? keypadCode(first) : KeyCodes::unknown;
        if (result.keyCode == KeyCodes::unknown)
            result.keyCode = keyCodeForCharacter(first.toLower());
    }
    if (result.keyCode == KeyCodes::unknown) {
        // A character the US keyboard does not type ("é" on its own key): the code of the place.
        if (const auto us = usCharactersForScanCode(scanCode))
            result.keyCode = keyCodeForCharacter(us->first);
    }
    // Either half is enough: a character with no known code still goes out with KeyCodes::unknown,
    // so receivers must expect that value.
    if (result.keyCode == KeyCodes::unknown && result.characters.isEmpty())
        return std::nullopt;
    return result;
}

} // namespace KeyEventTranslation

} // namespace mosaro
