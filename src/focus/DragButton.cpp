/*
 * Tells a click from a drag with a three-state variant: mouseDown() enters Pressed, mouseDragged()
 * moves on to Dragging past the threshold, and mouseUp() returns to Idle.
 */
#include "focus/DragButton.h"

#include <QLineF>

namespace mosaro {

namespace {

bool shiftHeld(const PointerEvent& event)
{
    return event.modifierFlags.testFlag(ModifierFlag::shift);
}

} // namespace

DragButton::DragButton(QWidget* parent)
    : HoverButton(parent)
{
}

void DragButton::mouseDown(const PointerEvent& event)
{
    m_dragState = Pressed{event.locationInWindow};
}

void DragButton::mouseDragged(const PointerEvent& event)
{
    const QPointF p = event.locationInWindow;
    if (const auto* pressed = std::get_if<Pressed>(&m_dragState)) {
        // Straight-line distance from the press point: exactly 2 is still a press. Once Dragging,
        // moving back does not make it a click again.
        if (QLineF(pressed->start, p).length() <= dragThreshold)
            return;
        // Copied first, because assigning the new state destroys the Pressed that this pointer
        // refers to.
        const QPointF start = pressed->start;
        m_dragState = Dragging{start};
        if (onDrag)
            onDrag(start, p, shiftHeld(event));
    } else if (const auto* dragging = std::get_if<Dragging>(&m_dragState)) {
        if (onDrag)
            onDrag(dragging->start, p, shiftHeld(event));
    }
}

void DragButton::mouseUp(const PointerEvent& event)
{
    const bool wasPressed = std::holds_alternative<Pressed>(m_dragState);
    m_dragState = Idle{};
    if (wasPressed && onClick)
        onClick(shiftHeld(event));
    if (onEnd)
        onEnd();
}

} // namespace mosaro
