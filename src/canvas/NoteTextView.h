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
    qsizetype m_maxTextBytes;
};

} // namespace mosaro
