/*
 * Creates text notes and opens them for editing. The menu command places a note under the pointer
 * or in the middle of the canvas, the context menu at the point it was opened on, and both end in
 * addNote. That method puts the note into the scene itself and leaves the open undo group to the
 * note editor.
 */
#include "shell/BoardController.h"

#include "board/NoteStyle.h"
#include "board/Scene.h"
#include "canvas/BoardView.h"

#include <QCursor>

namespace mosaro {

void BoardController::addNote(QPointF point)
{
    if (m_boardLocked) {
        toast(QStringLiteral("Board is locked"));
        return;
    }
    if (isFocus(m_mode) || !m_board)
        return;
    // An edit still open closes its own undo group before this note opens the next one.
    if (m_board->noteEditingActive())
        m_board->commitNoteEditing();
    // The board before the note: the editor records adding it and its first text as one step.
    m_document.beginEdit();

    auto note = BoardItem::make(ItemKind::note);
    const double fontSize = NoteStyle::newNoteFontSize(m_document.scene().camera.zoom);
    note->setFontSize(fontSize);
    // The text is still empty, so the size comes from the font size and the default width scaled
    // to match it.
    const QSizeF size = NoteStyle::fittedSize(
        QString(), fontSize, NoteStyle::noteScale(fontSize) * NoteStyle::defaultWidth);
    note->setSize(size);
    note->setCenter(m_board->noteCenterKeepingVisible(point, size));
    note->setName(QStringLiteral("Note"));
    note->setText(QString());
    m_document.scene().items.push_back(note);
    m_document.scene().bringToFront({note->id()});
    m_document.scene().selection = {note->id()};

    updateStatus();
    m_board->selectionChanged();
    updateBoardMenuAvailability();
    updatePlaybackBar();
    // The editor finds the note by its id, so the note must already be in the scene.
    m_board->beginNoteEditing(note->id(), true, true);
    m_board->setNeedsDisplay();
}

// Needs a board view, which runNoteCommand checks first. The point stays in view coordinates until
// the final conversion.
QPointF BoardController::noteInsertionPoint() const
{
    QPointF view = m_board->bounds().center();
    if (m_board->window()) {
        const QPointF screen = m_pointerScreenLocationForTesting.value_or(QPointF(QCursor::pos()));
        const QPointF local = m_board->mapFromGlobal(screen);
        if (m_board->bounds().contains(local))
            view = local;
    }
    return m_board->boardPoint(view);
}

void BoardController::addNoteHere()
{
    if (m_board)
        addNote(m_board->contextBoardPoint());
}

void BoardController::editSelectedNote()
{
    const BoardItemPtr item = m_document.scene().selectedItem();
    if (m_board && item && item->kind() == ItemKind::note)
        m_board->beginNoteEditing(item->id(), false, false);
}

bool BoardController::runNoteCommand(const QString& id)
{
    if (id != QLatin1String("addNote"))
        return false;
    if (m_board)
        addNote(noteInsertionPoint());
    // True means the id was recognised, even if no note was added.
    return true;
}

} // namespace mosaro
