#include "canvas/NoteTextView.h"

#include "board/NoteStyle.h"
#include "platform/KeyCodes.h"
#include "platform/KeyEventTranslation.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QScopeGuard>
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
    const auto [from, to] = noteSelection();
    if (from == to)
        return room;
    return room + NoteStyle::utf8Size(QStringView(noteText()).mid(from, to - from));
}

std::pair<qsizetype, qsizetype> NoteTextView::noteSelection() const
{
    if (m_wholeSelected)
        return {0, noteText().size()};
    const qsizetype size = noteText().size();
    const qsizetype anchor = std::clamp<qsizetype>(m_anchor, 0, size);
    const qsizetype caret = std::clamp<qsizetype>(m_caret, 0, size);
    return std::minmax(anchor, caret);
}

bool NoteTextView::hasNoteSelection() const
{
    const auto [from, to] = noteSelection();
    return from < to;
}

bool NoteTextView::selectionBeyondShown() const
{
    if (m_wholeSelected)
        return !noteText().isEmpty();
    const auto [from, to] = noteSelection();
    return from < to && (from < m_window.start() || to > m_window.end());
}

qsizetype NoteTextView::outsideAnchorShownAt() const
{
    if (m_anchor >= m_window.start() && m_anchor <= m_window.end())
        return -1;
    return std::clamp(m_anchor, m_window.start(), m_window.end()) - m_window.start();
}

bool NoteTextView::splitsPair(qsizetype position) const
{
    const QString& text = noteText();
    return position > 0 && position < text.size() && text[position - 1] == u'\r' && text[position] == u'\n';
}

qsizetype NoteTextView::caretAfter(qsizetype position, qsizetype removed, const QString& inserted) const
{
    const QString& text = noteText();
    const qsizetype caret = position + inserted.size();
    const qsizetype next = position + removed;
    const bool crBefore
        = inserted.isEmpty() ? position > 0 && text[position - 1] == u'\r' : inserted.back() == u'\r';
    if (!crBefore || next >= text.size() || text[next] != u'\n')
        return caret;
    return inserted.isEmpty() ? caret - 1 : caret + 1;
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
    const auto [from, to] = noteSelection();
    return noteText().mid(from, to - from);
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
    // A deletion never leaves half of a CR LF pair: the line break goes whole. The document
    // drops the other half once it has finished this change. Only a change that added nothing is
    // one: a line break typed over a pair shows in place of the LF's paragraph break, and so
    // keeps the LF.
    qsizetype dropped = 0;
    if (a == 0 && !edit.removed.isEmpty()) {
        const qsizetype end = edit.position + edit.removed.size();
        if (end < noteText().size() && edit.removed.back() == u'\r' && noteText()[end] == u'\n') {
            edit.removed.append(u'\n');
            ++dropped;
        }
        if (edit.removed.front() == u'\n' && edit.position > start
            && noteText()[edit.position - 1] == u'\r') {
            --edit.position;
            edit.removed.prepend(u'\r');
            ++dropped;
        }
    }
    // A line break typed after a lone CR stays a break of its own: the note takes a CR LF pair
    // where the document took one paragraph break, and the document shows the pair once it has
    // finished this change.
    const qsizetype shownInserted = edit.inserted.size();
    edit.inserted = m_window.withOwnBreaks(edit.position, edit.removed.size(), edit.inserted);
    m_wholeSelected = false;
    m_textBytes += NoteStyle::utf8Size(edit.inserted) - NoteStyle::utf8Size(edit.removed);
    const qsizetype caret = caretAfter(edit.position, edit.removed.size(), edit.inserted);
    m_caretStale = caret != edit.position + edit.inserted.size();
    const bool inPlace = m_window.replace(edit.position, edit.removed.size(), edit.inserted, caret);
    if (!inPlace) {
        m_windowStale = true; // shown anew once the document has finished this change
    } else if (dropped > 0) {
        m_mendAt = edit.position;
        m_mendShown = dropped;
        m_mendNote = 0;
    } else if (edit.inserted.size() != shownInserted) {
        m_mendAt = edit.position;
        m_mendShown = shownInserted;
        m_mendNote = edit.inserted.size();
    }
    if (!inPlace || m_mendAt >= 0 || m_caretStale) {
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
    if (m_showing || m_windowStale || m_mendAt >= 0 || m_caretStale)
        return;
    const QTextCursor cursor = textCursor();
    if (m_wholeSelected) {
        if (cursor.selectionStart() == 0 && cursor.selectionEnd() >= m_window.shownSize())
            return;
        m_wholeSelected = false;
    }
    const qsizetype start = m_window.start();
    const qsizetype shownCaret = start + cursor.position();
    const qsizetype shownAnchor = start + cursor.anchor();
    // The caret never stands between CR and LF: it goes past the pair when it stepped forward
    // from just before it, and before the pair otherwise (End, a click right of the line, Left).
    qsizetype caret = shownCaret;
    if (splitsPair(caret))
        caret += m_steppingForward && m_caret == caret - 1 ? 1 : -1;
    // A selection the document extends from where it shows an anchor outside the shown part
    // keeps that anchor.
    qsizetype anchor = shownAnchor;
    const qsizetype outsideAnchor = outsideAnchorShownAt();
    if (outsideAnchor >= 0 && cursor.anchor() == outsideAnchor && (cursor.hasSelection() || m_extending))
        anchor = m_anchor;
    else if (!cursor.hasSelection())
        anchor = caret;
    else if (splitsPair(anchor))
        --anchor;
    if (caret != shownCaret || (anchor != shownAnchor && anchor >= start && anchor <= m_window.end())) {
        select(anchor, caret);
        return;
    }
    m_anchor = anchor;
    m_caret = caret;
}

void NoteTextView::select(qsizetype anchor, qsizetype caret)
{
    const qsizetype start = m_window.start();
    const qsizetype shownAnchor = std::clamp(anchor, start, m_window.end());
    const qsizetype shownCaret = std::clamp(caret, start, m_window.end());
    QTextCursor cursor(document());
    cursor.setPosition(int(shownAnchor - start));
    cursor.setPosition(int(shownCaret - start), QTextCursor::KeepAnchor);
    m_showing = true;
    setTextCursor(cursor);
    m_showing = false;
    // The note keeps the whole selection; the document shows the part of it that it holds.
    m_anchor = anchor;
    m_caret = shownCaret;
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
    m_caretStale = false;
    m_mendAt = -1;
    m_mendShown = 0;
    m_mendNote = 0;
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

void NoteTextView::mendShown()
{
    const qsizetype at = std::exchange(m_mendAt, -1);
    const qsizetype shown = std::exchange(m_mendShown, 0);
    const qsizetype count = std::exchange(m_mendNote, 0);
    if (at < 0)
        return;
    QTextCursor cursor(document());
    cursor.setPosition(int(at - m_window.start()));
    cursor.setPosition(int(at - m_window.start() + shown), QTextCursor::KeepAnchor);
    m_showing = true;
    cursor.removeSelectedText();
    if (count > 0)
        cursor.insertText(m_window.shown(at, at + count), shownFormat());
    m_showing = false;
    select(m_anchor, m_caret);
}

void NoteTextView::settle()
{
    if (m_windowStale) {
        showWindow(m_anchor, m_caret);
        return;
    }
    mendShown();
    const std::vector<qsizetype> refresh = std::exchange(m_refresh, {});
    for (const qsizetype position : refresh)
        refreshShown(position);
    if (std::exchange(m_caretStale, false))
        select(m_anchor, m_caret);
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
    // The caret is always shown; a window that holds the edit but not the caret moves to it.
    if (m_window.replace(position, removed, inserted, caret) && caret >= m_window.start()
        && caret <= m_window.end()) {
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
        m_window.placeAround(caret);
        showWindow(anchor, caret);
    }
    emit noteTextChanged();
}

void NoteTextView::edit(qsizetype position, qsizetype removed, const QString& text)
{
    settle();
    const QString inserted = m_window.withOwnBreaks(position, removed, text);
    NoteEdit step;
    step.position = position;
    step.removed = noteText().mid(position, removed);
    step.inserted = inserted;
    step.anchorBefore = m_anchor;
    step.caretBefore = m_caret;
    const qsizetype caret = caretAfter(position, removed, inserted);
    m_history.record(std::move(step));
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
    if (wholeNote) {
        edit(0, noteText().size(), text);
        return;
    }
    const auto [from, to] = noteSelection();
    edit(from, to - from, text);
}

void NoteTextView::replaceSelection(const QString& text, bool typing)
{
    settle();
    const auto [from, to] = noteSelection();
    const QString inserted = m_window.withOwnBreaks(from, to - from, text);
    NoteEdit step;
    step.position = from;
    step.removed = noteText().mid(from, to - from);
    step.inserted = inserted;
    step.anchorBefore = m_anchor;
    step.caretBefore = m_caret;
    step.typing = typing;
    m_history.record(std::move(step));
    const qsizetype caret = caretAfter(from, to - from, inserted);
    apply(from, to - from, inserted, caret, caret);
}

void NoteTextView::deleteBackward()
{
    settle();
    if (selectionBeyondShown()) {
        replaceSelection(QString(), false);
        return;
    }
    QTextCursor cursor = textCursor();
    cursor.deletePreviousChar();
    setTextCursor(cursor);
    settle();
}

void NoteTextView::copySelection() const
{
    if (hasNoteSelection())
        QGuiApplication::clipboard()->setMimeData(createMimeDataFromSelection());
}

void NoteTextView::cutSelection()
{
    settle();
    if (!hasNoteSelection())
        return;
    copySelection();
    replaceSelection(QString(), false);
}

void NoteTextView::moveCaret(qsizetype position, bool extend)
{
    settle();
    position = std::clamp<qsizetype>(position, 0, noteText().size());
    if (splitsPair(position))
        --position;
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
        const qsizetype caret = caretAfter(step->position, step->removed.size(), step->inserted);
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
    // The note's selection, not the document's part of it.
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        cutSelection();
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
    // As the note takes it: Return types a line feed, which a lone CR before it makes a pair.
    QString typedText = typed;
    typedText.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const auto [from, to] = noteSelection();
    if (types && NoteStyle::utf8Size(m_window.withOwnBreaks(from, to - from, typedText)) > roomForInsertion())
        return;
    followCaret();
    if (selectionBeyondShown()) {
        // The document holds only a part of the selection: typing and deleting replace all of it
        // here, and a plain step left or right lands at its start or end.
        const bool command = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
        if (types && !command) {
            replaceSelection(typedText, true);
            return;
        }
        if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete
            || event->matches(QKeySequence::DeleteEndOfLine)
            || event->matches(QKeySequence::DeleteCompleteLine)) {
            replaceSelection(QString(), true);
            return;
        }
        const bool plain = !(event->modifiers() & (Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier));
        if (!m_wholeSelected && plain && !command && event->key() == Qt::Key_Left) {
            moveCaret(noteSelection().first);
            return;
        }
        if (!m_wholeSelected && plain && !command && event->key() == Qt::Key_Right) {
            moveCaret(noteSelection().second);
            return;
        }
    }
    m_extending = event->modifiers() & Qt::ShiftModifier;
    m_steppingForward = event->matches(QKeySequence::MoveToNextChar)
        || event->matches(QKeySequence::SelectNextChar) || event->matches(QKeySequence::MoveToNextWord)
        || event->matches(QKeySequence::SelectNextWord);
    const auto handled = qScopeGuard([this] {
        m_extending = false;
        m_steppingForward = false;
    });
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

void NoteTextView::mousePressEvent(QMouseEvent* event)
{
    settle();
    // Shift+click extends the selection from its anchor, wherever that lies in the note.
    m_pointerExtending = event->modifiers() & Qt::ShiftModifier;
    m_extending = m_pointerExtending;
    QTextEdit::mousePressEvent(event);
    m_extending = false;
}

void NoteTextView::mouseMoveEvent(QMouseEvent* event)
{
    m_extending = m_pointerExtending;
    QTextEdit::mouseMoveEvent(event);
    m_extending = false;
}

void NoteTextView::mouseReleaseEvent(QMouseEvent* event)
{
    // The release announces the selection once more; it must not drop an anchor the press kept.
    m_extending = m_pointerExtending;
    QTextEdit::mouseReleaseEvent(event);
    m_extending = false;
    m_pointerExtending = false;
}

void NoteTextView::inputMethodEvent(QInputMethodEvent* event)
{
    settle();
    if (selectionBeyondShown() && (!event->commitString().isEmpty() || !event->preeditString().isEmpty())) {
        // Composing over a selection the document holds only a part of replaces all of it.
        replaceSelection(
            NoteStyle::clippedToUtf8Size(event->commitString(), std::max<qsizetype>(0, roomForInsertion())),
            true);
        QInputMethodEvent composing(event->preeditString(), event->attributes());
        QTextEdit::inputMethodEvent(&composing);
        event->accept();
        settle();
        return;
    }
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
    const qsizetype room = std::max<qsizetype>(0, roomForInsertion());
    QString text = NoteStyle::clippedToUtf8Size(source->text(), room);
    // A line break at either end may take a character more to stay a break of its own.
    const auto [from, to] = noteSelection();
    for (qsizetype less = 1;
         !text.isEmpty() && NoteStyle::utf8Size(m_window.withOwnBreaks(from, to - from, text)) > room; ++less)
        text = NoteStyle::clippedToUtf8Size(source->text(), std::max<qsizetype>(0, room - less));
    if (text.isEmpty() && !source->text().isEmpty())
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
