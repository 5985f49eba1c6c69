/*
 * Qt key events are translated into the program's own key events and compared with a table. Each
 * row holds the data of one Qt event and what must come of it, or no type where the event has to
 * be dropped; one test builds the event from the row, translates it and compares field by field.
 * The other tests check the flags of a keypad key and the US keyboard tables, which are asked
 * directly without an event.
 */
#include "platform/KeyEventTranslation.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

using namespace mosaro;

namespace {

// X11 hardware codes (evdev + 8) of a few keys, as Qt reports them.
constexpr quint32 scanC = 54;
constexpr quint32 scanF = 41;
// The evdev code of right Shift is 54, the same number as scanC, so leaving out the offset of 8
// would mix up the two keys.
constexpr quint32 scanRightShift = 62;
constexpr quint32 scanLeftAlt = 64;

// Rows fill the fields by position, so their order matters: those up to scanCode describe the Qt
// event, the rest the result. A scan code of 0 means the event brings none. A dropped event leaves
// the fields after type at their defaults, which are then not compared.
struct Case
{
    const char* name;
    QEvent::Type qtType;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    bool autoRepeat;
    quint32 scanCode;
    // Expected; no type means the event is dropped.
    std::optional<KeyEvent::Type> type{};
    // Unknown cannot be zero, because 0 is the code of the A key.
    std::uint16_t keyCode = KeyCodes::unknown;
    QString characters{};
    // Shift still counts here, so Shift+A gives a capital A. For a Cyrillic letter with a known
    // scan code it is the US letter on that key.
    QString ignoring{};
    // The state after the event. A Shift press may arrive without the Shift modifier and still
    // expects it; a Control release arrives with Ctrl and Shift and expects Shift alone.
    ModifierFlags flags{};
    bool isRepeat = false;
};

const QString upArrow(QChar(0xF700));

std::vector<Case> cases()
{
    using T = KeyEvent::Type;
    const auto down = QEvent::KeyPress;
    const auto up = QEvent::KeyRelease;
    const Qt::KeyboardModifiers none;
    const ModifierFlags noFlags;
    // Function keys count up from U+F704, so F20 is U+F704 + 19 = U+F717. Backspace gives U+007F,
    // while forward Delete, whose Qt text is U+007F, gives U+F728, so Qt's text cannot be passed
    // on as it is. U+0441 on scan code 54 gets the key code and plain letter of C; U+011B on scan
    // code 11 gets a key code, 19, but keeps its own letter.
    return {
        {"letter", down, Qt::Key_A, none, "a", false, 0, T::keyDown, 0, "a", "a", noFlags},
        {"shifted letter keeps its case", down, Qt::Key_A, Qt::ShiftModifier, "A", false, 0, T::keyDown, 0,
            "A", "A", ModifierFlag::shift},
        {"Ctrl is cmd and gives no control character", down, Qt::Key_C, Qt::ControlModifier, "\x03", false, 0,
            T::keyDown, KeyCodes::c, "c", "c", ModifierFlag::cmd},
        {"Meta is ctrl, Alt is alt", down, Qt::Key_I, Qt::MetaModifier | Qt::AltModifier, "i", false, 0,
            T::keyDown, 34, "i", "i", ModifierFlags{ModifierFlag::ctrl} | ModifierFlag::alt},
        {"Shift+= types plus on the = key", down, Qt::Key_Plus, Qt::ShiftModifier, "+", false, 0, T::keyDown,
            24, "+", "+", ModifierFlag::shift},
        {"keypad plus", down, Qt::Key_Plus, Qt::KeypadModifier, "+", false, 0, T::keyDown,
            KeyCodes::keypadPlus, "+", "+", noFlags},
        {"keypad digit", down, Qt::Key_5, Qt::KeypadModifier, "5", false, 0, T::keyDown, 87, "5", "5",
            noFlags},
        {"keypad Enter", down, Qt::Key_Enter, Qt::KeypadModifier, "\r", false, 0, T::keyDown,
            KeyCodes::keypadEnter, "\r", "\r", noFlags},
        {"Return", down, Qt::Key_Return, none, "\r", false, 0, T::keyDown, KeyCodes::returnKey, "\r", "\r",
            noFlags},
        {"Tab", down, Qt::Key_Tab, none, "\t", false, 0, T::keyDown, KeyCodes::tab, "\t", "\t", noFlags},
        {"Shift+Tab arrives as Backtab", down, Qt::Key_Backtab, Qt::ShiftModifier, "", false, 0, T::keyDown,
            KeyCodes::tab, "\t", "\t", ModifierFlag::shift},
        {"Space", down, Qt::Key_Space, none, " ", false, 0, T::keyDown, KeyCodes::space, " ", " ", noFlags},
        {"Backspace", down, Qt::Key_Backspace, none, "\b", false, 0, T::keyDown, KeyCodes::deleteKey,
            QString(QChar(0x7F)), QString(QChar(0x7F)), noFlags},
        {"Escape", down, Qt::Key_Escape, none, "\x1b", false, 0, T::keyDown, KeyCodes::escape, "\x1b", "\x1b",
            noFlags},
        {"forward Delete", down, Qt::Key_Delete, none, "\x7f", false, 0, T::keyDown, KeyCodes::forwardDelete,
            QString(QChar(0xF728)), QString(QChar(0xF728)), noFlags},
        {"Up arrow with Ctrl+Alt", down, Qt::Key_Up, Qt::ControlModifier | Qt::AltModifier, "", false, 0,
            T::keyDown, KeyCodes::upArrow, upArrow, upArrow,
            ModifierFlags{ModifierFlag::cmd} | ModifierFlag::alt},
        {"Left arrow", down, Qt::Key_Left, none, "", false, 0, T::keyDown, KeyCodes::leftArrow,
            QString(QChar(0xF702)), QString(QChar(0xF702)), noFlags},
        {"F1", down, Qt::Key_F1, none, "", false, 0, T::keyDown, KeyCodes::f1, QString(QChar(0xF704)),
            QString(QChar(0xF704)), noFlags},
        {"F20", down, Qt::Key_F20, none, "", false, 0, T::keyDown, KeyCodes::f20, QString(QChar(0xF717)),
            QString(QChar(0xF717)), noFlags},
        {"auto-repeat press is a repeat", down, Qt::Key_Z, none, "z", true, 0, T::keyDown, KeyCodes::z, "z",
            "z", noFlags, true},
        {"auto-repeat release is dropped", up, Qt::Key_Z, none, "z", true, 0, std::nullopt},
        {"real release", up, Qt::Key_Z, none, "z", false, 0, T::keyUp, KeyCodes::z, "z", "z", noFlags},
        {"Cyrillic letter with Ctrl names the US key", down, 0x0441, Qt::ControlModifier,
            QString(QChar(0x0441)), false, scanC, T::keyDown, KeyCodes::c, QString(QChar(0x0441)), "c",
            ModifierFlag::cmd},
        {"Cyrillic letter alone names the US key", down, 0x0430, none, QString(QChar(0x0430)), false, scanF,
            T::keyDown, 3, QString(QChar(0x0430)), "f", noFlags},
        {"Cyrillic without a scan code keeps its letter", down, 0x0430, none, QString(QChar(0x0430)), false,
            0, T::keyDown, KeyCodes::unknown, QString(QChar(0x0430)), QString(QChar(0x0430)), noFlags},
        {"Latin letters beyond Latin-1 stay themselves", down, 0x011B, none, QString(QChar(0x011B)), false,
            11, T::keyDown, 19, QString(QChar(0x011B)), QString(QChar(0x011B)), noFlags},
        {"Shift press is a modifier change", down, Qt::Key_Shift, none, "", false, 0, T::flagsChanged,
            KeyCodes::shift, "", "", ModifierFlag::shift},
        {"right Shift by scan code", down, Qt::Key_Shift, Qt::ShiftModifier, "", false, scanRightShift,
            T::flagsChanged, KeyCodes::rightShift, "", "", ModifierFlag::shift},
        {"X11 reports Alt as Meta while Shift is down", down, Qt::Key_Meta, Qt::ShiftModifier, "", false,
            scanLeftAlt, T::flagsChanged, KeyCodes::option, "", "",
            ModifierFlags{ModifierFlag::alt} | ModifierFlag::shift},
        {"AltGr is no modifier", down, Qt::Key_AltGr, none, "", false, 108, std::nullopt},
        {"Alt press while Shift is down", down, Qt::Key_Alt, Qt::ShiftModifier, "", false, 0, T::flagsChanged,
            KeyCodes::option, "", "", ModifierFlags{ModifierFlag::alt} | ModifierFlag::shift},
        {"Super release clears ctrl", up, Qt::Key_Super_L, Qt::MetaModifier, "", false, 0, T::flagsChanged,
            KeyCodes::control, "", "", noFlags},
        {"Control release clears cmd, keeps Shift", up, Qt::Key_Control,
            Qt::ControlModifier | Qt::ShiftModifier, "", false, 0, T::flagsChanged, KeyCodes::command, "", "",
            ModifierFlag::shift},
        {"repeated modifier press is dropped", down, Qt::Key_Shift, Qt::ShiftModifier, "", true, 0,
            std::nullopt},
        {"Caps Lock is dropped", down, Qt::Key_CapsLock, none, "", false, 0, std::nullopt},
        {"a key with neither code nor text is dropped", down, Qt::Key_VolumeUp, none, "", false, 0,
            std::nullopt},
    };
}

} // namespace

TEST(KeyEventTranslation, TranslatesQtKeyEvents)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        // Of the native values only the scan code is given; the virtual key and native modifiers
        // are 0, so the translation cannot lean on them.
        const QKeyEvent qtEvent(c.qtType, c.key, c.modifiers, c.scanCode, 0, 0, c.text, c.autoRepeat);
        const auto event = KeyEventTranslation::translate(qtEvent);
        ASSERT_EQ(event.has_value(), c.type.has_value());
        // The assertion above has shown that the row expects a drop too, so there is nothing more
        // to compare.
        if (!event)
            continue;
        EXPECT_EQ(event->type, *c.type);
        EXPECT_EQ(event->keyCode, c.keyCode);
        EXPECT_EQ(event->characters, c.characters);
        EXPECT_EQ(event->charactersIgnoringModifiers, c.ignoring);
        EXPECT_EQ(event->modifierFlags, c.flags);
        EXPECT_EQ(event->isRepeat, c.isRepeat);
    }
}

// Qt's keypad bit chooses the key but sets no flag: without a scan code it alone tells the keypad
// 7, code 89, from the 7 of the main row. The group switch bit leaves no flag either.
TEST(KeyEventTranslation, CapsLockAndKeypadFlagsNeverTakePart)
{
    const QKeyEvent qtEvent(QEvent::KeyPress, Qt::Key_7, Qt::KeypadModifier | Qt::GroupSwitchModifier, "7");
    const auto event = KeyEventTranslation::translate(qtEvent);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->modifierFlags, ModifierFlags{});
    EXPECT_EQ(event->keyCode, 89);
}

TEST(KeyEventTranslation, UsKeyboardTables)
{
    // Every printable US character has a code, and the scan-code table agrees with it.
    const QString printable = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789-=[]\\;',./` ");
    for (QChar c : printable)
        EXPECT_NE(KeyEventTranslation::keyCodeForCharacter(c), KeyCodes::unknown) << c.toLatin1();
    // Scan codes that have no US characters give nothing and are passed over.
    for (quint32 scan = 0; scan < 256; ++scan) {
        const auto us = KeyEventTranslation::usCharactersForScanCode(scan);
        if (!us)
            continue;
        // The two characters of a scan code share one physical key, so both must lead to the same
        // key code, just as plus has the code of the = key, 24, in the table of cases.
        EXPECT_EQ(KeyEventTranslation::keyCodeForCharacter(us->first),
            KeyEventTranslation::keyCodeForCharacter(us->second))
            << scan;
    }
    // U+00E9 is on no US key, and it must not fall back to the code of a similar letter such as e.
    EXPECT_EQ(KeyEventTranslation::keyCodeForCharacter(QChar(0x00E9)), KeyCodes::unknown);
}
