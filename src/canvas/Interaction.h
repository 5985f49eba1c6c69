#pragma once

#include "board/BoardItem.h"
#include "canvas/FrameResizeOriginal.h"
#include "canvas/NoteWidthDrag.h"
#include "canvas/ScaleOriginal.h"

#include <QHash>
#include <QPointF>
#include <QSet>
#include <QSizeF>
#include <optional>
#include <variant>

namespace mosaro {

// The board canvas's pointer interaction: what the current press means, with what the drags and
// the release work from. A press sets it and the release puts it back to none. Points named
// "board" are board points, "view" view points of the canvas; angles are radians.
namespace Interactions {

struct None
{
};
// The camera follows the pointer; `otherButton` when the middle (or another) button holds it
// rather than the left one.
struct Pan
{
    QPointF lastView;
    bool otherButton = false;
};
// A rubber band; the selection is the base (kept when additive) plus every item it touches.
struct Marquee
{
    QPointF startBoard;
    QSet<ItemID> base;
    bool additive = false;
};
// Items follow the pointer from their centres at the press.
struct Move
{
    QPointF startBoard;
    QHash<ItemID, QPointF> origins;
};
// The picture moves inside its card.
struct ContentPan
{
    ItemID itemID;
    QPointF startOffset;
    QPointF startBoard;
};
struct CardDrag
{
    ItemID itemID;
    QPointF startBoard;
    QPointF startCenter;
};
// Cards scale about the anchor, the point of the handle opposite the pressed one.
struct Scale
{
    int handle = 0;
    QPointF anchor;
    double rotation = 0;
    QPointF startBoard;
    QHash<ItemID, ScaleOriginal> items;
    bool aspect = false;
};
// One image's card changes while its picture stays put (frame-resize mode).
struct FrameScale
{
    int handle = 0;
    QPointF anchor;
    double rotation = 0;
    QPointF startBoard;
    FrameResizeOriginal original;
    bool aspect = false;
};
struct CardRecord
{
    QPointF center;
    double cardRotation = 0;
};
// Cards turn about a centre by the pointer's angle, in steps of `snap` while Shift is held.
struct RotateCards
{
    QPointF center;
    double startAngle = 0;
    QHash<ItemID, CardRecord> items;
    std::optional<double> snap;
};
struct Rotate : RotateCards
{
};
// The width of the note being edited follows a side handle.
using NoteWidth = NoteWidthDrag;
// The camera zooms with the pointer's horizontal travel about the pressed board point.
struct ZoomDrag
{
    QPointF startView;
    double startZoom = 1;
    QPointF anchorBoard;
};
// The hover bar's zoom button: a drag zooms the picture, a click steps it at the release.
struct ControlZoom
{
    ItemID itemID;
    double startZoom = 1;
    QPointF startView;
    bool moved = false;
};
// The hover bar's rotate button: a drag turns the picture, a click turns it 45 degrees.
struct ControlRotate
{
    ItemID itemID;
    double startAngle = 0;
    double startRotation = 0;
    QPointF startView;
    bool moved = false;
};

} // namespace Interactions

using Interaction = std::variant<Interactions::None, Interactions::Pan, Interactions::Marquee,
    Interactions::Move, Interactions::ContentPan, Interactions::CardDrag, Interactions::Scale,
    Interactions::FrameScale, Interactions::Rotate, Interactions::RotateCards, Interactions::NoteWidth,
    Interactions::ZoomDrag, Interactions::ControlZoom, Interactions::ControlRotate>;

} // namespace mosaro
