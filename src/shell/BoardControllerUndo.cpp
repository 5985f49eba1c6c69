#include "shell/BoardController.h"

#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "focus/FocusView.h"

namespace mosaro {

SceneSnapshot BoardController::sceneSnapshot() const
{
    if (!m_focusView)
        return SceneSnapshot(*m_scene);
    return SceneSnapshot(*m_scene, m_focusView->currentID(), m_focusView->currentGridOrder(),
        m_focusView->currentGridSelection(), m_focusView->currentGridSelectionAnchor(),
        m_focusView->currentGridMultiSelect());
}

void BoardController::beginUndo()
{
    // An open note edit keeps one group from its start to its commit: a drag of its side handles
    // or its band in between adds to that step instead of splitting the edit, which would leave
    // the state before the edit, or before a new note, out of reach of undo.
    if (m_pendingUndo && m_board && m_board->noteEditingActive())
        return;
    m_pendingUndo = sceneSnapshot();
}

void BoardController::commitUndoIfNeeded(bool changed)
{
    // The note's commit closes its group, once the editor is gone.
    if (m_board && m_board->noteEditingActive())
        return;
    if (changed && m_pendingUndo)
        recordUndo(HistoryEntry::scene(std::move(*m_pendingUndo)));
    m_pendingUndo.reset();
}

void BoardController::recordUndo(HistoryEntry entry)
{
    m_history.record(std::move(entry));
}

void BoardController::recordGridReorder(std::vector<ItemID> previousOrder)
{
    recordUndo(HistoryEntry::gridOrder(std::move(previousOrder)));
}

void BoardController::edit(const BoardItemPtr& item, const std::function<void(BoardItem&)>& change)
{
    if (!item)
        return;
    if (m_board)
        m_board->endPointerInteraction();
    recordUndo(HistoryEntry::scene(sceneSnapshot()));
    change(*item);
    sceneDidChange();
}

void BoardController::undo()
{
    m_history.undo([this](HistoryEntry&& entry) { return applyHistory(std::move(entry)); });
}

void BoardController::redo()
{
    m_history.redo([this](HistoryEntry&& entry) { return applyHistory(std::move(entry)); });
}

HistoryEntry BoardController::applyHistory(HistoryEntry entry)
{
    if (entry.isGridOrder()) {
        // A grid order is how the Focus view is arranged, not board content: the edited mark
        // stays as it is.
        auto inverse = HistoryEntry::gridOrder(
            m_focusView ? m_focusView->currentGridOrder() : HistoryEntry::GridOrder{});
        if (m_focusView)
            m_focusView->applyGridOrder(entry.order());
        return inverse;
    }

    // The step's items go into the scene and the scene's into the inverse, so that undoing a
    // large edit costs what it changed, not a copy of every item. The scene object stays the same,
    // so the views that share it need no new scene.
    SceneSnapshot& snapshot = entry.snapshot();
    auto inverse = HistoryEntry::scene(m_focusView
            ? snapshot.exchange(*m_scene, m_focusView->currentID(), m_focusView->currentGridOrder(),
                m_focusView->currentGridSelection(), m_focusView->currentGridSelectionAnchor(),
                m_focusView->currentGridMultiSelect())
            : snapshot.exchange(*m_scene));
    // Animations that went with an item start again when it comes back.
    ItemIDSet ids;
    for (const auto& item : m_scene->items)
        ids.insert(item->id());
    m_playbackEngine.prune(ids);
    m_playbackEngine.resumeReturned(m_scene->items);
    setDirty(true);
    updateStatus();
    if (m_board)
        m_board->selectionChanged();
    updateBoardMenuAvailability();
    updatePlaybackBar();
    if (m_focusView) {
        m_focusView->restoreGridOrder(snapshot.focusGridOrder);
        if (isFocus(m_mode) && snapshot.focusCurrentID && m_scene->item(*snapshot.focusCurrentID))
            m_focusView->select(*snapshot.focusCurrentID);
        m_focusView->refreshFromScene();
        if (m_focusView->isGridVisible())
            m_focusView->restoreGridSelection(snapshot.focusGridSelection, snapshot.focusGridSelectionAnchor,
                snapshot.focusGridMultiSelect);
    }
    return inverse;
}

} // namespace mosaro
