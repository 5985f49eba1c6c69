#include "canvas/NoteTextView.h"

#include "platform/KeyCodes.h"
#include "platform/KeyEventTranslation.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QWheelEvent>

namespace mosaro {

NoteTextView::NoteTextView(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
    setTabChangesFocus(false);
    // Files dropped over a note go to the board like any other drop.
    setAcceptDrops(false);
}

bool NoteTextView::isCommitKey(const KeyEvent& event)
{
    if (event.type != KeyEvent::Type::keyDown)
        return false;
    if (event.keyCode == KeyCodes::escape)
        return true;
    const bool enter = event.keyCode == KeyCodes::returnKey || event.keyCode == KeyCodes::keypadEnter;
    return enter && event.modifierFlags.testFlag(ModifierFlag::cmd);
}

bool NoteTextView::keyDown(const KeyEvent& event)
{
    if (!isCommitKey(event))
        return false;
    if (onCommit)
        onCommit();
    return true;
}

void NoteTextView::cancelOperation()
{
    if (onCommit)
        onCommit();
}

void NoteTextView::keyPressEvent(QKeyEvent* event)
{
    if (const auto key = KeyEventTranslation::translate(*event); key && keyDown(*key)) {
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

bool NoteTextView::canInsertFromMimeData(const QMimeData* source) const
{
    return source && source->hasText();
}

void NoteTextView::insertFromMimeData(const QMimeData* source)
{
    if (!source || !source->hasText())
        return;
    // The characters only: fonts, colours and images of the source never reach a note. As an
    // edit block of its own, so undo takes back the paste and not the typing before it too.
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.insertText(source->text());
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

void NoteTextView::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}

void NoteTextView::contextMenuEvent(QContextMenuEvent* event)
{
    event->ignore();
}

} // namespace mosaro
