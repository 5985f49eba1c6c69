#include "canvas/SelectionFrame.h"

#include <cmath>

namespace mosaro {

QPointF SelectionFrame::rotated(QPointF v, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return QPointF(v.x() * c - v.y() * s, v.x() * s + v.y() * c);
}

QPointF SelectionFrame::toBoard(QPointF local) const
{
    return center + rotated(local, rotation);
}

QPointF SelectionFrame::toLocal(QPointF board) const
{
    return unrotated(board - center, rotation);
}

std::array<QPointF, SelectionFrame::handleCount> SelectionFrame::handleLocalPoints() const
{
    const double w = size.width() / 2;
    const double h = size.height() / 2;
    return {QPointF(-w, -h), QPointF(0, -h), QPointF(w, -h), QPointF(w, 0),
            QPointF(w, h),   QPointF(0, h),  QPointF(-w, h), QPointF(-w, 0)};
}

QPointF SelectionFrame::handleLocal(int index) const
{
    return handleLocalPoints()[size_t(((index % handleCount) + handleCount) % handleCount)];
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

} // namespace mosaro
