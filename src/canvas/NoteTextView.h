#pragma once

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
// Qt lays out a paragraph whole whenever it changes, and a paragraph without a break costs it the
// square of its length, so the view holds at most about `editableCharacters` of a note: a longer
// note is edited in its first lines, and the text beyond them is kept aside, unchanged, after
// what the view holds. A paste that would make the view hold more puts the rest there too, as
// one step that undo takes back whole.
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

    static constexpr qsizetype editableCharacters = 10000;
    // The note's text after what the view holds; empty when the view holds all of it.
    const QString& textBeyond() const { return m_textBeyond; }
    // Sets it for a text being opened (not an edit: undo does not reach it).
    void setTextBeyond(const QString& text);
    // The whole note: the view's text followed by the text beyond it, with line feeds.
    QString wholeText() const;
    // Puts `text` in place of the selection, as typing or a paste does, keeping what the view holds
    // to about `editableCharacters`; with `wholeNote`, in place of the whole note instead.
    void insertText(const QString& text, bool wholeNote = false);
    // Whether the selection holds everything the view holds: typing over it, deleting it or
    // pasting over it replaces the whole note, the text beyond the view included.
    bool selectsWholeView() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Tab types a tab; it never moves the focus out of the note.
    bool focusNextPrevChild(bool) override { return false; }

private:
    friend class TextBeyondChange;
    void restoreTextBeyond(const QString& text);

    qsizetype m_maxTextBytes;
    QString m_textBeyond;
    qsizetype m_textBeyondBytes = 0;
};

} // namespace mosaro
