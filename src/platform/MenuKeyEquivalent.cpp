/*
 * Turns a one-character key and its modifiers into a Qt key sequence, through a table for special
 * keys and upper-casing for the rest.
 */
#include "platform/MenuKeyEquivalent.h"

namespace mosaro {

QKeySequence MenuKeyEquivalent::keySequence() const
{
    // Empty text and a character that takes two UTF-16 units both give an empty sequence.
    if (key.size() != 1)
        return {};
    const char16_t c = key.at(0).unicode();
    int qtKey = 0;
    switch (c) {
    case 0x0008:
    case 0x007F:
        qtKey = Qt::Key_Backspace;
        break;
    case 0x001B:
        qtKey = Qt::Key_Escape;
        break;
    case 0x000D:
        qtKey = Qt::Key_Return;
        break;
    case 0x0009:
        qtKey = Qt::Key_Tab;
        break;
    case 0xF700:
        qtKey = Qt::Key_Up;
        break;
    case 0xF701:
        qtKey = Qt::Key_Down;
        break;
    case 0xF702:
        qtKey = Qt::Key_Left;
        break;
    case 0xF703:
        qtKey = Qt::Key_Right;
        break;
    default:
        // Function keys are consecutive on both sides: U+F705 gives Key_F1 + 1, which is F2.
        if (c >= 0xF704 && c <= 0xF717)
            qtKey = Qt::Key_F1 + (c - 0xF704);
        else if (c >= 0x20 && c < 0xF700)
            // Qt names letter keys by their capital.
            qtKey = QChar(c).toUpper().unicode();
        break;
    }
    // Still zero for codes no branch takes, such as U+0001 or U+F718.
    if (qtKey == 0)
        return {};
    return QKeySequence(QKeyCombination(qtModifiers(modifiers), Qt::Key(qtKey)));
}

} // namespace mosaro
