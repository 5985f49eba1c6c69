#include "canvas/BoardView.h"

// The places where the pointer handling reaches work that other parts of the canvas do: the image
// hover controls' gestures and frame-resize mode's press and drag. Each answers "not handled" or
// does nothing until that work exists.

namespace mosaro {

bool BoardView::pressHoverControl(const PointerEvent&, QPointF, QPointF)
{
    return false;
}

void BoardView::pressInFrameResize(const PointerEvent&, QPointF, QPointF)
{
    // Without handles to hit, every press leaves the mode.
    cancelFrameResize();
}

void BoardView::dragFrameScale(Interactions::FrameScale&, QPointF, ModifierFlags)
{
    update();
}

} // namespace mosaro
