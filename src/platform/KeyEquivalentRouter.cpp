#include "platform/KeyEquivalentRouter.h"

#include "platform/ApplicationMenu.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QWidget>

namespace mosaro {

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
    if (QApplication::activeModalWidget())
        return false;
    if (QWidget* window = widget->window();
        window && (qobject_cast<QDialog*>(window) || window->property(ownsKeyEquivalentsProperty).toBool()))
        return false;
    const auto* keyEvent = static_cast<QKeyEvent*>(event);
    const auto pressed = keyEquivalentFor(*keyEvent);
    if (!pressed)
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
