#pragma once

#include <QCursor>
#include <QImage>
#include <QString>

namespace mosaro {

// The cursors of the board canvas, shared with the Focus view: a white disc with a turning arrow
// (rotate) or a magnifying glass (zoom), drawn by us, and the resize cursors of the selection
// handles. Each is made once, on first use, on the main thread.
namespace CanvasCursors {

inline constexpr double discSide = 20;
inline constexpr double symbolInset = 5;
inline constexpr double symbolSide = 10;

const QCursor& rotateCursor();
const QCursor& zoomCursor();
// The diagonal resize cursors, top-left to bottom-right and top-right to bottom-left. The desktop
// has both shapes of its own, so they are the desktop's rather than a turned left-right cursor.
const QCursor& resizeNWSE();
const QCursor& resizeNESW();
QCursor diagonalResizeCursor(bool nwse);
// The resize cursor of a selection handle: diagonal for the corners, up-down for 1 and 5,
// left-right for 3, 7 and any other index. It does not turn with the selection.
QCursor cursorForHandle(int handle);

// The disc picture of a symbol at one pixel per point, as the two drawn cursors show it.
QImage discImage(const QString& symbol);

} // namespace CanvasCursors

} // namespace mosaro
