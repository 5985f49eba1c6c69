/*
 * Checks that a locked board refuses to delete from the grid, whether by the button, the Backspace
 * key or a direct call. The lock is toggled twice, so the board must be unlocked on entry and is
 * unlocked again at the end.
 */
#include "interaction_checks/InteractionContext.h"

#include "board/Scene.h"
#include "focus/FocusView.h"
#include "shell/BoardController.h"

namespace mosaro::InteractionGroups {

void gridDeleteLocked(InteractionContext& context)
{
    BoardController& controller = context.controller;
    FocusView& focus = *controller.focusView();

    focus.gridClearSelectionForTesting();
    // Gives Delete a target, so that the lock is what disables the button and its return after
    // unlocking can be checked.
    if (const std::vector<ItemID> order = focus.gridOrderForTesting(); !order.empty())
        focus.select(order.front());

    controller.toggleBoardLock();
    context.check([&] { return !focus.gridDeleteButtonEnabledForTesting(); },
        QStringLiteral("grid Delete disables while the board is locked"));
    const size_t count = context.scene().items.size();
    context.input.key(Qt::Key_Backspace, QString(), &focus);
    context.check([&] { return context.scene().items.size() == count; },
        QStringLiteral("locked board blocks grid Delete key"));
    // Calls the action directly, so the lock must hold there too and not just in the key handling.
    focus.gridDelete();
    context.check([&] { return context.scene().items.size() == count; },
        QStringLiteral("locked board blocks grid Delete action"));

    controller.toggleBoardLock();
    context.check([&] { return focus.gridDeleteButtonEnabledForTesting(); },
        QStringLiteral("grid Delete re-enables after unlocking"));
}

} // namespace mosaro::InteractionGroups
