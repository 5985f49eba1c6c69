#pragma once

#include "canvas/FrameResizeOriginal.h"

#include <QRectF>

namespace mosaro {

class BoardItem;

// The confirm bar of a frame resize and its two buttons, in view points.
struct ConfirmBarMetrics
{
    QRectF bar;
    QRectF apply;
    QRectF cancel;
    bool operator==(const ConfirmBarMetrics&) const = default;
};

// The geometry of frame resizing: a handle drag changes an image's card while its picture keeps
// its size and place on the board, and a bar under (or over) the card offers Apply and Cancel.
namespace FrameResizeGeometry {

// Pointer distance in view points below which a frame handle is hit.
inline constexpr double handleHitDistance = 9;
inline constexpr QSizeF barSize{188, 30};
inline constexpr double barGap = 14;
inline constexpr double visibleInset = 8;
inline constexpr double buttonInset = 5;
inline constexpr QSizeF buttonSize{86, 20};
inline constexpr double buttonGap = 6;

// The board point of handle i of an item's own card (its centre, size and card rotation).
QPointF handleBoardPoint(const BoardItem& item, int handle);
// The point that stays put while handle i is dragged: the opposite handle's.
QPointF anchor(const BoardItem& item, int handle);
// The bar for a card whose handles span `cardViewBox` on a canvas of these bounds: below the card,
// above it when there is no room below, kept inside the bounds inset by 8.
ConfirmBarMetrics confirmBar(const QRectF& cardViewBox, const QRectF& bounds);
// One drag event: the card from `original` scaled by the factors about the anchor in the card's
// axes, with the content scale and offset moved so the picture stays where it was. False, and the
// card left as it is, when a result would not be a finite number.
bool applyDrag(
    BoardItem& item, const FrameResizeOriginal& original, QPointF anchor, double rotation, QPointF factors);

} // namespace FrameResizeGeometry

} // namespace mosaro
