/*
 * Runs the mode in which one selected image's frame is resized by eight handles and then confirmed
 * or cancelled. m_frameResizeItemID says the mode is on, m_interaction holds the drag under way,
 * and m_frameResizePending holds the frame from before the run's first change. Several drags share
 * one undo group, which confirming closes as a change and cancelling closes as none after
 * restoring the frame.
 */
#include "canvas/BoardView.h"

#include "board/Scene.h"
#include "canvas/HandleScaling.h"
#include "stores/AppSettings.h"

#include <QApplication>
#include <QLineF>
#include <algorithm>

namespace mosaro {

void BoardView::beginFrameResize()
{
    if (m_boardLocked)
        return;
    // An earlier run is undone before the selection is tested, so its changes go even if the new
    // start ends in a beep.
    if (m_frameResizeItemID)
        cancelFrameResize();
    const BoardItemPtr item = scene->selection.size() == 1 ? scene->item(*scene->selection.begin()) : nullptr;
    if (!item || item->kind() != ItemKind::image) {
        QApplication::beep();
        return;
    }
    m_frameResizeItemID = item->id();
    m_frameResizePending.reset();
    m_hoverItemID.reset();
    clearHoverControl();
    if (m_host)
        m_host->frameResizeDidBegin();
    setFocus(Qt::OtherFocusReason);
    update();
}

// Null as soon as the selection is anything but this one image, so the handles cannot be hit then
// even though the mode's ID is still set.
BoardItemPtr BoardView::frameResizeItem() const
{
    if (!m_frameResizeItemID || scene->selection.size() != 1
        || !scene->selection.contains(*m_frameResizeItemID))
        return nullptr;
    return scene->item(*m_frameResizeItemID);
}

std::optional<int> BoardView::frameResizeHandleIndex(QPointF viewPoint) const
{
    const BoardItemPtr item = frameResizeItem();
    if (!item)
        return std::nullopt;
    for (int i = 0; i < 8; ++i) {
        const QPointF handle = this->viewPoint(FrameResizeGeometry::handleBoardPoint(*item, i));
        // Distance is measured in view points, so the reach does not depend on the zoom; where two
        // handles are both in reach, the lower index wins.
        if (QLineF(handle, viewPoint).length() < FrameResizeGeometry::handleHitDistance)
            return i;
    }
    return std::nullopt;
}

std::optional<BoardView::ConfirmBarMetrics> BoardView::frameConfirmMetrics() const
{
    if (!m_frameResizePending || !m_frameResizeItemID)
        return std::nullopt;
    const BoardItemPtr item = scene->item(*m_frameResizeItemID);
    if (!item)
        return std::nullopt;
    // The box around the handles as points: a rectangle union would skip their zero sizes.
    QPointF lo = viewPoint(FrameResizeGeometry::handleBoardPoint(*item, 0));
    QPointF hi = lo;
    for (int i = 1; i < 8; ++i) {
        const QPointF v = viewPoint(FrameResizeGeometry::handleBoardPoint(*item, i));
        lo = QPointF(std::min(lo.x(), v.x()), std::min(lo.y(), v.y()));
        hi = QPointF(std::max(hi.x(), v.x()), std::max(hi.y(), v.y()));
    }
    return FrameResizeGeometry::confirmBar(QRectF(lo, hi), bounds());
}

void BoardView::confirmFrameResize()
{
    // Run first so that a drag still under way counts. If there is still no pending frame, nothing
    // changed and confirming is the same as cancelling.
    finishFrameScaleForConfirm();
    if (!m_frameResizePending) {
        cancelFrameResize();
        return;
    }
    // The mode is over before the host is called, so a call back into the canvas finds it off.
    m_frameResizeItemID.reset();
    m_frameResizePending.reset();
    if (m_host) {
        m_host->endEdit(true);
        m_host->sceneDidChange();
    }
    update();
}

void BoardView::finishFrameScaleForConfirm()
{
    const auto* frame = std::get_if<Interactions::FrameScale>(&m_interaction);
    if (!frame)
        return;
    // An older pending frame is kept because it dates from the start of the run. Otherwise a
    // changed drag supplies its own original, and an unchanged one closes the group its press
    // opened.
    if (!m_frameResizePending) {
        if (m_didChange)
            m_frameResizePending = frame->original;
        else
            closeUndoGroup(false);
    }
    // The drag's release, when it comes, finds nothing left to do.
    m_interaction = Interactions::None{};
    m_didChange = false;
}

void BoardView::cancelFrameResize()
{
    // Read before the ID is reset, so the host hears of a selection change only when the mode
    // really was on.
    const bool wasOn = m_frameResizeItemID.has_value();
    if (const FrameResizeOriginal* dragged = frameScaleOriginal()) {
        restoreFrameResize(*dragged);
        endFrameScale();
        m_didChange = false;
        if (m_host)
            m_host->endEdit(false);
    }
    // Restored after the current drag's frame because it is the older of the two, so the image
    // ends as it was before the run.
    if (m_frameResizePending) {
        restoreFrameResize(*m_frameResizePending);
        if (m_host)
            m_host->endEdit(false);
    }
    m_frameResizeItemID.reset();
    m_frameResizePending.reset();
    update();
    if (wasOn && m_host)
        m_host->selectionDidChange();
}

void BoardView::pressInFrameResize(const PointerEvent&, QPointF p, QPointF b)
{
    const auto handle = frameResizeHandleIndex(p);
    const BoardItemPtr item = frameResizeItem();
    // Anywhere off the handles (and off the confirm bar's buttons, tested before) leaves the mode.
    if (!handle || !item) {
        cancelFrameResize();
        return;
    }
    // The first changing drag of a run opens the one undo group the whole run shares.
    if (!m_frameResizePending)
        openUndoGroup();
    m_interaction = Interactions::FrameScale{*handle, FrameResizeGeometry::anchor(*item, *handle),
        item->cardRotation(), b, FrameResizeOriginal::of(*item), AppSettings::shared().keepAspectRatio()};
    setCursor(cursorForHandle(*handle));
}

void BoardView::dragFrameScale(Interactions::FrameScale& state, QPointF b, ModifierFlags flags)
{
    // Shift reverses the setting: with it on, Shift frees the ratio; with it off, Shift keeps it.
    const bool keep = AppSettings::shared().keepAspectRatio() != flags.testFlag(ModifierFlag::shift);
    // Factors are measured from the press and applied to the original frame, so rounding does not
    // build up from one move to the next.
    const auto factors
        = HandleScaling::factors(state.handle, state.anchor, state.rotation, state.startBoard, b, keep);
    const BoardItemPtr item = scene->item(state.original.itemID);
    // A drag whose result the numbers cannot hold is no change: it leaves no step to apply.
    if (factors && item
        && !FrameResizeGeometry::applyDrag(*item, state.original, state.anchor, state.rotation, *factors))
        return;
    m_didChange = true;
    update();
}

void BoardView::restoreFrameResize(const FrameResizeOriginal& original)
{
    original.restore(*scene);
}

std::optional<QPointF> BoardView::frameResizeHandlePointForTesting(int handle, const BoardItem& item) const
{
    if (handle < 0 || handle > 7)
        return std::nullopt;
    return viewPoint(FrameResizeGeometry::handleBoardPoint(item, handle));
}

std::optional<QRectF> BoardView::frameConfirmBarRectForTesting() const
{
    if (const auto metrics = frameConfirmMetrics())
        return metrics->bar;
    return std::nullopt;
}

} // namespace mosaro
