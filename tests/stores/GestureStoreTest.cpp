/*
 * Takes gesture bindings from key event to stored override: a Qt event is translated, turned into
 * a binding string, checked for conflicts and saved under a gesture id. A gesture without an
 * override uses its default binding, while an empty stored string means that it was disabled.
 * Validation looks at other gestures and at command shortcuts, so one test changes ShortcutStore
 * as well. Values written straight into the settings store need a reload() before the bindings are
 * read again.
 */
#include "support/StoreFixture.h"

#include "platform/KeyEventTranslation.h"
#include "stores/GestureStore.h"
#include "stores/ShortcutStore.h"

#include <QJsonObject>
#include <QKeyEvent>

using namespace mosaro;

namespace {

using GestureStoreTest = FreshStoreTest;

const QString emDash(QChar(0x2014));

// Takes the title a person sees, not the id, so a clash with gesturePan reads "Pan board". The
// curly quotes are part of the expected message.
QString usedBy(const QString& title)
{
    return QStringLiteral("Already used by \u201C%1\u201D.").arg(title);
}

} // namespace

TEST_F(GestureStoreTest, DefaultsAndDisplay)
{
    const std::vector<std::pair<QString, QString>> expected{{"gesturePan", "Space"}, {"gestureZoom", "Z"},
        {"gestureRotate", "R"}, {"gesturePanContent", QStringLiteral("\u2325 Option")}};
    // The sizes must agree before the loop, which reads both lists by the same index; the order of
    // the gestures is therefore pinned too.
    ASSERT_EQ(GestureStore::all().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const GestureSpec& gesture = GestureStore::all()[i];
        EXPECT_EQ(gesture.id, expected[i].first);
        // Nothing is stored yet, so the effective binding has to come from the default.
        EXPECT_EQ(GestureStore::effectiveBinding(gesture.id), gesture.defaultBinding);
        EXPECT_EQ(GestureStore::display(GestureStore::effectiveBinding(gesture.id)), expected[i].second);
    }
    EXPECT_EQ(GestureStore::spec("gestureZoom")->title, "Zoom");
    EXPECT_FALSE(GestureStore::spec("gestureFly"));
    // An unknown id gives the same empty result as a disabled gesture; spec() is what tells the
    // two apart.
    EXPECT_FALSE(GestureStore::effectiveBinding("gestureFly"));

    // Modifiers show a symbol with their name, "plus" shows the character it stands for, and no
    // binding shows a dash.
    const std::vector<std::pair<std::optional<QString>, QString>> displays{
        {std::nullopt, emDash},
        {"cmd", QStringLiteral("\u2318 Command")},
        {"ctrl", QStringLiteral("\u2303 Control")},
        {"shift", QStringLiteral("\u21E7 Shift")},
        {"delete", QStringLiteral("\u232B Delete")},
        {"return", QStringLiteral("\u21A9 Return")},
        {"tab", QStringLiteral("\u21E5 Tab")},
        {"esc", "esc"},
        {"plus", "+"},
        {"f5", "F5"},
    };
    for (const auto& [binding, text] : displays)
        EXPECT_EQ(GestureStore::display(binding), text) << binding.value_or("(none)").toStdString();
}

TEST_F(GestureStoreTest, KeyTextUsesLinuxNames)
{
    // Binding names are not Linux key names: "cmd" is the Ctrl key, "ctrl" is Meta and "delete" is
    // Backspace.
    const std::vector<std::pair<std::optional<QString>, QString>> cases{
        {std::nullopt, emDash},
        {"alt", "Alt"},
        {"cmd", "Ctrl"},
        {"ctrl", "Meta"},
        {"shift", "Shift"},
        {"space", "Space"},
        {"delete", "Backspace"},
        {"esc", "Esc"},
        {"z", "Z"},
        {"f5", "F5"},
    };
    for (const auto& [binding, text] : cases)
        EXPECT_EQ(GestureStore::keyText(binding), text) << binding.value_or("(none)").toStdString();
}

TEST_F(GestureStoreTest, ModifierFlagsOfBindings)
{
    EXPECT_EQ(GestureStore::modifierFlag("alt"), ModifierFlag::alt);
    EXPECT_EQ(GestureStore::modifierFlag("cmd"), ModifierFlag::cmd);
    EXPECT_EQ(GestureStore::modifierFlag("ctrl"), ModifierFlag::ctrl);
    EXPECT_EQ(GestureStore::modifierFlag("shift"), ModifierFlag::shift);
    // Space and letters are ordinary keys, so they have no modifier flag.
    EXPECT_EQ(GestureStore::modifierFlag("space"), std::nullopt);
    EXPECT_EQ(GestureStore::modifierFlag("z"), std::nullopt);
}

TEST_F(GestureStoreTest, BindingsOfKeyPresses)
{
    struct Case
    {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        std::optional<QString> binding;
    };
    // Shift is ignored, so Shift+R still gives "r", but Ctrl, Alt or Meta leaves the press without
    // a binding. The keypad flag does not count as a modifier: keypad Enter gives "return".
    const std::vector<Case> cases{
        {"Shift+R", Qt::Key_R, Qt::ShiftModifier, "R", "r"},
        {"Ctrl+R is cmd", Qt::Key_R, Qt::ControlModifier, "\x12", std::nullopt},
        {"Alt+R", Qt::Key_R, Qt::AltModifier, "r", std::nullopt},
        {"Meta+R is ctrl", Qt::Key_R, Qt::MetaModifier, "r", std::nullopt},
        {"Space", Qt::Key_Space, {}, " ", "space"},
        {"Backspace", Qt::Key_Backspace, {}, "\b", "delete"},
        {"F5", Qt::Key_F5, {}, "", "f5"},
        {"Shift+=", Qt::Key_Plus, Qt::ShiftModifier, "+", "plus"},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", "return"},
    };
    for (const Case& c : cases) {
        const auto event
            = KeyEventTranslation::translate(QKeyEvent(QEvent::KeyPress, c.key, c.modifiers, c.text));
        ASSERT_TRUE(event) << c.name;
        EXPECT_EQ(GestureStore::binding(*event), c.binding) << c.name;
    }
}

TEST_F(GestureStoreTest, ModifierBindingsOfModifierChanges)
{
    struct Case
    {
        const char* name;
        int key;
        QEvent::Type type;
        // The modifiers held before the event, so the effect of the key itself must be worked out
        // by the translation.
        Qt::KeyboardModifiers before;
        std::optional<QString> binding;
    };
    // A binding results only when exactly one modifier is down after the change. Releasing Shift
    // from Shift and Alt leaves Alt, hence "alt"; pressing Alt while Shift is down leaves two,
    // hence none.
    const std::vector<Case> cases{
        {"Alt alone", Qt::Key_Alt, QEvent::KeyPress, {}, "alt"},
        {"Alt with Shift held", Qt::Key_Alt, QEvent::KeyPress, Qt::ShiftModifier, std::nullopt},
        {"Shift released, Alt still held", Qt::Key_Shift, QEvent::KeyRelease,
            Qt::ShiftModifier | Qt::AltModifier, "alt"},
        {"last modifier released", Qt::Key_Alt, QEvent::KeyRelease, Qt::AltModifier, std::nullopt},
        {"Ctrl key is cmd", Qt::Key_Control, QEvent::KeyPress, {}, "cmd"},
        {"Super key is ctrl", Qt::Key_Super_L, QEvent::KeyPress, {}, "ctrl"},
    };
    for (const Case& c : cases) {
        const auto event = KeyEventTranslation::translate(QKeyEvent(c.type, c.key, c.before));
        ASSERT_TRUE(event) << c.name;
        // Presses and releases of modifier keys share this type, so the direction shows only in
        // the flags that remain.
        EXPECT_EQ(event->type, KeyEvent::Type::flagsChanged) << c.name;
        EXPECT_EQ(GestureStore::modifierBinding(*event), c.binding) << c.name;
    }
}

TEST_F(GestureStoreTest, Validation)
{
    struct Case
    {
        QString binding;
        QString gestureID;
        std::optional<QString> error;
    };
    const QString reserved = "Reserved for view navigation.";
    // A gesture may keep its own key: "z" passes for gestureZoom but is refused for gestureRotate.
    // Commands with a bare key, such as "f" and "0", also block it, while "o" is free because the
    // open command needs cmd with it.
    const std::vector<Case> cases{
        {"return", "gestureZoom", reserved},
        {"esc", "gesturePan", reserved},
        {"tab", "gesturePan", reserved},
        {"left", "gesturePan", reserved},
        {"up", "gestureRotate", reserved},
        {"f5", "gestureZoom", std::nullopt},
        {"f1", "gestureZoom", std::nullopt},
        {"space", "gestureZoom", usedBy("Pan board")},
        {"z", "gestureRotate", usedBy("Zoom")},
        {"z", "gestureZoom", std::nullopt},
        {"alt", "gesturePan", usedBy("Pan image content")},
        {"f", "gestureZoom", usedBy("Flip Image")},
        {"0", "gestureZoom", usedBy("Reset Image")},
        {"delete", "gestureZoom", usedBy("Delete")},
        {"o", "gestureZoom", std::nullopt},
        {"shift", "gestureZoom", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GestureStore::validationError(c.binding, c.gestureID), c.error)
            << c.binding.toStdString() << " for " << c.gestureID.toStdString();
}

TEST_F(GestureStoreTest, DisablingRebindingAndReset)
{
    GestureStore::setBinding(std::nullopt, "gesturePan");
    EXPECT_EQ(GestureStore::effectiveBinding("gesturePan"), std::nullopt);
    EXPECT_EQ(GestureStore::display(GestureStore::effectiveBinding("gesturePan")), emDash);
    // Disabling Pan board releases Space for the other gestures and, on the next line, for
    // commands.
    EXPECT_EQ(GestureStore::validationError("space", "gestureZoom"), std::nullopt);
    EXPECT_EQ(ShortcutStore::validationError("space", "togglePlayback"), std::nullopt);

    GestureStore::setBinding("f5", "gestureRotate");
    ShortcutStore::setCombo(std::nullopt, "flipH");
    // Validation reads the shortcuts in force, not the defaults, so "f" is free once flipH is
    // unbound.
    EXPECT_EQ(GestureStore::validationError("f", "gestureZoom"), std::nullopt);
    EXPECT_EQ(GestureStore::validationError("f5", "gestureZoom"), usedBy("Rotate"));
    // A disabled gesture is kept as an empty string. Leaving its entry out would bring the default
    // back.
    EXPECT_EQ(store().stringMap(GestureStore::overridesKey),
        (std::map<QString, QString>{{"gesturePan", ""}, {"gestureRotate", "f5"}}));

    GestureStore::resetDefaults();
    for (const GestureSpec& gesture : GestureStore::all())
        EXPECT_EQ(GestureStore::effectiveBinding(gesture.id), gesture.defaultBinding);
    // Reset empties the map instead of writing the defaults into it.
    EXPECT_EQ(store().stringMap(GestureStore::overridesKey), (std::map<QString, QString>{}));

    // One value that is not a string spoils the whole map. The entry for gestureZoom is well
    // formed and would disable it, yet "z" stays in force.
    store().setValue(GestureStore::overridesKey, QJsonObject{{"gestureZoom", ""}, {"gesturePan", true}});
    store().reload();
    EXPECT_EQ(GestureStore::effectiveBinding("gestureZoom"), "z") << "a malformed map counts as no overrides";
}
