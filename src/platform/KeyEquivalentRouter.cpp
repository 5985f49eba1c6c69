#include "platform/KeyEquivalentRouter.h"

#include "platform/ApplicationMenu.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QWidget>

namespace mosaro {

namespace {

// The window at the top of a window's chain of parents.
const QWidget* familyRoot(const QWidget* window)
{
    while (const QWidget* parent = window->parentWidget())
        window = parent->window();
    return window;
}

// Whether the window was opened from `ancestor`, directly or through other windows.
bool isOpenedFrom(const QWidget* window, const QWidget* ancestor)
{
    for (const QWidget* parent = window->parentWidget(); parent; parent = parent->window()->parentWidget())
        if (parent->window() == ancestor)
            return true;
    return false;
}

// Qt's rule for the windows a shown modal one keeps input from: an application-modal window blocks
// every other window, a window-modal one the windows of its own family (its parent, theirs, and the
// windows opened from them), and neither blocks the windows opened from itself.
bool isBlockedByModal(const QWidget* window)
{
    if (!QApplication::activeModalWidget())
        return false;
    for (const QWidget* modal : QApplication::topLevelWidgets()) {
        if (modal == window || !modal->isModal() || !modal->isVisible() || isOpenedFrom(window, modal))
            continue;
        if (modal->windowModality() == Qt::ApplicationModal || familyRoot(modal) == familyRoot(window))
            return true;
    }
    return false;
}

} // namespace

void KeyEquivalentRouter::install()
{
    static QPointer<KeyEquivalentRouter> router;
    if (router || !qApp)
        return;
    router = new KeyEquivalentRouter(qApp);
    qApp->installEventFilter(router);
}

std::optional<KeyEquivalent> KeyEquivalentRouter::keyEquivalentFor(const QKeyEvent& event)
{
    const ModifierFlags mods = modifierFlags(event.modifiers());
    if (!(mods & (ModifierFlag::cmd | ModifierFlag::ctrl)))
        return std::nullopt;

    const int key = event.key();
    QString character;
    switch (key) {
    case Qt::Key_Backspace:
        character = QChar(0x0008);
        break;
    case Qt::Key_Delete:
        character = QChar(0xF728);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        character = QChar(0x000D);
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        character = QChar(0x0009);
        break;
    case Qt::Key_Escape:
        character = QChar(0x001B);
        break;
    case Qt::Key_Space:
        character = QStringLiteral(" ");
        break;
    case Qt::Key_Up:
        character = QChar(0xF700);
        break;
    case Qt::Key_Down:
        character = QChar(0xF701);
        break;
    case Qt::Key_Left:
        character = QChar(0xF702);
        break;
    case Qt::Key_Right:
        character = QChar(0xF703);
        break;
    default:
        if (key >= Qt::Key_F1 && key <= Qt::Key_F20)
            character = QChar(char16_t(0xF704 + (key - Qt::Key_F1)));
        // Printable keys carry the character they produce with Shift applied but never the
        // control characters Qt reports in text() while Ctrl is held.
        else if (key > 0x20 && key < 0x1000000)
            character = QString(QChar(char32_t(key))).toLower();
        break;
    }
    if (character.isEmpty())
        return std::nullopt;
    return KeyEquivalent{character, mods};
}

bool KeyEquivalentRouter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    // Dialogs (panels, alerts) keep their own keys: Ctrl+A in a file name field selects its text,
    // not the board's items.
    const QWidget* window = widget->window();
    if (!window || window->isModal() || qobject_cast<const QDialog*>(window)
        || window->property(ownsKeyEquivalentsProperty).toBool())
        return false;
    const auto* keyEvent = static_cast<QKeyEvent*>(event);
    const auto pressed = keyEquivalentFor(*keyEvent);
    if (!pressed)
        return false;
    // A window that a modal one blocks has no menu to choose from, so its keys run nothing either;
    // a window the modal one leaves free keeps its menu, and its keys act as its items do.
    if (isBlockedByModal(window))
        return false;
    const MenuPtr menu = ApplicationMenu::mainMenu();
    if (!menu)
        return false;
    if (!menu->performKeyEquivalent(*pressed, keyEvent->isAutoRepeat()))
        return false;
    event->accept();
    return true;
}

} // namespace mosaro
