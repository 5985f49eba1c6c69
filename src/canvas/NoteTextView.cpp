#include "canvas/NoteTextView.h"

#include "board/NoteStyle.h"
#include "platform/KeyCodes.h"
#include "platform/KeyEventTranslation.h"

#include <QAbstractUndoItem>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <QWheelEvent>

namespace mosaro {

// The text beyond the view as one edit changed it; undo and redo put it back as it was before
// and after, together with the rest of that edit.
class TextBeyondChange : public QAbstractUndoItem
{
public:
    TextBeyondChange(NoteTextView* view, QString before, QString after)
        : m_view(view)
        , m_before(std::move(before))
        , m_after(std::move(after))
    {
    }
    void undo() override
    {
        if (m_view)
            m_view->restoreTextBeyond(m_before);
    }
    void redo() override
    {
        if (m_view)
            m_view->restoreTextBeyond(m_after);
    }

private:
    QPointer<NoteTextView> m_view;
    QString m_before;
    QString m_after;
};

namespace {

// The document's text with its paragraph breaks as line feeds.
QString plainLines(QString text)
{
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

} // namespace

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
    const qsizetype room = m_maxTextBytes - m_textBeyondBytes;
    // Three bytes per unit at most: a text this short is far from the limit without counting.
    if (units * 3 <= room / 2)
        return room - units * 3;
    // The selection's paragraph breaks come as U+2029 but are stored as one-byte line feeds.
    const QString selected = plainLines(textCursor().selectedText());
    return room - NoteStyle::utf8Size(toPlainText()) + NoteStyle::utf8Size(selected);
}

void NoteTextView::setTextBeyond(const QString& text)
{
    restoreTextBeyond(text);
}

void NoteTextView::restoreTextBeyond(const QString& text)
{
    m_textBeyond = text;
    m_textBeyondBytes = NoteStyle::utf8Size(text);
}

QString NoteTextView::wholeText() const
{
    // The raw text keeps what was typed (no-break spaces among it).
    return plainLines(document()->toRawText()) + m_textBeyond;
}

bool NoteTextView::selectsWholeView() const
{
    const QTextCursor cursor = textCursor();
    return cursor.hasSelection() && cursor.selectionStart() == 0
        && cursor.selectionEnd() >= document()->characterCount() - 1;
}

void NoteTextView::insertText(const QString& text, bool wholeNote)
{
    wholeNote = wholeNote || (!m_textBeyond.isEmpty() && selectsWholeView());
    QTextCursor cursor = textCursor();
    if (wholeNote)
        cursor.select(QTextCursor::Document);
    const qsizetype kept
        = document()->characterCount() - 1 - (cursor.selectionEnd() - cursor.selectionStart());
    const qsizetype room = std::max<qsizetype>(0, editableCharacters - kept);
    cursor.beginEditBlock();
    if (text.size() <= room && !(wholeNote && !m_textBeyond.isEmpty())) {
        cursor.insertText(text);
    } else {
        // The view takes what it has room for; the rest of the paste, and what followed the caret
        // in the view, go before the text beyond it.
        qsizetype cut = std::min(room, text.size());
        if (cut > 0 && cut < text.size() && QChar::isLowSurrogate(text.at(cut).unicode()))
            --cut;
        cursor.removeSelectedText();
        QTextCursor after(cursor);
        after.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        const QString following = plainLines(after.selectedText());
        after.removeSelectedText();
        cursor.insertText(text.left(cut));
        const QString before = m_textBeyond;
        const QString beyond = text.mid(cut) + following + (wholeNote ? QString() : m_textBeyond);
        restoreTextBeyond(beyond);
        document()->appendUndoItem(new TextBeyondChange(this, before, beyond));
    }
    cursor.endEditBlock();
    setTextCursor(cursor);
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
    // Over a selection of all the view holds, a typed key or a deletion takes the text beyond too.
    const bool deletes = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
    if (!m_textBeyond.isEmpty() && selectsWholeView() && (types || deletes)
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        insertText(types ? QString(typed).replace(QLatin1Char('\r'), QLatin1Char('\n')) : QString(), true);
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
    insertText(text);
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
