/*
 * Sorts pointer events into presses, releases and drags by their type alone, and builds an event
 * from a point in a view. The builder derives the window location and the button itself, so both
 * agree with the view and type it was given.
 */
#include "platform/PointerEvent.h"

#include "platform/View.h"

namespace mosaro {

// No type passes more than one of the three tests; moves, enters and exits fail them all.
bool PointerEvent::isPress() const
{
    return type == PointerEventType::leftMouseDown || type == PointerEventType::rightMouseDown
        || type == PointerEventType::otherMouseDown;
}

bool PointerEvent::isRelease() const
{
    return type == PointerEventType::leftMouseUp || type == PointerEventType::rightMouseUp
        || type == PointerEventType::otherMouseUp;
}

bool PointerEvent::isDrag() const
{
    return type == PointerEventType::leftMouseDragged || type == PointerEventType::rightMouseDragged
        || type == PointerEventType::otherMouseDragged;
}

PointerEvent PointerEvent::make(PointerEventType type, const View& view, QPointF location, int clickCount,
    ModifierFlags modifiers, double timestamp, double pressure)
{
    PointerEvent event;
    event.type = type;
    event.location = location;
    event.locationInWindow = view.convertToWindow(location);
    switch (type) {
    case PointerEventType::leftMouseDown:
    case PointerEventType::leftMouseUp:
    case PointerEventType::leftMouseDragged:
        event.button = MouseButton::left;
        break;
    case PointerEventType::rightMouseDown:
    case PointerEventType::rightMouseUp:
    case PointerEventType::rightMouseDragged:
        event.button = MouseButton::right;
        break;
    case PointerEventType::otherMouseDown:
    case PointerEventType::otherMouseUp:
    case PointerEventType::otherMouseDragged:
        // The other* types are reported as the middle button; MouseButton::other is not produced
        // here.
        event.button = MouseButton::middle;
        break;
    default:
        // Moves, enters and exits land here and carry no button.
        event.button = MouseButton::none;
        break;
    }
    event.clickCount = clickCount;
    event.modifierFlags = modifiers;
    event.timestamp = timestamp;
    event.pressure = pressure;
    return event;
}

} // namespace mosaro
