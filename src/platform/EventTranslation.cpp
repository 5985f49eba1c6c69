/*
 * Builds the program's pointer, scroll and magnify records from Qt events. Each translation maps
 * the event's position through the receiving view, derives the window position from that result,
 * and turns Qt's millisecond timestamp into seconds. Pointer records also get a type, picked from
 * a table by button and phase, and presses and releases a click count from a shared counter.
 * Presses register with that counter and releases only read it, so events have to be translated in
 * the order they arrive.
 */
#include "platform/EventTranslation.h"

#include "platform/ClickCounter.h"
#include "platform/View.h"

#include <QApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>
#include <algorithm>

namespace mosaro::EventTranslation {

namespace {

MouseButton buttonOf(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return MouseButton::left;
    case Qt::RightButton:
        return MouseButton::right;
    case Qt::MiddleButton:
        return MouseButton::middle;
    case Qt::NoButton:
        return MouseButton::none;
    default:
        return MouseButton::other;
    }
}

// The button whose drag a move reports while buttons are held; left wins as on the described
// platform, where a drag belongs to the first button.
MouseButton draggedButton(Qt::MouseButtons buttons)
{
    if (buttons & Qt::LeftButton)
        return MouseButton::left;
    if (buttons & Qt::RightButton)
        return MouseButton::right;
    // Any further held button is reported as middle; typeFor gives middle and other the same event
    // types.
    if (buttons != Qt::NoButton)
        return MouseButton::middle;
    return MouseButton::none;
}

// The phase indexes the table's columns directly, so it must be 0 to 2. Buttons other than left
// and right share the last row, none included, so callers rule none out first.
PointerEventType typeFor(MouseButton button, int phase) // phase 0 down, 1 drag, 2 up
{
    static constexpr PointerEventType table[3][3] = {
        {PointerEventType::leftMouseDown, PointerEventType::leftMouseDragged, PointerEventType::leftMouseUp},
        {PointerEventType::rightMouseDown, PointerEventType::rightMouseDragged,
            PointerEventType::rightMouseUp},
        {PointerEventType::otherMouseDown, PointerEventType::otherMouseDragged,
            PointerEventType::otherMouseUp},
    };
    const int row = button == MouseButton::left ? 0 : button == MouseButton::right ? 1 : 2;
    return table[row][phase];
}

} // namespace

std::optional<PointerEvent> pointer(const QMouseEvent& event, const View& view)
{
    PointerEvent out;
    out.location = view.pointFromWidget(event.position());
    out.locationInWindow = view.convertToWindow(out.location);
    out.modifierFlags = modifierFlags(event.modifiers());
    out.timestamp = event.timestamp() / 1000.0;
    // An event that carries no points counts as fully pressed.
    out.pressure = event.points().isEmpty() ? 1.0 : event.points().first().pressure();
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        out.button = buttonOf(event.button());
        if (out.button == MouseButton::none)
            return std::nullopt;
        out.type = typeFor(out.button, 0);
        out.clickCount = ClickCounter::shared().press(out.button, event.globalPosition(), out.timestamp);
        return out;
    case QEvent::MouseButtonRelease:
        out.button = buttonOf(event.button());
        if (out.button == MouseButton::none)
            return std::nullopt;
        out.type = typeFor(out.button, 2);
        // Reads the count without registering a press, so the release adds no click of its own.
        out.clickCount = ClickCounter::shared().current();
        return out;
    case QEvent::MouseMove:
        // A move has no button of its own, so the held ones decide: with left and right both down
        // it is a left drag, and with none down a plain move whose pressure is 0.
        out.button = draggedButton(event.buttons());
        out.type = out.button == MouseButton::none ? PointerEventType::mouseMoved : typeFor(out.button, 1);
        out.pressure = out.button == MouseButton::none ? 0 : out.pressure;
        return out;
    default:
        return std::nullopt;
    }
}

ScrollEvent scroll(const QWheelEvent& event, const View& view)
{
    ScrollEvent out;
    out.location = view.pointFromWidget(event.position());
    out.locationInWindow = view.convertToWindow(out.location);
    out.modifierFlags = modifierFlags(event.modifiers());
    out.timestamp = event.timestamp() / 1000.0;
    // Pixel deltas are passed on unchanged and flagged as precise; the wheel's angles are used
    // only when both pixel deltas are zero.
    if (!event.pixelDelta().isNull()) {
        out.hasPreciseDeltas = true;
        out.deltaX = event.pixelDelta().x();
        out.deltaY = event.pixelDelta().y();
    } else {
        // One notch of a wheel is 120 eighths of a degree and scrolls the desktop's number of lines.
        const double lines = std::max(1, QApplication::wheelScrollLines());
        // Half a notch is kept as a fraction: an angle of 60 at 3 lines a notch gives 1.5.
        out.deltaX = event.angleDelta().x() / 120.0 * lines;
        out.deltaY = event.angleDelta().y() / 120.0 * lines;
    }
    return out;
}

std::optional<MagnifyEvent> magnify(const QNativeGestureEvent& event, const View& view)
{
    // Other native gestures, such as rotation, yield no record.
    if (event.gestureType() != Qt::ZoomNativeGesture)
        return std::nullopt;
    MagnifyEvent out;
    out.location = view.pointFromWidget(event.position());
    out.locationInWindow = view.convertToWindow(out.location);
    out.modifierFlags = modifierFlags(event.modifiers());
    out.timestamp = event.timestamp() / 1000.0;
    out.magnification = event.value();
    return out;
}

} // namespace mosaro::EventTranslation
