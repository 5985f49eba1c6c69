#pragma once

#include "platform/MagnifyEvent.h"
#include "platform/PointerEvent.h"
#include "platform/ScrollEvent.h"

#include <optional>

class QMouseEvent;
class QWheelEvent;
class QNativeGestureEvent;

namespace mosaro {

class View;

// Turns the toolkit's input events into our records for a receiving view. Presses count their
// clicks with the shared ClickCounter; a toolkit double-click event is just another press there.
namespace EventTranslation {

std::optional<PointerEvent> pointer(const QMouseEvent& event, const View& view);
ScrollEvent scroll(const QWheelEvent& event, const View& view);
std::optional<MagnifyEvent> magnify(const QNativeGestureEvent& event, const View& view);

} // namespace EventTranslation
} // namespace mosaro
