#pragma once

#include "canvas/NoteEditHistory.h"
#include "canvas/NoteTextWindow.h"
#include "platform/KeyEvent.h"

#include <QTextEdit>
#include <functional>

namespace mosaro {

// The text of a note while it is edited in place: a plain rich-text editor whose commit keys
// (Escape, and Ctrl with Return or keypad Enter) end the edit through `onCommit` instead of
// typing. Everything pasted or dropped into it arrives as plain text, so a note keeps its one
// style. Wheel turns and secondary presses are left to the canvas behind it. The text never grows
// past what a board can save: typing stops at the limit and a paste is cut to fit.
//
// The note's characters are kept here (`noteText`) and the document only shows them, one position
// for each (NoteTextWindow): each change made in the document is carried over to exactly those
// characters, and nothing else of the note passes through the document's conversions. A note too
// costly to lay out whole is shown in a window that follows the caret; Ctrl+Home and Ctrl+End go
// to the note's ends. Select All selects the whole note, whatever the document shows: copying,
// cutting, typing, pasting or deleting over it acts on all of it. Undo keeps its own history of
// the note's characters (NoteEditHistory), which outlives every move of the window.
class NoteTextView : public QTextEdit
{
    Q_OBJECT
public:
    explicit NoteTextView(QWidget* parent = nullptr);

    std::function<void()> onCommit;

    // The key responder: true when the key was a commit key and went to `onCommit`.
    bool keyDown(const KeyEvent& event);
    // The platform's "cancel" action, which ends the edit like Escape.
    void cancelOperation();
    // Is this key one that ends the edit?
    static bool isCommitKey(const KeyEvent& event);
    // The space between the card's edges and the text, in the view's own units. Clicks there do
    // not move the caret; the card's band takes them anyway.
    void setTextInsets(const QMargins& insets) { setViewportMargins(insets); }
    QMargins textInsets() const { return viewportMargins(); }

    // The longest text the note takes, in UTF-8 bytes.
    qsizetype maxTextBytes() const { return m_maxTextBytes; }
    void setMaxTextBytes(qsizetype bytes) { m_maxTextBytes = bytes; }
    // UTF-8 bytes still free once the selection is replaced.
    qsizetype roomForInsertion() const;

    // Opens a note's text: the document shows it, or its start, in the current typing format,
    // with the caret at the start and no history.
    void setNoteText(const QString& text);
    // The whole note, exactly as it is.
    const QString& noteText() const { return m_window.text(); }
    // Which part of the note the document shows.
    const NoteTextWindow& shownPart() const { return m_window; }
    // The caret's position in the note.
    qsizetype notePosition() const;
    // The selected characters of the note: all of them after Select All.
    QString selectedNoteText() const;
    bool selectsWholeNote() const { return m_wholeSelected; }

    // Selects the whole note.
    void selectWholeNote();
    // Puts `text` in place of the selection, as a paste does (one step of undo); with
    // `wholeNote`, in place of the whole note instead.
    void insertText(const QString& text, bool wholeNote = false);
    // Deletes the selection, or the character before the caret.
    void deleteBackward();
    // Moves the caret to a position of the note, showing it; with `extend`, the selection grows
    // from where it starts (as far as the shown part reaches).
    void moveCaret(qsizetype position, bool extend = false);
    void undoEdit();
    void redoEdit();

signals:
    // The note's text changed; not sent when only the shown part moved.
    void noteTextChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Tab types a tab; it never moves the focus out of the note.
    bool focusNextPrevChild(bool) override { return false; }

private:
    // Carries a change the document made (typing, deleting, an input method) over to the note.
    void documentChanged(int position, int removed, int added);
    void selectionMoved();
    // Changes the note and shows the change, then selects anchor … caret (positions in the note).
    void apply(
        qsizetype position, qsizetype removed, const QString& inserted, qsizetype anchor, qsizetype caret);
    // Records and applies an edit of the note's characters.
    void edit(qsizetype position, qsizetype removed, const QString& inserted);
    // Shows the window of the note anew, selecting anchor … caret.
    // The one format of every character the document shows.
    QTextCharFormat shownFormat() const;
    void showWindow(qsizetype anchor, qsizetype caret);
    void select(qsizetype anchor, qsizetype caret);
    // Re-shows characters whose shown form depends on the character after them (a CR before LF).
    void refreshShown(qsizetype position);
    // Whatever a change left to do once the document has finished it.
    void settle();
    // Moves the window after the caret when it comes close to an edge.
    void followCaret();
    QString shownText(qsizetype from, qsizetype to) const;

    qsizetype m_maxTextBytes;
    NoteTextWindow m_window;
    NoteEditHistory m_history;
    qsizetype m_textBytes = 0;
    // The selection as last seen, in positions of the note.
    qsizetype m_anchor = 0;
    qsizetype m_caret = 0;
    bool m_wholeSelected = false;
    // Set while this view changes the document itself.
    bool m_showing = false;
    bool m_windowStale = false;
    std::vector<qsizetype> m_refresh;
};

} // namespace mosaro
