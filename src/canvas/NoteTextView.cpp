#include "canvas/NoteTextView.h"

#include "board/NoteStyle.h"
#include "platform/KeyCodes.h"
#include "platform/KeyEventTranslation.h"

#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <utility>

namespace mosaro {

NoteTextView::NoteTextView(QWidget* parent)
    : QTextEdit(parent)
    , m_maxTextBytes(NoteStyle::maxTextBytes)
{
    setAcceptRichText(false);
    setTabChangesFocus(false);
    // Files dropped over a note go to the board like any other drop.
    setAcceptDrops(false);
    // Undo is the note's own (NoteEditHistory): the document's would not survive a move of the
    // window, and would put back characters in the document's form rather than the note's.
    setUndoRedoEnabled(false);
    connect(document(), &QTextDocument::contentsChange, this, &NoteTextView::documentChanged);
    connect(this, &QTextEdit::cursorPositionChanged, this, &NoteTextView::selectionMoved);
    connect(this, &QTextEdit::selectionChanged, this, &NoteTextView::selectionMoved);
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
    if (m_wholeSelected)
        return m_maxTextBytes;
    const qsizetype room = m_maxTextBytes - m_textBytes;
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return room;
    const QStringView selected = QStringView(noteText())
                                     .mid(m_window.start() + cursor.selectionStart(),
                                         cursor.selectionEnd() - cursor.selectionStart());
    return room + NoteStyle::utf8Size(selected);
}

void NoteTextView::setNoteText(const QString& text)
{
    m_window = NoteTextWindow(text);
    m_history = NoteEditHistory();
    m_textBytes = NoteStyle::utf8Size(text);
    m_wholeSelected = false;
    m_refresh.clear();
    showWindow(0, 0);
}

qsizetype NoteTextView::notePosition() const
{
    return m_window.start() + textCursor().position();
}

QString NoteTextView::selectedNoteText() const
{
    if (m_wholeSelected)
        return noteText();
    const QTextCursor cursor = textCursor();
    return noteText().mid(
        m_window.start() + cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart());
}

QString NoteTextView::shownText(qsizetype from, qsizetype to) const
{
    QTextCursor cursor(document());
    cursor.setPosition(int(from));
    cursor.setPosition(int(to), QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

void NoteTextView::documentChanged(int position, int removed, int added)
{
    if (m_showing)
        return;
    const qsizetype before = m_window.shownSize();
    const qsizetype now = document()->characterCount() - 1;
    // The range may count the document's closing paragraph break; the lengths tell what changed.
    qsizetype p = std::clamp<qsizetype>(position, 0, before);
    qsizetype r = std::clamp<qsizetype>(removed, 0, before - p);
    qsizetype a = now - (before - r);
    if (a < 0 || p + a > now) {
        p = 0;
        r = before;
        a = now;
    }
    const bool allShownReplaced = p == 0 && r == before;
    const qsizetype start = m_window.start();
    // Only the characters that differ: a change of formats or a merged range passes over
    // characters that stay as they are in the note.
    const QString was = m_window.shown(start + p, start + p + r);
    const QString is = shownText(p, p + a);
    qsizetype prefix = 0;
    while (prefix < was.size() && prefix < is.size() && was[prefix] == is[prefix])
        ++prefix;
    if (prefix == was.size() && prefix == is.size())
        return;
    qsizetype suffix = 0;
    while (suffix < was.size() - prefix && suffix < is.size() - prefix
        && was[was.size() - 1 - suffix] == is[is.size() - 1 - suffix])
        ++suffix;

    NoteEdit edit;
    edit.anchorBefore = m_anchor;
    edit.caretBefore = m_caret;
    edit.typing = true;
    if (m_wholeSelected && allShownReplaced) {
        // Over Select All the document replaced what it shows; the note is replaced whole.
        edit.position = 0;
        edit.removed = noteText();
        edit.inserted = NoteTextWindow::typed(is);
    } else {
        edit.position = start + p + prefix;
        edit.removed = noteText().mid(edit.position, was.size() - prefix - suffix);
        edit.inserted = NoteTextWindow::typed(is.mid(prefix, is.size() - prefix - suffix));
    }
    m_wholeSelected = false;
    m_textBytes += NoteStyle::utf8Size(edit.inserted) - NoteStyle::utf8Size(edit.removed);
    const qsizetype caret = edit.position + edit.inserted.size();
    if (!m_window.replace(edit.position, edit.removed.size(), edit.inserted, caret)) {
        // The document is shown anew once it has finished this change.
        m_windowStale = true;
        QTimer::singleShot(0, this, [self = QPointer<NoteTextView>(this)] {
            if (self)
                self->settle();
        });
    }
    m_anchor = m_caret = caret;
    m_refresh.push_back(edit.position);
    m_history.record(std::move(edit));
    emit noteTextChanged();
}

void NoteTextView::selectionMoved()
{
    if (m_showing || m_windowStale)
        return;
    const QTextCursor cursor = textCursor();
    m_anchor = m_window.start() + cursor.anchor();
    m_caret = m_window.start() + cursor.position();
    if (m_wholeSelected && !(cursor.selectionStart() == 0 && cursor.selectionEnd() >= m_window.shownSize()))
        m_wholeSelected = false;
}

void NoteTextView::select(qsizetype anchor, qsizetype caret)
{
    const qsizetype start = m_window.start();
    anchor = std::clamp(anchor, start, m_window.end());
    caret = std::clamp(caret, start, m_window.end());
    QTextCursor cursor(document());
    cursor.setPosition(int(anchor - start));
    cursor.setPosition(int(caret - start), QTextCursor::KeepAnchor);
    m_showing = true;
    setTextCursor(cursor);
    m_showing = false;
    m_anchor = anchor;
    m_caret = caret;
    ensureCursorVisible();
}

QTextCharFormat NoteTextView::shownFormat() const
{
    QTextCharFormat format;
    format.setFont(document()->defaultFont());
    format.setForeground(NoteStyle::defaultTextColor.color());
    return format;
}

void NoteTextView::showWindow(qsizetype anchor, qsizetype caret)
{
    const QTextCharFormat format = shownFormat();
    m_showing = true;
    document()->setPlainText(QString());
    // In one edit block, so that nothing asks for a layout of the whole text on the way.
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.insertText(m_window.shown(m_window.start(), m_window.end()), format);
    cursor.endEditBlock();
    m_showing = false;
    m_windowStale = false;
    m_refresh.clear();
    select(anchor, caret);
}

void NoteTextView::refreshShown(qsizetype position)
{
    // Only a carriage return shows by what follows it.
    const qsizetype index = position - 1;
    if (index < m_window.start() || index >= m_window.end() || noteText().at(index) != u'\r')
        return;
    const QChar shown = NoteTextWindow::shownCharacter(noteText(), index);
    const int at = int(index - m_window.start());
    if (document()->characterAt(at) == shown)
        return;
    const QTextCursor kept = textCursor();
    QTextCursor cursor(document());
    cursor.setPosition(at);
    cursor.setPosition(at + 1, QTextCursor::KeepAnchor);
    m_showing = true;
    cursor.insertText(QString(shown));
    setTextCursor(kept);
    m_showing = false;
}

void NoteTextView::settle()
{
    if (m_windowStale) {
        showWindow(m_anchor, m_caret);
        return;
    }
    const std::vector<qsizetype> refresh = std::exchange(m_refresh, {});
    for (const qsizetype position : refresh)
        refreshShown(position);
}

void NoteTextView::followCaret()
{
    if (m_wholeSelected || m_windowStale || !m_window.nearEdge(m_caret))
        return;
    if (m_window.placeAround(m_caret))
        showWindow(m_anchor, m_caret);
}

void NoteTextView::apply(
    qsizetype position, qsizetype removed, const QString& inserted, qsizetype anchor, qsizetype caret)
{
    settle();
    m_wholeSelected = false;
    m_textBytes += NoteStyle::utf8Size(inserted)
        - NoteStyle::utf8Size(QStringView(noteText()).mid(position, removed));
    const qsizetype at = position - m_window.start();
    if (m_window.replace(position, removed, inserted, caret)) {
        const QTextCharFormat format = shownFormat();
        QTextCursor cursor(document());
        cursor.setPosition(int(at));
        cursor.setPosition(int(at + removed), QTextCursor::KeepAnchor);
        m_showing = true;
        cursor.insertText(m_window.shown(position, position + inserted.size()), format);
        m_showing = false;
        refreshShown(position);
        select(anchor, caret);
    } else {
        showWindow(anchor, caret);
    }
    emit noteTextChanged();
}

void NoteTextView::edit(qsizetype position, qsizetype removed, const QString& inserted)
{
    settle();
    NoteEdit step;
    step.position = position;
    step.removed = noteText().mid(position, removed);
    step.inserted = inserted;
    step.anchorBefore = m_anchor;
    step.caretBefore = m_caret;
    m_history.record(step);
    const qsizetype caret = position + inserted.size();
    apply(position, removed, inserted, caret, caret);
}

void NoteTextView::selectWholeNote()
{
    settle();
    // Set first: selecting offers the selection to the system at once.
    m_wholeSelected = true;
    m_showing = true;
    QTextEdit::selectAll();
    m_showing = false;
    m_anchor = 0;
    m_caret = noteText().size();
}

void NoteTextView::insertText(const QString& text, bool wholeNote)
{
    settle();
    if (wholeNote || m_wholeSelected) {
        edit(0, noteText().size(), text);
        return;
    }
    const QTextCursor cursor = textCursor();
    edit(m_window.start() + cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart(), text);
}

void NoteTextView::deleteBackward()
{
    settle();
    QTextCursor cursor = textCursor();
    cursor.deletePreviousChar();
    setTextCursor(cursor);
    settle();
}

void NoteTextView::moveCaret(qsizetype position, bool extend)
{
    settle();
    position = std::clamp<qsizetype>(position, 0, noteText().size());
    const qsizetype anchor = extend ? m_anchor : position;
    m_wholeSelected = false;
    if (position < m_window.start() || position > m_window.end() || m_window.nearEdge(position)) {
        m_window.placeAround(position);
        showWindow(anchor, position);
    } else {
        select(anchor, position);
    }
}

void NoteTextView::undoEdit()
{
    settle();
    if (const auto step = m_history.undo())
        apply(step->position, step->inserted.size(), step->removed, step->anchorBefore, step->caretBefore);
}

void NoteTextView::redoEdit()
{
    settle();
    if (const auto step = m_history.redo()) {
        const qsizetype caret = step->position + step->inserted.size();
        apply(step->position, step->removed.size(), step->inserted, caret, caret);
    }
}

void NoteTextView::keyPressEvent(QKeyEvent* event)
{
    if (const auto key = KeyEventTranslation::translate(*event); key && keyDown(*key)) {
        event->accept();
        return;
    }
    settle();
    event->accept();
    if (event->matches(QKeySequence::Undo)) {
        undoEdit();
        return;
    }
    if (event->matches(QKeySequence::Redo)) {
        redoEdit();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectWholeNote();
        return;
    }
    // The ends of the note, wherever the shown part lies. Over the whole note selected, a move
    // without Shift goes to the end of the note that way.
    if (!m_window.whole()) {
        const bool plain = !(event->modifiers() & (Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier));
        const int key = event->key();
        if (m_wholeSelected && plain
            && (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_PageUp || key == Qt::Key_Home)) {
            moveCaret(0);
            return;
        }
        if (m_wholeSelected && plain
            && (key == Qt::Key_Right || key == Qt::Key_Down || key == Qt::Key_PageDown
                || key == Qt::Key_End)) {
            moveCaret(noteText().size());
            return;
        }
        if (event->matches(QKeySequence::MoveToStartOfDocument)
            || event->matches(QKeySequence::SelectStartOfDocument)) {
            moveCaret(0, event->matches(QKeySequence::SelectStartOfDocument));
            return;
        }
        if (event->matches(QKeySequence::MoveToEndOfDocument)
            || event->matches(QKeySequence::SelectEndOfDocument)) {
            moveCaret(noteText().size(), event->matches(QKeySequence::SelectEndOfDocument));
            return;
        }
    }
    // A key that types (Return types one line feed) is refused once the text is full; keys that
    // delete or move still work.
    const QString typed = event->text();
    const bool types = !typed.isEmpty()
        && (typed.front() >= QLatin1Char(' ') || typed.front() == QLatin1Char('\r')
            || typed.front() == QLatin1Char('\t'))
        && typed.front() != QChar(0x7f);
    if (types && NoteStyle::utf8Size(typed) > roomForInsertion())
        return;
    followCaret();
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & Qt::ShiftModifier)) {
        // Shift+Return breaks the line as Return does: the note keeps line feeds only.
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier, event->text(),
            event->isAutoRepeat(), ushort(event->count()));
        QTextEdit::keyPressEvent(&plain);
    } else {
        QTextEdit::keyPressEvent(event);
    }
    settle();
    followCaret();
}

void NoteTextView::inputMethodEvent(QInputMethodEvent* event)
{
    settle();
    const QString commit = event->commitString();
    if (!commit.isEmpty() && NoteStyle::utf8Size(commit) > roomForInsertion()) {
        QInputMethodEvent clipped(event->preeditString(), event->attributes());
        clipped.setCommitString(
            NoteStyle::clippedToUtf8Size(commit, std::max<qsizetype>(0, roomForInsertion())),
            event->replacementStart(), event->replacementLength());
        QTextEdit::inputMethodEvent(&clipped);
        event->accept();
    } else {
        QTextEdit::inputMethodEvent(event);
    }
    settle();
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
    // edit of its own, so undo takes back the paste and not the typing before it too. Only as
    // much as the note still has room for.
    const QString text
        = NoteStyle::clippedToUtf8Size(source->text(), std::max<qsizetype>(0, roomForInsertion()));
    if (text.isEmpty() && (m_wholeSelected || textCursor().hasSelection()) && !source->text().isEmpty())
        return; // nothing fits: keep the selection rather than delete it
    insertText(text);
    ensureCursorVisible();
}

QMimeData* NoteTextView::createMimeDataFromSelection() const
{
    // The note's own characters, all of them after Select All.
    auto* data = new QMimeData;
    data->setText(selectedNoteText());
    return data;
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
