/*
 * Follows a shortcut from a Qt key press to a canonical string such as "cmd+shift+o", through
 * overrides laid over the defaults of the command table, and out again as display text, menu key
 * or global hot key. Command lookup compares strings exactly, so the canonical modifier order cmd,
 * alt, shift, ctrl matters there, while display and hot keys accept other orders. An unbound
 * command reads as nullopt and is stored as an empty string. Validation also depends on the
 * gesture bindings, which live in the same settings store. Tests that write to that store directly
 * call reload() before they read the overrides or migrate them.
 */
#include "support/StoreFixture.h"

#include "platform/KeyEventTranslation.h"
#include "platform/MenuRenderer.h"
#include "stores/Commands.h"
#include "stores/GestureStore.h"
#include "stores/ShortcutStore.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <X11/keysym.h>

using namespace mosaro;

namespace {

using ShortcutStoreTest = FreshStoreTest;

// Chains translation and naming. A press that cannot be translated and a key that has no name both
// end as nullopt, so a caller cannot tell them apart.
std::optional<QString> comboOfQtKey(int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    const QKeyEvent qtEvent(QEvent::KeyPress, key, modifiers, text);
    const auto event = KeyEventTranslation::translate(qtEvent);
    if (!event)
        return std::nullopt;
    return ShortcutStore::combo(*event);
}

const QString emDash(QChar(0x2014));

} // namespace

TEST_F(ShortcutStoreTest, CombinationsOfRealKeyEvents)
{
    struct Case
    {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        std::optional<QString> combo;
    };
    // A default-constructed QFlags holds no bits.
    const Qt::KeyboardModifiers none;
    // Qt's Control becomes cmd and Meta becomes ctrl, written in the order cmd, alt, shift, ctrl.
    // The typed text can be misleading: Ctrl+O delivers a control character but must give "cmd+o",
    // and F5 ignores its text altogether. Shift is kept here, unlike in gesture bindings, so
    // Shift+= gives "shift+plus". The plus key is spelled out because "+" separates the parts.
    const std::vector<Case> cases{
        {"Return", Qt::Key_Return, none, "\r", "return"},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", "return"},
        {"Backspace", Qt::Key_Backspace, none, "\b", "delete"},
        {"forward Delete", Qt::Key_Delete, none, "\x7f", "delete"},
        {"Escape", Qt::Key_Escape, none, "\x1b", "esc"},
        {"Space", Qt::Key_Space, none, " ", "space"},
        {"Tab", Qt::Key_Tab, none, "\t", "tab"},
        {"F5 whatever it types", Qt::Key_F5, none, "x", "f5"},
        {"Shift+= is shift+plus", Qt::Key_Plus, Qt::ShiftModifier, "+", "shift+plus"},
        {"keypad plus", Qt::Key_Plus, Qt::KeypadModifier, "+", "plus"},
        {"Ctrl+O is cmd+o", Qt::Key_O, Qt::ControlModifier, "\x0f", "cmd+o"},
        {"Ctrl+Shift+O", Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier, "\x0f", "cmd+shift+o"},
        {"all four modifiers in canonical order", Qt::Key_K,
            Qt::MetaModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier, "k",
            "cmd+alt+shift+ctrl+k"},
        {"Ctrl+Alt+Up", Qt::Key_Up, Qt::ControlModifier | Qt::AltModifier, "", "cmd+alt+up"},
        {"Alt+Meta+I", Qt::Key_I, Qt::AltModifier | Qt::MetaModifier, "i", "alt+ctrl+i"},
        {"bracket", Qt::Key_BracketLeft, none, "[", "["},
        {"Ctrl+comma", Qt::Key_Comma, Qt::ControlModifier, ",", "cmd+,"},
        {"a key with no name", Qt::Key_VolumeUp, none, "", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(comboOfQtKey(c.key, c.modifiers, c.text), c.combo) << c.name;
}

TEST_F(ShortcutStoreTest, KeyNamesOfBuiltEvents)
{
    // The self check builds these with the same characters for both fields.
    EXPECT_EQ(ShortcutStore::keyName(KeyEvent::keyDown("\r", KeyCodes::keypadEnter)), "return");
    // With no characters to go by, the name has to come from the key code.
    EXPECT_EQ(ShortcutStore::keyName(KeyEvent::keyDown("", KeyCodes::f1)), "f1");
    EXPECT_EQ(ShortcutStore::keyName(KeyEvent::keyDown("+", KeyCodes::keypadPlus)), "plus");
    // Letters are lowered, so a capital from Shift or Caps Lock names the same key.
    EXPECT_EQ(ShortcutStore::keyName(KeyEvent::keyDown("Z", KeyCodes::z)), "z");
    EXPECT_EQ(ShortcutStore::keyName(KeyEvent::keyDown("", KeyCodes::unknown)), std::nullopt);
    // A modifier cannot stand in for a missing key name: the result is nullopt, not a dangling
    // "cmd+".
    EXPECT_EQ(
        ShortcutStore::combo(KeyEvent::keyDown("", KeyCodes::unknown, ModifierFlag::cmd)), std::nullopt);
}

TEST_F(ShortcutStoreTest, DefaultCombinationsOfTheTable)
{
    const std::vector<std::pair<const char*, std::optional<QString>>> cases{
        {"open", "cmd+o"},
        {"loadImages", "cmd+shift+o"},
        {"exportImages", "cmd+alt+e"},
        {"settings", "cmd+,"},
        {"delete", "delete"},
        {"flipH", "f"},
        {"imageZoomIn", "="},
        {"clickThrough", "alt+ctrl+i"},
        {"increaseOpacity", "cmd+alt+up"},
        {"decreaseOpacity", "cmd+alt+down"},
        {"fullscreen", "cmd+ctrl+f"},
        {"fitBoard", "cmd+0"},
        {"toggleGrid", std::nullopt},
        {"togglePlayback", std::nullopt},
        {"toggleSubViewGrid", std::nullopt},
    };
    for (const auto& [id, combo] : cases) {
        // Every id in this list must exist in the table, since the result of spec() is
        // dereferenced unchecked.
        EXPECT_EQ(ShortcutStore::defaultCombo(*Commands::spec(id)), combo) << id;
        EXPECT_EQ(ShortcutStore::effectiveCombo(id), combo) << id;
    }
    // An unknown id answers like an unbound command.
    EXPECT_EQ(ShortcutStore::effectiveCombo("about"), std::nullopt);

    // A row built by hand reaches key characters that need their own names. U+007F gives "delete",
    // the same name that the table's own delete row gets from U+0008.
    CommandSpec special{"x", "X", "Edit", QString(QChar(0x7F)), {}, std::nullopt, false};
    EXPECT_EQ(ShortcutStore::defaultCombo(special), "delete");
    special.key = QString(QChar(0x1B));
    EXPECT_EQ(ShortcutStore::defaultCombo(special), "esc");
    special.key = " ";
    EXPECT_EQ(ShortcutStore::defaultCombo(special), "space");
    special.key = "+";
    special.modifiers = ModifierFlag::cmd;
    EXPECT_EQ(ShortcutStore::defaultCombo(special), "cmd+plus");
    // The cmd modifier is still set from the step before, so this also shows that an empty key
    // gives no combination at all, whatever the modifiers.
    special.key = "";
    EXPECT_EQ(ShortcutStore::defaultCombo(special), std::nullopt);
}

TEST_F(ShortcutStoreTest, CommandLookupNeedsTheWholeCombination)
{
    // Three commands share the letter f and differ only in modifiers, so a lookup must not fall
    // back to the bare key.
    EXPECT_EQ(ShortcutStore::command("f"), "flipH");
    EXPECT_EQ(ShortcutStore::command("cmd+f"), "flipBoard");
    EXPECT_EQ(ShortcutStore::command("cmd+ctrl+f"), "fullscreen");
    EXPECT_EQ(ShortcutStore::command("0"), "resetImage");
    EXPECT_EQ(ShortcutStore::command("cmd+0"), "fitBoard");
    EXPECT_EQ(ShortcutStore::command("ctrl+cmd+f"), std::nullopt) << "lookups compare canonical strings only";
    EXPECT_EQ(ShortcutStore::command("cmd+y"), std::nullopt);
}

TEST_F(ShortcutStoreTest, OverridesUnbindRebindAndPersist)
{
    ShortcutStore::setCombo(std::nullopt, "flipH");
    EXPECT_EQ(ShortcutStore::effectiveCombo("flipH"), std::nullopt);
    EXPECT_EQ(ShortcutStore::display(ShortcutStore::effectiveCombo("flipH")), emDash);
    EXPECT_EQ(ShortcutStore::command("f"), std::nullopt);
    // Unbinding hides the default but leaves it unchanged in the command table, which is what a
    // reset relies on.
    EXPECT_EQ(ShortcutStore::defaultCombo(*Commands::spec("flipH")), "f");

    ShortcutStore::setCombo("shift+k", "togglePlayback");
    EXPECT_EQ(ShortcutStore::command("shift+k"), "togglePlayback");
    // Stored overrides are used as they are, not normalised again.
    ShortcutStore::setCombo("Shift+K", "addNote");
    EXPECT_EQ(ShortcutStore::effectiveCombo("addNote"), "Shift+K");

    // The map tells three states apart: an empty string for an unbound command, text for a rebound
    // one, and no entry for a command that keeps its default.
    EXPECT_EQ(store().stringMap(ShortcutStore::overridesKey),
        (std::map<QString, QString>{{"flipH", ""}, {"togglePlayback", "shift+k"}, {"addNote", "Shift+K"}}));
    // A second store opened on the same file sees the same map, which shows that the overrides
    // reached the disk and not just memory.
    EXPECT_EQ(SettingsStore(store().filePath()).stringMap(ShortcutStore::overridesKey),
        store().stringMap(ShortcutStore::overridesKey));

    ShortcutStore::resetDefaults();
    EXPECT_EQ(ShortcutStore::effectiveCombo("flipH"), "f");
    EXPECT_EQ(store().stringMap(ShortcutStore::overridesKey), (std::map<QString, QString>{}));
}

TEST_F(ShortcutStoreTest, MalformedStoredOverridesCountAsNone)
{
    // Three of these values are not objects at all. The object holds one good and one bad entry,
    // and both are dropped: flipH stays "f" although "g" was stored for it.
    const std::vector<QJsonValue> stored{QJsonValue(QStringLiteral("cmd+o")), QJsonValue(3),
        QJsonObject{{"flipH", "g"}, {"open", 1}}, QJsonArray::fromStringList({"flipH", "g"})};
    for (const QJsonValue& value : stored) {
        store().setValue(ShortcutStore::overridesKey, value);
        // As at the next start: the cache reads the store again.
        store().reload();
        EXPECT_TRUE(ShortcutStore::overrides().empty());
        EXPECT_EQ(ShortcutStore::effectiveCombo("flipH"), "f");
    }
}

TEST_F(ShortcutStoreTest, MigrationDropsOverridesOfChangedDefaults)
{
    // Below version 2, migration removes the entries for flipBoard, fitBoard and toggleSubViewGrid
    // and keeps the one for open. The empty string for fitBoard goes too, so a command that was
    // unbound gets its default back.
    const std::map<QString, QString> stored{
        {"flipBoard", "cmd+shift+f"}, {"fitBoard", ""}, {"open", "cmd+k"}, {"toggleSubViewGrid", "g"}};
    struct Case
    {
        const char* name;
        // Nullopt leaves the version key unwritten, which migration treats like version 1.
        std::optional<long long> version;
        std::map<QString, QString> expected;
    };
    const std::vector<Case> cases{
        {"no version", std::nullopt, {{"open", "cmd+k"}}},
        {"version 1", 1, {{"open", "cmd+k"}}},
        {"version 2", 2, stored},
        {"a later version", 3, stored},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own store: a version left by the case before would make migration
        // skip its work.
        store().usePrivateStore();
        store().setStringMap(ShortcutStore::overridesKey, stored);
        if (c.version)
            store().setInteger(ShortcutStore::defaultsVersionKey, *c.version);
        store().reload();

        ShortcutStore::migrateDefaultsIfNeeded();
        // Checks the overrides as ShortcutStore reports them and then the stored map, since the
        // two could drift apart.
        EXPECT_EQ(ShortcutStore::overrides(), c.expected);
        EXPECT_EQ(store().stringMap(ShortcutStore::overridesKey), c.expected);
        // The version is only ever raised: none or 1 becomes 2, while 3 stays 3. The LL suffix
        // gives both arguments of std::max the same type, without which the call would not
        // compile.
        EXPECT_EQ(
            store().integerValue(ShortcutStore::defaultsVersionKey), std::max(c.version.value_or(0), 2LL));
    }

    store().usePrivateStore();
    ShortcutStore::migrateDefaultsIfNeeded();
    EXPECT_EQ(store().stringMap(ShortcutStore::overridesKey), (std::map<QString, QString>{}))
        << "a first start writes an empty map";
    EXPECT_EQ(store().integerValue(ShortcutStore::defaultsVersionKey), 2);
}

TEST_F(ShortcutStoreTest, Display)
{
    // Symbols come out in the order ctrl, alt, shift, cmd, whatever order the string has; the two
    // spellings with all four modifiers show the same text. An unknown modifier such as "hyper" is
    // dropped, and a string without a key, such as "+", shows the dash.
    const std::vector<std::pair<std::optional<QString>, QString>> cases{
        {std::nullopt, emDash},
        {"", emDash},
        {"+", emDash},
        {"cmd+alt+shift+ctrl+k", QStringLiteral("\u2303\u2325\u21E7\u2318K")},
        {"ctrl+shift+alt+cmd+k", QStringLiteral("\u2303\u2325\u21E7\u2318K")},
        {"cmd+plus", QStringLiteral("\u2318+")},
        {"shift+plus", QStringLiteral("\u21E7+")},
        {"cmd+alt+up", QStringLiteral("\u2325\u2318\u2191")},
        {"delete", QStringLiteral("\u232B")},
        {"esc", "esc"},
        {"space", "Space"},
        {"return", QStringLiteral("\u21A9")},
        {"tab", QStringLiteral("\u21E5")},
        {"left", QStringLiteral("\u2190")},
        {"right", QStringLiteral("\u2192")},
        {"down", QStringLiteral("\u2193")},
        {"cmd+f5", QStringLiteral("\u2318F5")},
        {"cmd+,", QStringLiteral("\u2318,")},
        {"[", "["},
        {"hyper+k", "K"},
    };
    for (const auto& [combo, text] : cases)
        EXPECT_EQ(ShortcutStore::display(combo), text) << combo.value_or("(none)").toStdString();
}

// What a person reads names the keys as the menus do on Linux (cmd is Ctrl, ctrl is Meta), while
// display() above keeps the symbol form.
TEST_F(ShortcutStoreTest, KeyTextUsesTheMenusLinuxNames)
{
    // The names follow the order Meta, Ctrl, Alt, Shift, which is neither the canonical order nor
    // that of the symbols: "alt+ctrl+i" reads "Meta+Alt+I".
    const std::vector<std::pair<std::optional<QString>, QString>> cases{
        {std::nullopt, emDash},
        {"", emDash},
        {"+", emDash},
        {"cmd+o", "Ctrl+O"},
        {"cmd+shift+o", "Ctrl+Shift+O"},
        {"alt+ctrl+i", "Meta+Alt+I"},
        {"cmd+alt+shift+ctrl+k", "Meta+Ctrl+Alt+Shift+K"},
        {"cmd+plus", "Ctrl++"},
        {"delete", "Backspace"},
        {"esc", "Esc"},
        {"space", "Space"},
        {"return", "Return"},
        {"tab", "Tab"},
        {"cmd+left", "Ctrl+Left"},
        {"cmd+f5", "Ctrl+F5"},
        {"cmd+,", "Ctrl+,"},
        {"[", "["},
    };
    for (const auto& [combo, text] : cases) {
        EXPECT_EQ(ShortcutStore::keyText(combo), text) << combo.value_or("(none)").toStdString();
        // Rows that show the dash have no menu key to compare. "+" is not empty, so it takes the
        // test on the text to leave it out.
        if (combo && !combo->isEmpty() && text != emDash) {
            const auto equivalent = ShortcutStore::menuKeyEquivalent(*combo);
            ASSERT_TRUE(equivalent);
            EXPECT_EQ(MenuRenderer::keyText(*equivalent), text) << "the menu shows the same text";
        }
    }
}

TEST_F(ShortcutStoreTest, MenuKeyEquivalents)
{
    const ModifierFlags cmd = ModifierFlag::cmd;
    // Arrows and function keys are single characters from the private use area. Function keys run
    // on from F1 at 0xF704, so F5 is 0xF708 and F20 is 0xF717. Letters stay lower case with Shift
    // carried as a flag, an unknown modifier is ignored, and a key without a mapping, such as
    // Home, gives no equivalent.
    const std::vector<std::pair<QString, std::optional<KeyEquivalent>>> cases{
        {"cmd+left", KeyEquivalent{QString(QChar(0xF702)), cmd}},
        {"cmd+f1", KeyEquivalent{QString(QChar(0xF704)), cmd}},
        {"cmd+f5", KeyEquivalent{QString(QChar(0xF708)), cmd}},
        {"cmd+f20", KeyEquivalent{QString(QChar(0xF717)), cmd}},
        {"cmd+alt+up", KeyEquivalent{QString(QChar(0xF700)), cmd | ModifierFlag::alt}},
        {"cmd+alt+down", KeyEquivalent{QString(QChar(0xF701)), cmd | ModifierFlag::alt}},
        {"delete", KeyEquivalent{QString(QChar(0x0008)), {}}},
        {"esc", KeyEquivalent{QString(QChar(0x001B)), {}}},
        {"return", KeyEquivalent{QString(QChar(0x000D)), {}}},
        {"tab", KeyEquivalent{QString(QChar(0x0009)), {}}},
        {"cmd+space", KeyEquivalent{" ", cmd}},
        {"cmd+plus", KeyEquivalent{"+", cmd}},
        {"cmd+shift+o", KeyEquivalent{"o", cmd | ModifierFlag::shift}},
        {"alt+ctrl+i", KeyEquivalent{"i", ModifierFlags{ModifierFlag::alt} | ModifierFlag::ctrl}},
        {"cmd+hyper+k", KeyEquivalent{"k", cmd}},
        {"cmd+home", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [combo, expected] : cases) {
        SCOPED_TRACE(combo.toStdString());
        const auto equivalent = ShortcutStore::menuKeyEquivalent(combo);
        // Both sides must agree on having a value, because the lines below dereference the
        // expected one after testing only the actual one.
        ASSERT_EQ(equivalent.has_value(), expected.has_value());
        if (!equivalent)
            continue;
        EXPECT_EQ(equivalent->key, expected->key);
        EXPECT_EQ(equivalent->modifiers, expected->modifiers);
    }
}

TEST_F(ShortcutStoreTest, ContextLocal)
{
    // A combination is local when it has neither cmd nor ctrl, wherever they stand in the string;
    // alt and shift do not matter. An empty string counts as local, but nullopt does not.
    const std::vector<std::pair<std::optional<QString>, bool>> cases{
        {"shift+r", true},
        {"f", true},
        {"alt+shift+f", true},
        {"", true},
        {"cmd+r", false},
        {"ctrl+r", false},
        {"shift+cmd+f", false},
        {std::nullopt, false},
    };
    for (const auto& [combo, local] : cases)
        EXPECT_EQ(ShortcutStore::isContextLocal(combo), local) << combo.value_or("(none)").toStdString();
}

TEST_F(ShortcutStoreTest, HotKeys)
{
    struct Case
    {
        QString combo;
        std::optional<CarbonHotKey> carbon;
        std::optional<X11HotKey> x11;
    };
    // Each mask is a sum of modifier bits. For Carbon cmd is 256, shift 512, alt 2048 and ctrl
    // 4096, so alt with ctrl makes 6144; for X11 they are 4, 1, 8 and 64. A hot key needs cmd or
    // ctrl, so "shift+alt+i" is refused, as are keys without a code, such as F21. Modifier order
    // and letter case make no difference, and "plus" maps to the keypad key.
    const std::vector<Case> cases{
        {"alt+ctrl+i", CarbonHotKey{34, 6144}, X11HotKey{XK_i, 8 | 64}},
        {"ctrl+alt+i", CarbonHotKey{34, 6144}, X11HotKey{XK_i, 8 | 64}},
        {"cmd+plus", CarbonHotKey{69, 256}, X11HotKey{XK_KP_Add, 4}},
        {"cmd+shift+f5", CarbonHotKey{96, 768}, X11HotKey{XK_F5, 4 | 1}},
        {"cmd+alt+shift+ctrl+down", CarbonHotKey{125, 256 + 512 + 2048 + 4096},
            X11HotKey{XK_Down, 4 | 8 | 1 | 64}},
        {"cmd+K", CarbonHotKey{40, 256}, X11HotKey{XK_k, 4}},
        {"ctrl+`", CarbonHotKey{50, 4096}, X11HotKey{XK_grave, 64}},
        {"cmd+delete", CarbonHotKey{51, 256}, X11HotKey{XK_BackSpace, 4}},
        {"i", std::nullopt, std::nullopt},
        {"shift+alt+i", std::nullopt, std::nullopt},
        {"cmd+home", std::nullopt, std::nullopt},
        {"cmd+f21", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.combo.toStdString());
        // In these cases the two forms are present or absent together, so a key added to one
        // mapping needs its partner in the other.
        EXPECT_EQ(ShortcutStore::carbonHotKey(c.combo), c.carbon);
        EXPECT_EQ(ShortcutStore::x11HotKey(c.combo), c.x11);
    }
}

TEST_F(ShortcutStoreTest, Validation)
{
    const auto usedBy
        = [](const QString& title) { return QStringLiteral("Already used by \u201C%1\u201D.").arg(title); };
    struct Case
    {
        QString combo;
        QString commandID;
        std::optional<QString> error;
    };
    // A command may keep its own combination: "cmd+f" passes for flipBoard but is refused for
    // open. Between commands the whole combination counts, whereas a gesture also claims its key
    // with shift or alt held, so "shift+z" and "alt+space" clash. With ctrl the gesture does not
    // apply, and "ctrl+z" is free.
    const std::vector<Case> cases{
        {"+", "open", "Invalid shortcut."},
        {"", "open", "Invalid shortcut."},
        {"cmd+f", "open", usedBy("Flip Board")},
        {"cmd+f", "flipBoard", std::nullopt},
        {"cmd+alt+e", "save", usedBy(QStringLiteral("Export Images\u2026"))},
        {"f", "flipBoard", usedBy("Flip Image")},
        {"cmd+q", "open", "Reserved by the desktop or the app menu."},
        {"ctrl+left", "open", "Reserved by the desktop or the app menu."},
        {"cmd+shift+tab", "open", "Reserved by the desktop or the app menu."},
        {"cmd+y", "open", std::nullopt},
        {"ctrl+z", "open", std::nullopt},
        {"z", "togglePlayback", QStringLiteral("Already used by the \u201CZoom\u201D drag gesture.")},
        {"shift+z", "togglePlayback", QStringLiteral("Already used by the \u201CZoom\u201D drag gesture.")},
        {"alt+space", "togglePlayback",
            QStringLiteral("Already used by the \u201CPan board\u201D drag gesture.")},
        {"k", "togglePlayback", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortcutStore::validationError(c.combo, c.commandID), c.error)
            << c.combo.toStdString() << " for " << c.commandID.toStdString();

    // Clashes are judged by the bindings in force, so disabling the Zoom gesture frees "z" for a
    // command at once.
    GestureStore::setBinding(std::nullopt, "gestureZoom");
    EXPECT_EQ(ShortcutStore::validationError("z", "togglePlayback"), std::nullopt);
    ShortcutStore::setCombo(std::nullopt, "flipBoard");
    EXPECT_EQ(ShortcutStore::validationError("cmd+f", "open"), std::nullopt)
        << "unbound commands hold no key";
}
