/*
 * Converts between view and board coordinates and works out camera centres and visible areas.
 * Going to the board undoes the camera and then the flip; going to the view flips first and then
 * applies the camera, and boardTransform builds that same path for a painter. The conversions to
 * the board divide by the zoom, so it must not be zero.
 */
#include "canvas/BoardViewGeometry.h"

#include "board/Scene.h"

#include <algorithm>

namespace mosaro {

BoardViewGeometry BoardViewGeometry::of(const Scene& scene, QSizeF boundsSize)
{
    return BoardViewGeometry{boundsSize, scene.camera, scene.boardFlipped, scene.flipCenterX};
}

// In an 800-wide view with zoom 2, camera x 100 and flip axis 120, view x 500 gives 100 + 100 / 2
// = 150, mirrored to 240 - 150 = 90; viewPoint takes 90 back to 500.
QPointF BoardViewGeometry::boardPoint(QPointF view) const
{
    const QPointF p = boardPointIgnoringFlip(view);
    return boardFlipped ? QPointF(2 * flipCenterX - p.x(), p.y()) : p;
}

QPointF BoardViewGeometry::boardPointIgnoringFlip(QPointF view) const
{
    return camera.center + (view - viewCenter()) / camera.zoom;
}

QPointF BoardViewGeometry::viewPoint(QPointF board) const
{
    if (boardFlipped)
        board.setX(2 * flipCenterX - board.x());
    return (board - camera.center) * camera.zoom + viewCenter();
}

QRectF BoardViewGeometry::viewRect(const QRectF& board) const
{
    const QPointF a = viewPoint(QPointF(board.left(), board.top()));
    const QPointF b = viewPoint(QPointF(board.right(), board.bottom()));
    return QRectF(
        std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(a.x() - b.x()), std::abs(a.y() - b.y()));
}

QPointF BoardViewGeometry::cameraCenterKeeping(QPointF board, QPointF view, std::optional<double> zoom) const
{
    const double z = zoom.value_or(camera.zoom);
    if (boardFlipped)
        board.setX(2 * flipCenterX - board.x());
    // This is viewPoint solved for the camera centre, which is why the board point is mirrored
    // first here too.
    return board - (view - viewCenter()) / z;
}

QPointF BoardViewGeometry::noteCenterKeepingVisible(QPointF center, QSizeF size, double padding) const
{
    const QPointF a = boardPoint(QPointF(padding, padding));
    const QPointF b = boardPoint(QPointF(boundsSize.width() - padding, boundsSize.height() - padding));
    auto fit = [](double c, double extent, double p, double q) {
        const double lo = std::min(p, q);
        const double hi = std::max(p, q);
        if (extent >= hi - lo)
            return (lo + hi) / 2;
        // With a span of 12 to 788 and a note 200 wide centred at 750, the upper limit 788 - 100 =
        // 688 wins. The test above keeps the two limits from crossing.
        return std::min(std::max(c, lo + extent / 2), hi - extent / 2);
    };
    return QPointF(fit(center.x(), size.width(), a.x(), b.x()), fit(center.y(), size.height(), a.y(), b.y()));
}

QRectF BoardViewGeometry::visibleRect() const
{
    return visibleRect(QRectF(QPointF(0, 0), boundsSize));
}

QRectF BoardViewGeometry::visibleRect(const QRectF& view) const
{
    // The margin is added in view points, so at zoom 2 its 40 points are 20 board units.
    const QRectF grown = view.adjusted(-visibleMargin, -visibleMargin, visibleMargin, visibleMargin);
    const QPointF corners[4] = {boardPoint(grown.topLeft()), boardPoint(grown.topRight()),
        boardPoint(grown.bottomRight()), boardPoint(grown.bottomLeft())};
    double minX = corners[0].x(), maxX = minX, minY = corners[0].y(), maxY = minY;
    for (const QPointF& c : corners) {
        minX = std::min(minX, c.x());
        maxX = std::max(maxX, c.x());
        minY = std::min(minY, c.y());
        maxY = std::max(maxY, c.y());
    }
    return QRectF(minX, minY, maxX - minX, maxY - minY);
}

QRectF BoardViewGeometry::keepRect(const QRectF& visible)
{
    const double dx = visible.width() * keepFraction;
    const double dy = visible.height() * keepFraction;
    return visible.adjusted(-dx, -dy, dx, dy);
}

QTransform BoardViewGeometry::boardTransform() const
{
    QTransform t;
    // Each call here acts on a point before the calls above it, so the mirror comes first and the
    // centring last.
    t.translate(boundsSize.width() / 2, boundsSize.height() / 2);
    t.scale(camera.zoom, camera.zoom);
    t.translate(-camera.center.x(), -camera.center.y());
    if (boardFlipped) {
        t.translate(2 * flipCenterX, 0);
        t.scale(-1, 1);
    }
    return t;
}

QPointF BoardViewGeometry::cameraCenterPinned(QPointF center, double zoom, QSizeF oldSize, QSizeF newSize)
{
    if (oldSize.width() <= 1 || oldSize.height() <= 1 || newSize.width() <= 1 || newSize.height() <= 1)
        return center;
    if (!(zoom > 0))
        return center;
    // Widening from 800 to 1000 at zoom 2 moves the centre by 200 / 4 = 50, while half the visible
    // width grows from 200 to 250, so the left edge stays.
    return QPointF(center.x() + (newSize.width() - oldSize.width()) / (2 * zoom),
        center.y() + (newSize.height() - oldSize.height()) / (2 * zoom));
}

} // namespace mosaro
