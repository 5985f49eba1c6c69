#include "canvas/NoteTextView.h"

#include "board/NoteStyle.h"
#include "platform/KeyCodes.h"
#include "platform/KeyEventTranslation.h"

#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QWheelEvent>

namespace mosaro {

NoteTextView::NoteTextView(QWidget* parent)
    : QTextEdit(parent)
    , m_maxTextBytes(NoteStyle::maxTextBytes)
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

qsizetype NoteTextView::roomForInsertion() const
{
    const qsizetype units = document()->characterCount();
    // Three bytes per unit at most: a text this short is far from the limit without counting.
    if (units * 3 <= m_maxTextBytes / 2)
        return m_maxTextBytes - units * 3;
    // The selection's paragraph breaks come as U+2029 but are stored as one-byte line feeds.
    QString selected = textCursor().selectedText();
    selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return m_maxTextBytes - NoteStyle::utf8Size(toPlainText()) + NoteStyle::utf8Size(selected);
}

void NoteTextView::keyPressEvent(QKeyEvent* event)
{
    if (const auto key = KeyEventTranslation::translate(*event); key && keyDown(*key)) {
        event->accept();
        return;
    }
    // A key that types (Return types one line feed) is refused once the text is full; keys that
    // delete or move still work.
    const QString typed = event->text();
    const bool types = !typed.isEmpty()
        && (typed.front() >= QLatin1Char(' ') || typed.front() == QLatin1Char('\r')
            || typed.front() == QLatin1Char('\t'))
        && typed.front() != QChar(0x7f);
    if (types && NoteStyle::utf8Size(typed) > roomForInsertion()) {
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void NoteTextView::inputMethodEvent(QInputMethodEvent* event)
{
    const QString commit = event->commitString();
    if (!commit.isEmpty() && NoteStyle::utf8Size(commit) > roomForInsertion()) {
        QInputMethodEvent clipped(event->preeditString(), event->attributes());
        clipped.setCommitString(
            NoteStyle::clippedToUtf8Size(commit, std::max<qsizetype>(0, roomForInsertion())),
            event->replacementStart(), event->replacementLength());
        QTextEdit::inputMethodEvent(&clipped);
        event->accept();
        return;
    }
    QTextEdit::inputMethodEvent(event);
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
    // Only as much as the note still has room for.
    const QString text
        = NoteStyle::clippedToUtf8Size(source->text(), std::max<qsizetype>(0, roomForInsertion()));
    if (text.isEmpty() && textCursor().hasSelection() && !source->text().isEmpty())
        return; // nothing fits: keep the selection rather than delete it
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.insertText(text);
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
