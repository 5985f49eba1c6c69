#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

namespace mosaro {

// Where a window goes so that the whole of it, the frame the window system adds included, lies
// inside the area of the screen that windows may take (no panels or docks).
namespace WindowFit {

// The client rectangle, in global coordinates, for a window whose client rectangle is `client`
// and whose frame adds `frame` around it: shrunk to the room the frame leaves in `area` (never
// below `minimum`) and moved in the least distance that puts the frame inside.
QRect inside(const QRect& client, const QMargins& frame, QSize minimum, const QRect& area);

} // namespace WindowFit

} // namespace mosaro
