#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>
#include <array>

namespace mosaro {

class BoardItem;

// Where an image item's picture lies. The picture is drawn upright into a rectangle of its own
// frame; that frame is the card's own frame (origin at the card's centre) turned by the picture's
// rotation and then mirrored left-right when the picture is flipped, and the card's frame is the
// board turned by the card rotation about the card's centre. The renderer draws through these
// transforms, so an edit that must keep a picture where it is computes with the geometry that
// draws it.
namespace PicturePlacement {

// The content zoom is taken as at least this when the picture is drawn.
inline constexpr double minimumZoom = 0.05;

// The rectangle the picture fills in its own frame: the card's size times the content scale and
// zoom, centred on the content offset.
QRectF drawnRect(QSizeF cardSize, QSizeF contentScale, double contentZoom, QPointF contentOffset);
QRectF drawnRect(const BoardItem& item);

// From the picture's frame to the card's: turned by `rotation` (radians), mirrored first when
// `flipX` is on.
QTransform pictureToCard(double rotation, bool flipX);
// From the card's frame to the board: turned by the card rotation, moved to the card's centre.
QTransform cardToBoard(const BoardItem& item);
// Both: from the picture's frame to the board.
QTransform pictureToBoard(const BoardItem& item);

// The corners of the drawn picture on the board: its top-left, top-right, bottom-right and
// bottom-left as the picture is drawn upright.
std::array<QPointF, 4> boardCorners(const BoardItem& item);

// The change of content offset that moves the picture by `boardDelta` on the board: the delta
// turned back by the picture's and the card's rotation, mirrored when the picture is flipped.
QPointF offsetDelta(QPointF boardDelta, double rotation, double cardRotation, bool flipX);

} // namespace PicturePlacement
} // namespace mosaro
