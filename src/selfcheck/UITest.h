#pragma once

#include <QByteArray>
#include <optional>

namespace mosaro {

// The interface check ("--uitest"): a real board window with three generated images, driven by
// the scripted interaction sequence through real toolkit events, then captured and measured.
namespace UITest {

// Runs the whole check and returns the exit status: 0 when everything passed, else 1. Creates
// its own application object (offscreen when there is no display) and never enters its event
// loop: time passes only where the check lets the loop run for a fixed interval.
int run();

// A 420 x 300 PNG in the colour of the index (0, 1 or 2) with a white bar in the upper half and
// a wider dark bar in the lower half; nothing when the picture cannot be made or encoded.
std::optional<QByteArray> sampleImage(int index);

} // namespace UITest
} // namespace mosaro
