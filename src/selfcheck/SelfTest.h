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

} // namespace SelfTest
} // namespace mosaro
