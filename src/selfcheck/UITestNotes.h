#pragma once

#include <QStringList>

namespace mosaro {

class BoardController;

namespace UITest {

// The note checks of the interface check: how notes are created, sized while typed, committed,
// undone, saved, exported, copied, deleted, edited, formatted and resized on the controller's live
// window. Runs after the interaction sequence on whatever board it left and returns the messages
// of the failed checks in the order they failed. Leaves the window in board mode with no note
// editor open.
QStringList noteTests(BoardController& controller);

} // namespace UITest
} // namespace mosaro
