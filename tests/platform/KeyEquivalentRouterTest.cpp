/*
 * A key press sent to a widget either runs a menu command or reaches the widget as a plain key,
 * and these tests check which of the two happens. A fixture puts a small menu in the
 * application-wide main menu slot and installs the router; its target logs the command ids that
 * ran and its view logs the keys it received, so an outcome is read from those two lists. The last
 * two tests do without the fixture and ask a menu, or the translation of a Qt key event, directly.
 */
#include "platform/KeyEquivalentRouter.h"
#include "platform/ApplicationMenu.h"
#include "platform/MenuRenderer.h"
#include "platform/MenuTarget.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QSet>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

using namespace mosaro;

namespace {

class Target : public QObject, public MenuTarget
{
public:
    // The answer validateMenuItem gives for every item, so one flag disables the whole menu.
    bool enabled = true;
    QStringList ran;
    bool validateMenuItem(MenuItem& item) override
    {
        item.setChecked(item.commandID() == QString("lockBoard"));
        return enabled;
    }
};

class View : public QWidget
{
public:
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys << event->key(); }
};

// The windows Qt has told that a modal window blocks them.
class BlockWatch : public QObject
{
public:
    // A filter on the application sees the events of other objects, but only from now on: a watch
    // made after the modal window is shown would have missed the blocking.
    BlockWatch() { qApp->installEventFilter(this); }
    ~BlockWatch() override { qApp->removeEventFilter(this); }
    // Qt sends the block events to the QWindow, so a child widget is looked up by the handle of
    // its top-level window. A window without a handle yet counts as not blocked.
    bool blocks(const QWidget* widget) const { return m_blocked.contains(widget->window()->windowHandle()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowBlocked)
            m_blocked.insert(watched);
        else if (event->type() == QEvent::WindowUnblocked)
            m_blocked.remove(watched);
        return false;
    }

private:
    QSet<const QObject*> m_blocked;
};

// The action keeps a reference to the target and reads the command id when it runs, so the id must
// be set and the target alive whenever it is called.
MenuItemPtr commandItem(Target& target, const QString& title, const QString& id, KeyEquivalent key)
{
    auto item = MenuItem::make(title);
    item->setCommandID(id);
    item->setKeyEquivalent(std::move(key));
    item->setTarget(&target);
    item->setAction([&target](MenuItem& chosen) { target.ran << *chosen.commandID(); });
    return item;
}

// Members are destroyed in reverse order, so the menu member is released before the target its
// actions refer to.
struct Fixture
{
    Target target;
    View view;
    MenuPtr menu = Menu::make();

    Fixture()
    {
        // Grid sits inside Edit, so its shortcut is found only by a search that goes into nested
        // submenus.
        auto edit = Menu::make("Edit");
        edit->addItem(commandItem(target, "Select All", "selectAll", {"a", ModifierFlag::cmd}));
        edit->addItem(commandItem(target, "Redo", "redo", {"z", ModifierFlag::cmd | ModifierFlag::shift}));
        auto grid = Menu::make("Grid");
        grid->addItem(
            commandItem(target, "Show Grid", "toggleGrid", {"g", ModifierFlag::alt | ModifierFlag::ctrl}));
        auto gridHolder = MenuItem::make("Grid");
        gridHolder->setSubmenu(grid);
        edit->addItem(gridHolder);
        auto editHolder = MenuItem::make("Edit");
        editHolder->setSubmenu(edit);
        menu->addItem(editHolder);
        ApplicationMenu::setMainMenu(menu);
        KeyEquivalentRouter::install();
    }
    // The main menu would otherwise stay set after the fixture, and a later key could find items
    // whose target is gone.
    ~Fixture() { ApplicationMenu::setMainMenu(nullptr); }

    // sendEvent delivers at once, so the lists can be read as soon as this returns. The event has
    // no text, which leaves only the key and its modifiers to go by.
    void press(int key, Qt::KeyboardModifiers mods, bool repeat = false)
    {
        QKeyEvent event(QEvent::KeyPress, key, mods, QString(), repeat);
        QApplication::sendEvent(&view, &event);
    }
};

} // namespace

TEST(KeyEquivalentRouter, RoutesOnlyCommandAndControlCombinations)
{
    struct Case
    {
        const char* name;
        int key;
        Qt::KeyboardModifiers mods;
        bool targetEnabled;
        const char* ran; // empty: the view must get the key
    };
    // Ctrl stands for cmd and Meta for ctrl. So Ctrl+A becomes cmd with a and finds Select All,
    // Ctrl+Alt+A becomes cmd and alt with a and finds nothing, and Alt+Meta+G becomes alt and ctrl
    // with g and finds Show Grid.
    const Case cases[] = {
        {"ctrl+a selects all", Qt::Key_A, Qt::ControlModifier, true, "selectAll"},
        {"bare a reaches the view", Qt::Key_A, Qt::NoModifier, true, ""},
        {"shift+a reaches the view", Qt::Key_A, Qt::ShiftModifier, true, ""},
        {"alt+a reaches the view", Qt::Key_A, Qt::AltModifier, true, ""},
        {"modifiers must match exactly", Qt::Key_A, Qt::ControlModifier | Qt::AltModifier, true, ""},
        {"shift is in the mask, not the letter", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, true,
            "redo"},
        {"meta is the system ctrl, found in a submenu", Qt::Key_G, Qt::AltModifier | Qt::MetaModifier, true,
            "toggleGrid"},
        {"a disabled item leaves the key to the view", Qt::Key_A, Qt::ControlModifier, false, ""},
        {"an unbound combination reaches the view", Qt::Key_Q, Qt::ControlModifier, true, ""},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.target.enabled = c.targetEnabled;
        f.press(c.key, c.mods);
        // Both lists are checked each way: a key that runs a command must not also reach the view.
        if (QString(c.ran).isEmpty()) {
            EXPECT_TRUE(f.target.ran.isEmpty()) << c.name;
            EXPECT_EQ(f.view.keys, QList<int>{c.key}) << c.name;
        } else {
            EXPECT_EQ(f.target.ran, QStringList{c.ran}) << c.name;
            EXPECT_TRUE(f.view.keys.isEmpty()) << c.name;
        }
    }
}

// Only Select All is told not to repeat; Redo keeps the default. Two presses and two repeats
// therefore give one selectAll and two redo.
TEST(KeyEquivalentRouter, RepeatsRunOnlyItemsThatRepeat)
{
    Fixture f;
    f.menu->items()[0]->submenu()->itemWithTitle("Select All")->setRepeatsWithKey(false);
    f.press(Qt::Key_A, Qt::ControlModifier);
    f.press(Qt::Key_A, Qt::ControlModifier, true);
    f.press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    f.press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, true);
    EXPECT_EQ(f.target.ran, (QStringList{"selectAll", "redo", "redo"}));
    // The swallowed repeat did not reach the view either.
    EXPECT_TRUE(f.view.keys.isEmpty());
}

// Ctrl+A matches Select All in the main menu, yet it must run nothing when the widget's window is
// a dialog or carries the property that claims key equivalents.
TEST(KeyEquivalentRouter, DialogsKeepTheirKeys)
{
    Fixture f;
    QDialog dialog;
    auto* field = new View;
    field->setParent(&dialog);
    QKeyEvent event(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QApplication::sendEvent(field, &event);
    EXPECT_TRUE(f.target.ran.isEmpty());
    EXPECT_EQ(field->keys, QList<int>{Qt::Key_A});

    // The property is set on the parent and the key sent to the child, so the router has to look
    // above the widget that receives the event.
    QWidget own;
    own.setProperty(KeyEquivalentRouter::ownsKeyEquivalentsProperty, true);
    auto* other = new View;
    other->setParent(&own);
    QApplication::sendEvent(other, &event);
    EXPECT_TRUE(f.target.ran.isEmpty());
}

// While a modal window shows, a key acts only where Qt still takes input: in the windows the
// modal one leaves free. Typed into the modal window or into a window it blocks, it runs nothing.
TEST(KeyEquivalentRouter, ModalWindowsLeaveFreeWindowsTheirKeys)
{
    enum class Into { blockedOwner, ownersOtherWindow, freeWindow, modal, openedFromModal };
    struct Case
    {
        const char* name;
        Qt::WindowModality modality;
        Into into;
        bool runs;
    };
    const Case cases[] = {
        {"window-modal: its own window is blocked", Qt::WindowModal, Into::blockedOwner, false},
        {"window-modal: a window opened from its own is blocked", Qt::WindowModal, Into::ownersOtherWindow,
            false},
        {"window-modal: another window is free", Qt::WindowModal, Into::freeWindow, true},
        {"window-modal: the modal window keeps its keys", Qt::WindowModal, Into::modal, false},
        {"window-modal: a window opened from the modal one is free", Qt::WindowModal, Into::openedFromModal,
            true},
        {"application-modal: its own window is blocked", Qt::ApplicationModal, Into::blockedOwner, false},
        {"application-modal: every other window is blocked", Qt::ApplicationModal, Into::freeWindow, false},
        {"application-modal: the modal window keeps its keys", Qt::ApplicationModal, Into::modal, false},
        {"application-modal: a window opened from the modal one is free", Qt::ApplicationModal,
            Into::openedFromModal, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        QWidget owner;
        QWidget free;
        auto* ownerView = new View;
        ownerView->setParent(&owner);
        auto* freeView = new View;
        freeView->setParent(&free);
        auto* ownersOther = new View;
        // With Qt::Window a widget that has a parent is still a window of its own, owned by that
        // parent.
        ownersOther->setParent(&owner, Qt::Window);
        owner.show();
        free.show();
        ownersOther->show();

        // Qt tells each window it blocks; the router must take the same windows as blocked.
        BlockWatch watch;
        // A modal window that is not a dialog, so only its modality keeps its keys.
        QWidget modal(c.modality == Qt::WindowModal ? &owner : nullptr, Qt::Window);
        auto* modalView = new View;
        modalView->setParent(&modal);
        // Set before show, since a change of modality on a visible window takes effect only once
        // it is hidden and shown again.
        modal.setWindowModality(c.modality);
        modal.show();
        auto* openedFromModal = new View;
        openedFromModal->setParent(&modal, Qt::Window);
        openedFromModal->show();
        // Had Qt not taken the window as modal, the cases that expect the command to run would
        // prove nothing.
        ASSERT_EQ(QApplication::activeModalWidget(), &modal);

        View* const target = c.into == Into::blockedOwner ? ownerView
            : c.into == Into::ownersOtherWindow           ? ownersOther
            : c.into == Into::freeWindow                  ? freeView
            : c.into == Into::modal                       ? modalView
                                                          : openedFromModal;
        // The modal window is left out because the two rules part there: Qt does not block it, yet
        // it runs no command.
        if (c.into != Into::modal) {
            EXPECT_EQ(watch.blocks(target), !c.runs) << "Qt's own rule";
        }
        QKeyEvent event(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
        // Sent straight to the widget, the key arrives even in a window that Qt blocks, so it is
        // the router that has to hold the command back.
        QApplication::sendEvent(target, &event);
        EXPECT_EQ(f.target.ran, c.runs ? QStringList{"selectAll"} : QStringList{});
        EXPECT_EQ(target->keys.isEmpty(), c.runs) << "a key that runs nothing reaches the view";

        modal.hide();
        QApplication::sendEvent(ownerView, &event);
        // The owner's view adds one run in either case: 1 + 1 = 2 where the first key ran the
        // command, 0 + 1 = 1 where it did not.
        EXPECT_EQ(f.target.ran.size(), c.runs ? 2 : 1) << "once the modal window goes, its owner's keys act";
    }
}

// The item outlives its target, and its action still holds a reference to it. performKeyEquivalent
// must therefore give false without calling the action, which would write into a destroyed object.
TEST(KeyEquivalentRouter, GoneTargetDoesNothing)
{
    auto target = std::make_unique<Target>();
    auto item = commandItem(*target, "Select All", "selectAll", {"a", ModifierFlag::cmd});
    target.reset();
    Menu menu;
    menu.addItem(item);
    EXPECT_FALSE(menu.performKeyEquivalent({"a", ModifierFlag::cmd}));
}

TEST(KeyEquivalentRouter, TranslatesSpecialKeysToSystemCharacters)
{
    struct Case
    {
        int key;
        Qt::KeyboardModifiers mods;
        const char16_t* character;
        ModifierFlags expected;
    };
    // Arrows and function keys take a character from the private use area: Up is U+F700, Left
    // U+F702, F5 U+F708. The keypad modifier is dropped, while Shift stays in the mask.
    const Case cases[] = {
        {Qt::Key_Up, Qt::ControlModifier | Qt::AltModifier, u"\uF700", ModifierFlag::cmd | ModifierFlag::alt},
        {Qt::Key_Left, Qt::ControlModifier, u"\uF702", ModifierFlag::cmd},
        {Qt::Key_F5, Qt::ControlModifier, u"\uF708", ModifierFlag::cmd},
        {Qt::Key_Backspace, Qt::MetaModifier, u"\u0008", ModifierFlag::ctrl},
        {Qt::Key_Return, Qt::ControlModifier, u"\r", ModifierFlag::cmd},
        {Qt::Key_Comma, Qt::ControlModifier, u",", ModifierFlag::cmd},
        {Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, u"+",
            ModifierFlag::cmd | ModifierFlag::shift},
        {Qt::Key_O, Qt::ControlModifier | Qt::KeypadModifier, u"o", ModifierFlag::cmd},
    };
    for (const auto& c : cases) {
        QKeyEvent event(QEvent::KeyPress, c.key, c.mods);
        const auto got = KeyEquivalentRouter::keyEquivalentFor(event);
        ASSERT_TRUE(got) << c.key;
        EXPECT_EQ(got->key, QString::fromUtf16(c.character)) << c.key;
        EXPECT_EQ(got->modifiers, c.expected) << c.key;
    }
    // Shift alone makes no key equivalent, so capitals can still be typed.
    QKeyEvent bare(QEvent::KeyPress, Qt::Key_F, Qt::ShiftModifier);
    EXPECT_FALSE(KeyEquivalentRouter::keyEquivalentFor(bare));
    // Qt reports the press of Control itself as a key event, already with its modifier here;
    // without a second key there is nothing to match.
    QKeyEvent modifierOnly(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_FALSE(KeyEquivalentRouter::keyEquivalentFor(modifierOnly));
}
