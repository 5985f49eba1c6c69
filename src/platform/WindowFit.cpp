#include "platform/WindowFit.h"

#include <algorithm>

namespace mosaro::WindowFit {

QRect inside(const QRect& client, const QMargins& frame, QSize minimum, const QRect& area)
{
    const QSize room(
        area.width() - frame.left() - frame.right(), area.height() - frame.top() - frame.bottom());
    const QSize size = client.size().boundedTo(room).expandedTo(minimum);
    const QSize outer = size.grownBy(frame);
    // Along an axis where even the smallest window does not fit, its top or left edge stays in.
    const int x = std::clamp(
        client.x() - frame.left(), area.left(), std::max(area.left(), area.right() + 1 - outer.width()));
    const int y = std::clamp(
        client.y() - frame.top(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height()));
    return QRect(QPoint(x + frame.left(), y + frame.top()), size);
}

} // namespace mosaro::WindowFit
