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

// The content offset nearest to `offset` at which the picture still lies where the program's own
// edits leave it, for a card of `cardSize` whose picture is drawn at `contentScale` and
// `contentZoom`, turned by `rotation` (radians) and mirrored when `flipX` is on. Let the overhang
// be how far the drawn picture is larger than the card, per axis (nothing where it is not larger).
// The offset may lie
//  - where the picture's centre is off the card's centre by at most the overhang, measured along
//    the card's axes: the card then lies within the rectangle the picture filled before it was
//    turned, where Resize Frame leaves it when it crops the card;
//  - wherever the turned picture covers the whole card.
// For an unturned picture, mirrored or not, both say the same: a larger picture slides until its
// edge meets the card's edge, a smaller one is centred. Cropping the card keeps an allowed offset
// allowed. An offset within rounding of an allowed one is kept exactly, so that a board that was
// saved reads back as it was.
QPointF limitedOffset(
    QSizeF cardSize, QSizeF contentScale, double contentZoom, double rotation, bool flipX, QPointF offset);

// The same for an offset read from a board or a copied item, which may also lie where Flip puts a
// cropped picture (the centre within the overhang along the card's axes as the picture was drawn
// before the flip) and within the overhang measured along the picture's own axes: where earlier
// versions limited every picture, and where a picture cropped upright and turned afterwards lies.
QPointF limitedStoredOffset(
    QSizeF cardSize, QSizeF contentScale, double contentZoom, double rotation, bool flipX, QPointF offset);

} // namespace PicturePlacement
} // namespace mosaro
