#pragma once

#include <QStringList>

namespace mosaro {

class BoardController;

namespace UITest {

// The scripted interaction sequence: runs its check groups in order against the controller's
// live window and returns the messages of the failed checks in the order they failed.
QStringList interactionTests(BoardController& controller);

} // namespace UITest
} // namespace mosaro
