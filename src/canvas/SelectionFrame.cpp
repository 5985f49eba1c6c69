/*
 * Converts points between the board and a rotated frame, and places handles, corners and the
 * outline band. The band test takes local coordinates, so board points go through toLocal first.
 */
#include "canvas/SelectionFrame.h"

#include "canvas/HandleScaling.h"

namespace mosaro {

QPointF SelectionFrame::toBoard(QPointF local) const
{
    return center + HandleScaling::rotated(local, rotation);
}

QPointF SelectionFrame::toLocal(QPointF board) const
{
    // Reverses toBoard: the centre comes off before turning back, or the point would swing about
    // the board's origin.
    return HandleScaling::rotated(board - center, -rotation);
}

std::array<QPointF, SelectionFrame::handleCount> SelectionFrame::handleLocalPoints() const
{
    std::array<QPointF, handleCount> points;
    for (int i = 0; i < handleCount; ++i)
        points[size_t(i)] = HandleScaling::handleLocalPoint(i, size);
    return points;
}

QPointF SelectionFrame::handleLocal(int index) const
{
    // Remainders keep their sign in C++, so adding handleCount wraps negatives too: -1 becomes 7.
    return HandleScaling::handleLocalPoint(((index % handleCount) + handleCount) % handleCount, size);
}

QPointF SelectionFrame::anchorLocal(int index) const
{
    return handleLocal(index + 4);
}

std::array<QPointF, 4> SelectionFrame::boardCorners() const
{
    const auto local = handleLocalPoints();
    return {toBoard(local[0]), toBoard(local[2]), toBoard(local[4]), toBoard(local[6])};
}

bool SelectionFrame::bandContains(QPointF local, double halfWidth) const
{
    auto contains = [&local](double left, double top, double right, double bottom) {
        return local.x() >= left && local.x() < right && local.y() >= top && local.y() < bottom;
    };
    const double w = size.width() / 2, h = size.height() / 2, b = halfWidth;
    // For width 100 and half width 5, x = 45 is on the band and x = 55 is not. A half width
    // reaching w or h empties the inner rectangle, so the whole grown frame counts.
    return contains(-w - b, -h - b, w + b, h + b) && !contains(-w + b, -h + b, w - b, h - b);
}

} // namespace mosaro
