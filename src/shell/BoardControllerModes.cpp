/*
 * Passes changes of the document, selection, camera and Focus view on to the parts that display
 * them, and switches between Board and Focus. The handlers share one pattern: refresh the status,
 * repaint the visible view, then bring menus and playback bar up to date. activeItems and
 * playbackItems translate the current mode into the items that commands act on. Looking closely at
 * a card stores the earlier camera together with the card's id, and the two are set and cleared as
 * a pair.
 */
#include "shell/BoardController.h"

#include "board/FiniteValues.h"
#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "focus/FocusView.h"
#include "focus/HeaderBar.h"

#include <algorithm>
#include <cmath>

namespace mosaro {

void BoardController::sceneDidChange()
{
    m_document.contentDidChange();
}

void BoardController::documentFileStateDidChange()
{
    updateTitle();
}

void BoardController::documentDidChange()
{
    // If the focused card is gone, its return camera goes too. With the id left set, focusing
    // another card would not store a new return camera and would later jump back to an outdated
    // view.
    if (m_focusedItemID && !m_document.scene().item(*m_focusedItemID)) {
        m_focusedItemID.reset();
        m_focusReturnCamera.reset();
    }
    updateTitle();
    updateStatus();
    if (m_board)
        m_board->setNeedsDisplay();
    if (isFocus(m_mode) && m_focusView)
        m_focusView->refreshFromScene();
    updateBoardMenuAvailability();
    // The engine gets the ids still on the board, so it can let go of deleted items before the
    // playback bar is updated.
    ItemIDSet ids;
    for (const auto& item : m_document.scene().items)
        ids.insert(item->id());
    m_playbackEngine.prune(ids);
    updatePlaybackBar();
}

void BoardController::selectionDidChange()
{
    updateStatus();
    if (m_board)
        m_board->selectionChanged();
    updateBoardMenuAvailability();
    updatePlaybackBar();
}

// A camera move alters neither selection nor content, so menus are left alone; the playback bar is
// placed anew.
void BoardController::cameraDidChange()
{
    updateStatus();
    layoutPlaybackBar();
}

void BoardController::viewStateDidChange()
{
    updateStatus();
    if (m_board)
        m_board->setNeedsDisplay();
    if (isFocus(m_mode) && m_focusView)
        m_focusView->refreshViewState();
    updateBoardMenuAvailability();
}

void BoardController::focusGridDidChange()
{
    updateBoardMenuAvailability();
    updateHeaderVisibility();
    updatePlaybackBar();
}

void BoardController::focusSelectionDidChange()
{
    // updatePlaybackBar keeps the bar hidden while the grid shows, so a selection change there has
    // nothing to update.
    if (isFocus(m_mode) && m_focusView && m_focusView->isGridVisible())
        return;
    updatePlaybackBar();
}

void BoardController::setMode(int raw)
{
    // 2 means Focus and any other number means Board, so 0 or 7 also lead to the board.
    const AppViewMode target = raw == 2 ? AppViewMode::focus : AppViewMode::board;
    if (target == m_mode) {
        // Even without a switch the header is given the current state again, so it agrees with
        // m_mode.
        if (m_header)
            m_header->apply(headerBarState());
        return;
    }
    // Gestures and transient state are ended while the old mode is still current, so that no held
    // key or drag carries over into the other view.
    m_nudgeActive = false;
    if (m_board) {
        m_board->clearHeldGestures();
        m_board->endTransientState();
    }
    if (m_focusView)
        m_focusView->clearHeldGestures();

    // The side being hidden gives back its decoded pictures.
    if (isFocus(target)) {
        for (const auto& item : m_document.scene().items)
            if (item->kind() == ItemKind::image)
                item->releaseDisplayImages();
    } else if (m_focusView) {
        m_focusView->releaseDisplayImages();
    }

    // The mode is set before the updates that follow, since playbackItems and updatePlaybackBar
    // read it.
    m_mode = target;
    if (m_board)
        m_board->setHidden(isFocus(target));
    if (m_focusView)
        m_focusView->setHidden(isBoard(target));
    updateBottomBarVisibility();
    if (isFocus(target)) {
        if (m_focusView)
            m_focusView->activate();
    } else if (m_board) {
        m_board->setFocus(Qt::OtherFocusReason);
        m_board->setNeedsDisplay();
    }
    if (m_header)
        m_header->apply(headerBarState());
    updateStatus();
    updateBoardMenuAvailability();
    layoutContent();
    updatePlaybackBar();
}

// In Focus a selection in the grid wins over the current item; the result is empty if there is
// neither. On the board it is the sorted selection.
std::vector<BoardItemPtr> BoardController::activeItems() const
{
    if (isFocus(m_mode)) {
        if (!m_focusView)
            return {};
        auto grid = m_focusView->gridSelectedItems();
        if (!grid.empty())
            return grid;
        if (auto current = m_focusView->currentItem())
            return {current};
        return {};
    }
    return m_document.scene().sortedSelection();
}

// Focus yields at most the current item and ignores the grid selection. The board is all or
// nothing: two animations give both, two animations and a still item give none.
std::vector<BoardItemPtr> BoardController::playbackItems() const
{
    if (isFocus(m_mode)) {
        auto current = m_focusView ? m_focusView->currentItem() : nullptr;
        if (current && current->supportsPlayback())
            return {current};
        return {};
    }
    // Asked after every change of the selection: a selection with an item that cannot play is
    // told apart at its first such item, before anything is gathered.
    for (const ItemID& id : m_document.scene().selection)
        if (const BoardItemPtr item = m_document.scene().item(id); item && !item->supportsPlayback())
            return {};
    return m_document.scene().sortedSelection();
}

void BoardController::showSelectionInFocus()
{
    const auto selection = m_document.scene().sortedSelection();
    if (selection.empty())
        return;
    const ItemID id = selection.front()->id();
    // The switch comes first because setMode activates the Focus view; the item is selected in it
    // afterwards.
    setMode(2);
    if (m_focusView)
        m_focusView->select(id);
}

void BoardController::focus(const BoardItemPtr& item)
{
    focusOnItem(item, true);
}

void BoardController::focusInBoard(const BoardItemPtr& item)
{
    focusOnItem(item, false);
}

void BoardController::showInBoard(const BoardItemPtr& item)
{
    setMode(1);
    focusInBoard(item);
}

// Moves the camera onto a card. With allowToggle, a second call for the same card returns to the
// stored camera instead.
void BoardController::focusOnItem(const BoardItemPtr& item, bool allowToggle)
{
    if (!item)
        return;
    Camera& camera = m_document.scene().camera;
    if (allowToggle && m_focusedItemID == item->id() && m_focusReturnCamera) {
        camera = *m_focusReturnCamera;
        m_focusedItemID.reset();
        m_focusReturnCamera.reset();
    } else {
        const QRectF target = item->bounds().adjusted(-focusMargin, -focusMargin, focusMargin, focusMargin);
        // A card reaching past the largest numbers has no centre to look at; the camera stays.
        if (!FiniteValues::finite(target.center()))
            return;
        // Stored only when no card is focused yet. Going from A to B and then toggling B returns
        // to the view before A, not to the close view of A.
        if (!m_focusedItemID)
            m_focusReturnCamera = camera;
        m_focusedItemID = item->id();
        const QSizeF canvas = m_board ? m_board->bounds().size() : QSizeF();
        // The smaller ratio lets the whole card fit: a 1000 by 800 canvas and a 500 by 200 target
        // give 2 and 4, so the zoom is 2 before clamping.
        double zoom = std::min(canvas.width() / target.width(), canvas.height() / target.height());
        // A target without width or height can give infinity or NaN, and clamp would let NaN
        // through, so the current zoom is used.
        if (!std::isfinite(zoom))
            zoom = camera.zoom;
        camera.zoom = std::clamp(zoom, focusMinZoom, focusMaxZoom);
        camera.center = target.center();
    }
    updateStatus();
    layoutPlaybackBar();
    if (m_board)
        m_board->setNeedsDisplay();
}

// Of several items the last one is shown. On the board nothing happens.
void BoardController::revealInFocus(const std::vector<BoardItemPtr>& items)
{
    if (!isFocus(m_mode) || items.empty() || !m_focusView)
        return;
    m_focusView->select(items.back()->id());
}

} // namespace mosaro
