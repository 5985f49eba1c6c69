#pragma once

#include <QByteArray>
#include <optional>

namespace mosaro {

// The window-less self check ("--selftest"): exercises the board model, image decoding and
// display tiers, drawing, export, scene documents, animated images and playback, and the
// shortcut and gesture stores directly, one "PASS  " or "FAIL  " line per check.
namespace SelfTest {

// Runs every check group in order and returns the exit status: 0 when all passed, else 1.
// Creates its own application object on the offscreen platform when there is none.
int run();

// The bytes of a looping animated GIF of frameCount frames of width x height pixels, each shown
// for delay seconds: frame i is filled with the hue i / frameCount and has a dark bar along the
// bottom edge in slot i of frameCount, so every frame differs from every other. Nothing when the
// sizes are not positive or writing fails.
std::optional<QByteArray> makeAnimatedGIF(int frameCount, int width, int height, double delay);

} // namespace SelfTest
} // namespace mosaro
