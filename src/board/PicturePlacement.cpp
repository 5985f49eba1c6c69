#include "board/PicturePlacement.h"

#include "board/BoardItem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mosaro::PicturePlacement {

namespace {

// Turns are made in degrees, as the painter makes them, so quarter turns stay exact.
constexpr double degreesPerRadian = 180.0 / std::numbers::pi;

} // namespace

QRectF drawnRect(QSizeF cardSize, QSizeF contentScale, double contentZoom, QPointF contentOffset)
{
    const double z = std::max(minimumZoom, contentZoom);
    const QSizeF drawn(
        cardSize.width() * contentScale.width() * z, cardSize.height() * contentScale.height() * z);
    return QRectF(contentOffset.x() - drawn.width() / 2, contentOffset.y() - drawn.height() / 2,
        drawn.width(), drawn.height());
}

QRectF drawnRect(const BoardItem& item)
{
    return drawnRect(item.size(), item.contentScale(), item.contentZoom(), item.contentOffset());
}

QTransform pictureToCard(double rotation, bool flipX)
{
    QTransform t;
    t.rotate(rotation * degreesPerRadian);
    if (flipX)
        t.scale(-1, 1);
    return t;
}

QTransform cardToBoard(const BoardItem& item)
{
    QTransform t;
    t.translate(item.center().x(), item.center().y());
    t.rotate(item.cardRotation() * degreesPerRadian);
    return t;
}

QTransform pictureToBoard(const BoardItem& item)
{
    return pictureToCard(item.rotation(), item.flipX()) * cardToBoard(item);
}

std::array<QPointF, 4> boardCorners(const BoardItem& item)
{
    const QTransform t = pictureToBoard(item);
    const QRectF r = drawnRect(item);
    return {t.map(r.topLeft()), t.map(r.topRight()), t.map(r.bottomRight()), t.map(r.bottomLeft())};
}

QPointF offsetDelta(QPointF boardDelta, double rotation, double cardRotation, bool flipX)
{
    const double a = rotation + cardRotation;
    const double c = std::cos(a);
    const double s = std::sin(a);
    QPointF local(c * boardDelta.x() + s * boardDelta.y(), c * boardDelta.y() - s * boardDelta.x());
    if (flipX)
        local.setX(-local.x());
    return local;
}

} // namespace mosaro::PicturePlacement
