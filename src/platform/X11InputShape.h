#pragma once

class QWindow;

namespace mosaro {

// The input shape of a top-level X11 window: the part of it where clicks land rather than going
// through to what lies below.
namespace X11InputShape {

// Takes the window's input shape away, so that it takes clicks over its whole area again, at any
// later size, and the window manager, which copies the shape onto its frame, gives the frame its
// clicks back. Qt's xcb plugin shapes a window to nothing for Qt::WindowTransparentForInput and,
// when the flag is cleared, to a rectangle of the window's size at that moment, which it never
// widens. Does nothing where the window system is not X11.
void reset(QWindow* window);

} // namespace X11InputShape

} // namespace mosaro
