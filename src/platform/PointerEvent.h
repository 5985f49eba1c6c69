#pragma once

#include "platform/ModifierFlags.h"

#include <QPointF>

namespace mosaro {

class View;

enum class PointerEventType {
    leftMouseDown,
    leftMouseUp,
    leftMouseDragged,
    rightMouseDown,
    rightMouseUp,
    rightMouseDragged,
    otherMouseDown,
    otherMouseUp,
    otherMouseDragged,
    mouseMoved,
    mouseEntered,
    mouseExited,
};

enum class MouseButton { none, left, right, middle, other };

// One pointer event as the views see it. The window location is in the window's content
// coordinates with y growing upward; the view location is in the receiving view's own
// coordinates. The click count is ours (see ClickCounter), not the toolkit's.
struct PointerEvent
{
    PointerEventType type = PointerEventType::mouseMoved;
    QPointF locationInWindow;
    QPointF location;
    MouseButton button = MouseButton::none;
    int clickCount = 0;
    ModifierFlags modifierFlags;
    double timestamp = 0; // seconds on the event clock
    double pressure = 0;

    bool isPress() const;
    bool isRelease() const;
    bool isDrag() const;

    // An event for a point given in a view's own coordinates, as the check modes make them; the
    // window location follows from the view's place in its window.
    static PointerEvent make(PointerEventType type, const View& view, QPointF location, int clickCount = 0,
        ModifierFlags modifiers = {}, double timestamp = 0, double pressure = 1);
};

} // namespace mosaro
