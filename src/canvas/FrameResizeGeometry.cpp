#include "canvas/FrameResizeGeometry.h"

#include "board/BoardItem.h"
#include "board/FiniteValues.h"
#include "board/PicturePlacement.h"
#include "canvas/HandleScaling.h"

#include <algorithm>

namespace mosaro::FrameResizeGeometry {

QPointF handleBoardPoint(const BoardItem& item, int handle)
{
    return item.center()
        + HandleScaling::rotated(HandleScaling::handleLocalPoint(handle, item.size()), item.cardRotation());
}

QPointF anchor(const BoardItem& item, int handle)
{
    return handleBoardPoint(item, (handle + 4) % 8);
}

ConfirmBarMetrics confirmBar(const QRectF& r, const QRectF& bounds)
{
    const QRectF visible = bounds.adjusted(visibleInset, visibleInset, -visibleInset, -visibleInset);
    const double w = barSize.width();
    const double h = barSize.height();
    double top = r.bottom() + barGap;
    if (r.bottom() + barGap + h > visible.bottom())
        top = r.top() - barGap - h;
    double left = r.center().x() - w / 2;
    // Raise first, then lower: on a canvas smaller than the bar the far edge wins.
    left = std::min(std::max(left, visible.left()), visible.right() - w);
    top = std::min(std::max(top, visible.top()), visible.bottom() - h);
    ConfirmBarMetrics m;
    m.bar = QRectF(left, top, w, h);
    m.apply = QRectF(QPointF(m.bar.left() + buttonInset, m.bar.top() + buttonInset), buttonSize);
    m.cancel = QRectF(QPointF(m.apply.right() + buttonGap, m.apply.top()), buttonSize);
    return m;
}

bool applyDrag(
    BoardItem& item, const FrameResizeOriginal& o, QPointF anchor, double rotation, QPointF factors)
{
    const QPointF c1 = HandleScaling::scaledCenter(o.center, anchor, rotation, factors);
    const QSizeF s1 = HandleScaling::scaledSize(o.size, factors);
    // The picture is drawn at the card's size times the content scale, axis by axis, whatever it is
    // turned by; scaling each by the inverse keeps its size.
    const QSizeF contentScale(o.contentScale.width() * o.size.width() / s1.width(),
        o.contentScale.height() * o.size.height() / s1.height());
    // The card's centre moves by c1 - c0; the picture is drawn about that centre in its own turned
    // and mirrored frame, so the offset takes the opposite movement in that frame.
    const QPointF contentOffset = o.contentOffset
        + PicturePlacement::offsetDelta(o.center - c1, item.rotation(), rotation, item.flipX());
    // Shrinking a frame grows the picture's scale; runs of that can run out of numbers.
    if (!FiniteValues::all(c1, s1, contentScale, contentOffset))
        return false;
    item.setContentScale(contentScale);
    item.setContentOffset(contentOffset);
    item.setCenter(c1);
    item.setSize(s1);
    item.syncFocusFromBoard();
    return true;
}

} // namespace mosaro::FrameResizeGeometry
