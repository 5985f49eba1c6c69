/*
 * Turns a press on an item's hover bar into either a gesture kept in m_interaction or a one-off
 * edit made through the host. Pan, zoom and rotate open an undo group and record the item's
 * starting value; flip and reset leave undo to the host's edit call.
 */
#include "canvas/BoardView.h"

#include "board/Scene.h"

#include <cmath>

namespace mosaro {

bool BoardView::pressHoverControl(const PointerEvent& event, QPointF p, QPointF b)
{
    if (const auto hit = controlHit(p))
        if (const BoardItemPtr item = scene->item(hit->itemID)) {
            // The press counts as taken even if beginControl declines it, as with a move on
            // content that cannot pan.
            beginControl(hit->control, item, event, p, b);
            return true;
        }
    // The bar's own background swallows the press, so a miss between buttons selects nothing.
    const auto owner = controlOwnerID();
    const BoardItemPtr item = owner ? scene->item(*owner) : nullptr;
    if (!item || !HoverControlGeometry::rectContains(controlMetrics(*item).bar, p))
        return false;
    m_hoverItemID = owner;
    updateHoverControl(p, *item);
    return true;
}

void BoardView::beginControl(
    ItemControl control, const BoardItemPtr& item, const PointerEvent&, QPointF p, QPointF b)
{
    switch (control) {
    case ItemControl::move:
        // Checked before the undo group opens, so a refused pan leaves no group without a gesture
        // to close it.
        if (!item->contentPannable())
            return;
        openUndoGroup();
        m_interaction = Interactions::ContentPan{item->id(), item->contentOffset(), b};
        break;
    case ItemControl::zoom:
        openUndoGroup();
        // Cleared so that movement noted in an earlier control gesture does not count for this
        // one.
        m_controlMoved = false;
        m_interaction = Interactions::ControlZoom{item->id(), item->contentZoom(), p, false};
        break;
    case ItemControl::rotate: {
        openUndoGroup();
        const QPointF c = item->center();
        const double startAngle = std::atan2(b.y() - c.y(), b.x() - c.x());
        m_interaction = Interactions::ControlRotate{item->id(), startAngle, item->rotation(), p, false};
        m_controlMoved = false;
        break;
    }
    case ItemControl::flip:
        if (m_host)
            m_host->edit(item, [](BoardItem& image) {
                image.setFlipX(!image.flipX());
                image.syncFocusFromBoard();
            });
        break;
    case ItemControl::resetImage:
        if (m_host)
            m_host->edit(item, [](BoardItem& image) { image.resetImageTransform(); });
        break;
    }
    update();
}

} // namespace mosaro
