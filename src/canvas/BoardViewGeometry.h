#pragma once

#include "board/Camera.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>
#include <optional>

namespace mosaro {

class Scene;

// The board canvas's mapping between view points (origin top-left, y down) and board points at one
// moment: the camera, the board flip and the size of the view's bounds. The canvas builds one from
// its scene for every conversion, so no state can go stale; the pure rules of resizing, culling and
// keeping detail live here too, where tests reach them without a window.
struct BoardViewGeometry
{
    QSizeF boundsSize;
    Camera camera;
    bool boardFlipped = false;
    double flipCenterX = 0;

    static BoardViewGeometry of(const Scene& scene, QSizeF boundsSize);

    // Culling grows the view by this many view points on every side, so an item whose edge is just
    // outside is still drawn.
    static constexpr double visibleMargin = 40;
    // Off-screen detail is released only beyond the visible rectangle grown by this fraction of its
    // own extent on each side, so panning back and forth at an edge does not decode repeatedly.
    static constexpr double keepFraction = 0.35;
    static constexpr double notePadding = 12;

    QPointF viewCenter() const { return QPointF(boundsSize.width() / 2, boundsSize.height() / 2); }

    QPointF boardPoint(QPointF view) const;
    QPointF boardPointIgnoringFlip(QPointF view) const;
    QPointF viewPoint(QPointF board) const;
    // The view rectangle of a board rectangle, normalised so a flipped board still gives a positive
    // width.
    QRectF viewRect(const QRectF& board) const;

    // The camera centre that puts a board point under a view point at a zoom (the camera's when
    // none); the caller writes the zoom itself.
    QPointF cameraCenterKeeping(QPointF board, QPointF view, std::optional<double> zoom = std::nullopt) const;

    // Where a note of a size centred near a board point should go so that it lies inside the view
    // less a padding; a note larger than the view on an axis is centred on that axis.
    QPointF noteCenterKeepingVisible(QPointF center, QSizeF size, double padding = notePadding) const;

    // The board rectangle spanned by the view bounds grown by the culling margin.
    QRectF visibleRect() const;
    // The same for a part of the view, such as the part a paint event asks for.
    QRectF visibleRect(const QRectF& view) const;
    // The visible rectangle grown by the keep fraction of its width and height on each side.
    static QRectF keepRect(const QRectF& visible);

    // The painter transform from board to view coordinates: centre of the bounds, zoom, camera
    // centre and, on a flipped board, the mirror about the flip axis.
    QTransform boardTransform() const;

    // The camera centre after the view changed size, so the board point under the top-left corner
    // stays put; a view of 1 point or less on either axis (not yet laid out), or a zoom that is not
    // positive, leaves the centre as it is.
    static QPointF cameraCenterPinned(QPointF center, double zoom, QSizeF oldSize, QSizeF newSize);
};

} // namespace mosaro
