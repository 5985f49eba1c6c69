#pragma once

#include <QMargins>
#include <QSize>

class QWidget;

namespace mosaro {

// How large a panel or dialog may be so that the whole of it, the frame the window system adds
// included, is in view on the screen it opens over. The toolkit sizes a dialog to its wishes and
// only moves it back on screen, so one taller than the screen loses its bottom rows.
namespace DialogFit {

// A title bar and borders as window managers draw them, for a dialog over a window whose frame
// is not known (not framed yet, or full screen).
inline constexpr QMargins usualFrame{4, 30, 4, 4};

// The room on the screen of `over` (the main screen without it) that a dialog's client area may
// take: the screen's available area less the frame of `over`'s window, or the usual frame.
QSize room(const QWidget* over);

} // namespace DialogFit

} // namespace mosaro
