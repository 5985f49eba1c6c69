#pragma once

#include <QApplication>
#include <memory>

namespace mosaro {

// The application object of a check mode. The check modes paint, lay out text and build views,
// so they need one, but they never enter its event loop.
namespace CheckApplication {

// The virtual screen the check modes get when no display is available.
inline constexpr int screenWidth = 1920;
inline constexpr int screenHeight = 1200;
inline constexpr int screenDpi = 96;

// Creates the application unless one already exists (then returns null). Without a display (no
// DISPLAY, no WAYLAND_DISPLAY, no platform chosen) or with the bare offscreen platform asked for,
// it runs on the offscreen platform with a 1920 x 1200 screen at 96 dpi, so window geometry does
// not depend on the machine the check runs on.
std::unique_ptr<QApplication> create();

} // namespace CheckApplication
} // namespace mosaro
