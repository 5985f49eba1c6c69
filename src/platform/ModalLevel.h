#pragma once

class QWidget;

namespace mosaro {

// The level of the windows a board window opens (alerts, questions, file panels, progress boxes,
// Settings, About): kept on top of other windows while any shown board window of the program is
// pinned, since under one such a window would be out of reach, and a modal one would take the keys
// unseen, so that the person could reach neither it nor the window that opened it.
namespace ModalLevel {

// Whether a shown board window of the program is pinned (a Window kept on top of others). The
// windows kept on top for that reason do not count.
bool anyWindowKeptOnTop();

// Keeps a window opened from a board window at that level: now, each time it is shown, and
// whenever a board window is pinned, unpinned, shown or hidden. Held weakly. Call it before the
// window is first shown, before anything makes its native window.
void keepAboveWindowsOnTop(QWidget* window);

// A board window's level or visibility changed: the windows kept above follow at once.
void windowsKeptOnTopChanged();

} // namespace ModalLevel

} // namespace mosaro
