#pragma once

class QWidget;

namespace mosaro {

// The level of a dialog that stops every window of the program (an alert for no one window, a file
// panel): kept on top of other windows while any shown window of the program is, since under one
// it would take the keys unseen, and the person could reach neither it nor the window.
namespace ModalLevel {

// Whether a shown window of the program is kept on top of others (a pinned board window, or one
// sharing its level).
bool anyWindowKeptOnTop();

// Gives a dialog that is about to run application-modal that level. Call before it is shown and
// before anything makes its window.
void keepAboveWindowsOnTop(QWidget* dialog);

} // namespace ModalLevel

} // namespace mosaro
