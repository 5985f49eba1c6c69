#include "shell/BoardController.h"

#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "focus/FocusView.h"

namespace mosaro {

void BoardController::beginEdit()
{
    // An open note edit keeps one group from its start to its commit: a drag of its side handles
    // or its band in between adds to that step instead of splitting the edit, which would leave
    // the state before the edit, or before a new note, out of reach of undo.
    if (m_document.editIsOpen() && m_board && m_board->noteEditingActive())
        return;
    m_document.beginEdit();
}

void BoardController::endEdit(bool changed)
{
    // The note's commit closes its group, once the editor is gone.
    if (m_board && m_board->noteEditingActive())
        return;
    m_document.endEdit(changed);
    // An import read meanwhile comes in after the gesture's step.
    landImports();
}

void BoardController::recordGridReorder(std::vector<ItemID> previousOrder)
{
    m_document.recordGridReorder(std::move(previousOrder));
}

void BoardController::edit(const BoardItemPtr& item, const std::function<void(BoardItem&)>& change)
{
    if (!item)
        return;
    if (m_board)
        m_board->endPointerInteraction();
    m_document.edit([&] { change(*item); });
}

void BoardController::undo()
{
    m_document.undo();
}

void BoardController::redo()
{
    m_document.redo();
}

void BoardController::documentDidRestore(const FocusNavigation& focus)
{
    // Animations that went with an item start again when it comes back.
    const Scene& scene = m_document.scene();
    ItemIDSet ids;
    for (const auto& item : scene.items)
        ids.insert(item->id());
    m_playbackEngine.prune(ids);
    m_playbackEngine.resumeReturned(scene.items);
    updateTitle();
    updateStatus();
    if (m_board)
        m_board->selectionChanged();
    updateBoardMenuAvailability();
    updatePlaybackBar();
    if (m_focusView) {
        m_focusView->restoreGridOrder(focus.gridOrder);
        if (isFocus(m_mode) && focus.currentID && scene.item(*focus.currentID))
            m_focusView->select(*focus.currentID);
        m_focusView->refreshFromScene();
        if (m_focusView->isGridVisible())
            m_focusView->restoreGridSelection(
                focus.gridSelection, focus.gridSelectionAnchor, focus.gridMultiSelect);
    }
}

void BoardController::documentDidRestoreGridOrder(const std::vector<ItemID>& order)
{
    if (m_focusView)
        m_focusView->applyGridOrder(order);
}

} // namespace mosaro
