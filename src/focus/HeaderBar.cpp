#include "focus/HeaderBar.h"

#include "shell/BoardController.h"

namespace mosaro {

HeaderBar::HeaderBar(BoardController* controller) : controller(controller)
{
    setBackgroundColor(QColor(24, 24, 26));
}

} // namespace mosaro
