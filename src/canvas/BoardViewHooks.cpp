#include "canvas/BoardView.h"

// The places where the pointer handling reaches work that other parts of the canvas do: the image
// hover controls, frame-resize mode, in-place note editing and the canvas's own cursors. Each
// answers "not handled" or does nothing until that work exists; the cursors fall back to the
// toolkit's nearest standard shapes.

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

bool BoardView::noteEditingResizeHit(QPointF) const
{
    return false;
}

bool BoardView::noteEditingPanHit(QPointF) const
{
    return false;
}

void BoardView::dragNoteWidth(Interactions::NoteWidth&, QPointF) {}

void BoardView::layoutNoteEditor() {}

void BoardView::markEditedNoteLayoutChanged()
{
    layoutNoteEditor();
}

void BoardView::addNoteAt(QPointF) {}

QCursor BoardView::rotateCursor()
{
    return QCursor(Qt::CrossCursor);
}

QCursor BoardView::zoomCursor()
{
    return QCursor(Qt::CrossCursor);
}

QCursor BoardView::cursorForHandle(int handle) const
{
    switch (handle) {
    case 0:
    case 4:
        return QCursor(Qt::SizeFDiagCursor);
    case 2:
    case 6:
        return QCursor(Qt::SizeBDiagCursor);
    case 1:
    case 5:
        return QCursor(Qt::SizeVerCursor);
    default:
        return QCursor(Qt::SizeHorCursor);
    }
}

void BoardView::invalidateCursorRects()
{
    // The canvas cursor follows the held gestures and the lock; the hover tracking refines it.
    if (gestureHeld(QStringLiteral("gesturePan")))
        setCursor(Qt::OpenHandCursor);
    else if (gestureHeld(QStringLiteral("gestureZoom")))
        setCursor(zoomCursor());
    else if (m_boardLocked)
        setCursor(Qt::OpenHandCursor);
    else if (gestureHeld(QStringLiteral("gestureRotate")))
        setCursor(rotateCursor());
    else
        setCursor(Qt::ArrowCursor);
}

} // namespace mosaro
