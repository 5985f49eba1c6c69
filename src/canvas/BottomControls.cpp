#include "canvas/BottomControls.h"

#include "shell/BoardController.h"

namespace mosaro {

BottomControls::BottomControls(BoardController* controller) : controller(controller) {}

} // namespace mosaro
