#pragma once

#include <QCursor>

namespace mosaro {

// The cursors that show which drag gesture is armed: a small white disc with a magnifying glass
// for zoom and one with a clockwise arrow for rotate, hot spots at their centres. Each is made
// once per process. Main thread only.
namespace GestureCursors {

const QCursor& zoom();
const QCursor& rotate();

} // namespace GestureCursors
} // namespace mosaro
