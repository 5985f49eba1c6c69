#pragma once

#include <QPointF>
#include <QSizeF>
#include <optional>

namespace mosaro {

// The geometry of dragging a handle of an oriented frame: the two scale factors a drag gives in
// the frame's own axes, and where a card recorded at the press lands under them. The selection
// scale and the frame resize both use it; every pointer event recomputes from the press values.
namespace HandleScaling {

// A press coordinate closer than this to the anchor's line on a scaled axis gives no factor.
inline constexpr double degenerateOffset = 0.001;
// Factors never get smaller than this in magnitude, so cards shrink to 2 % at most.
inline constexpr double minFactor = 0.02;
// The smallest card side a scale makes, in board points.
inline constexpr double minSide = 4;

struct Factors {
    double x = 1;
    double y = 1;
};

// The factors of a drag of handle `handle` from `start` to `current` about `anchor`, with the
// frame turned by `rotation`; none when the press lies on the anchor's line of a scaled axis (the
// event then changes nothing). A negative factor means the pointer crossed the anchor.
std::optional<Factors> factors(int handle, QPointF anchor, double rotation, QPointF start, QPointF current,
                               bool keepAspect);

struct Placement {
    QPointF center;
    QSizeF size;
};

// A card with centre c0 and size s0 at the press, scaled about the anchor in the turned axes:
// its position mirrors through the anchor along a negative factor while its size takes the
// factor's magnitude, never below minSide.
Placement place(QPointF c0, QSizeF s0, QPointF anchor, double rotation, Factors f);

} // namespace HandleScaling
} // namespace mosaro
