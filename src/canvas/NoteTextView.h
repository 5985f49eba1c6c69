#pragma once

#include "canvas/NoteEditHistory.h"
#include "canvas/NoteTextWindow.h"
#include "platform/KeyEvent.h"

#include <QTextEdit>
#include <functional>
#include <utility>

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
// to the note's ends. The selection is held in the note's characters too: Select All, or a
// selection grown with the keys or Shift+click past what the document shows, reaches as far as it
// says, and copying, cutting, typing, pasting or deleting over it acts on all of it; the document
// highlights what it shows of it. A CR LF pair is one line break, whether it was there or a
// deletion formed it: the caret never stands between its two characters, and a deletion takes
// both. A line break typed or pasted is always one more, even beside a lone CR or an LF it would
// pair with. Undo keeps its own history of the note's characters (NoteEditHistory), which
// outlives every move of the window.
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
    bool hasNoteSelection() const;
    // The selection as positions of the note, start before end.
    std::pair<qsizetype, qsizetype> noteSelection() const;

    // Selects the whole note.
    void selectWholeNote();
    // Puts `text` in place of the selection, as a paste does (one step of undo); with
    // `wholeNote`, in place of the whole note instead.
    void insertText(const QString& text, bool wholeNote = false);
    // Deletes the selection, or the character before the caret.
    void deleteBackward();
    // The selected characters to the clipboard; cutting also deletes them.
    void copySelection() const;
    void cutSelection();
    // Moves the caret to a position of the note, showing it; with `extend`, the selection grows
    // from where it starts, wherever that is.
    void moveCaret(qsizetype position, bool extend = false);
    void undoEdit();
    void redoEdit();

signals:
    // The note's text changed; not sent when only the shown part moved.
    void noteTextChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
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
    // Whether the selection reaches past what the document shows, so that the document's own
    // editing would act on only a part of it.
    bool selectionBeyondShown() const;
    // Puts `text` in place of the whole selection, as one step of undo, each line break in it kept
    // a break of its own.
    void replaceSelection(const QString& text, bool typing);
    // Where the document shows an anchor that lies outside the shown part (at the edge nearest
    // it), or -1. A selection the document extends from there keeps the note's anchor.
    qsizetype outsideAnchorShownAt() const;
    // Whether a position of the note lies between the CR and the LF of a pair.
    bool splitsPair(qsizetype position) const;
    // Where the caret goes once `inserted` takes the place of `removed` characters at `position`:
    // after the inserted text, unless the edit leaves a CR and an LF on either side of it. Then
    // past the pair when the edit typed its CR, and before it otherwise.
    qsizetype caretAfter(qsizetype position, qsizetype removed, const QString& inserted) const;
    // Changes the note and shows the change, then selects anchor … caret (positions in the note).
    void apply(
        qsizetype position, qsizetype removed, const QString& inserted, qsizetype anchor, qsizetype caret);
    // Records and applies an edit of the note's characters: `text` in place of `removed`
    // characters at `position`, each line break in it kept a break of its own.
    void edit(qsizetype position, qsizetype removed, const QString& text);
    // Shows the window of the note anew, selecting anchor … caret.
    // The one format of every character the document shows.
    QTextCharFormat shownFormat() const;
    void showWindow(qsizetype anchor, qsizetype caret);
    void select(qsizetype anchor, qsizetype caret);
    // Re-shows characters whose shown form depends on the character after them (a CR before LF).
    void refreshShown(qsizetype position);
    // Shows in the document what the note has where a change the document made differs from it
    // (m_mendAt).
    void mendShown();
    // Whatever a change left to do once the document has finished it.
    void settle();
    // Moves the window after the caret when it comes close to an edge.
    void followCaret();
    QString shownText(qsizetype from, qsizetype to) const;

    qsizetype m_maxTextBytes;
    NoteTextWindow m_window;
    NoteEditHistory m_history;
    qsizetype m_textBytes = 0;
    // The selection, in positions of the note; the anchor may lie outside the shown part.
    qsizetype m_anchor = 0;
    qsizetype m_caret = 0;
    bool m_wholeSelected = false;
    // Set while a key or press that extends the selection (Shift) is handled.
    bool m_extending = false;
    // Set from a press with Shift to its release: the drag and the release that follow it extend
    // the selection too.
    bool m_pointerExtending = false;
    // Set while a key that steps forward by a character or a word is handled.
    bool m_steppingForward = false;
    // Where a change the document made differs from the note's until the document has finished
    // it: from position `m_mendAt` of the note, the document shows `m_mendShown` characters in
    // place of the note's `m_mendNote` (none for the other half of a CR LF pair a deletion took;
    // a CR LF pair for the one paragraph break of a line break typed after a lone CR).
    qsizetype m_mendAt = -1;
    qsizetype m_mendShown = 0;
    qsizetype m_mendNote = 0;
    // Set when a change the document made left its caret where the note's may not stand (between
    // the CR and the LF of a pair the change formed); the document shows the note's caret once it
    // has finished the change.
    bool m_caretStale = false;
    // Set while this view changes the document itself.
    bool m_showing = false;
    bool m_windowStale = false;
    std::vector<qsizetype> m_refresh;
};

} // namespace mosaro
