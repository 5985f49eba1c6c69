/*
 * Deletes one grid tile and then runs undo, redo and undo, checking after each step both the scene
 * and the tiles the grid shows. The order taken at the start is the reference for both undos. The
 * sequence ends on an undo, so the image is back on the board afterwards.
 */
#include "interaction_checks/InteractionContext.h"

#include "board/Scene.h"
#include "focus/FocusView.h"
#include "shell/BoardController.h"

#include <algorithm>

namespace mosaro::InteractionGroups {

void gridDeleteUndoRedo(InteractionContext& context)
{
    BoardController& controller = context.controller;
    FocusView& focus = *controller.focusView();

    const std::vector<ItemID> orderBefore = focus.gridOrderForTesting();
    if (orderBefore.size() < 3)
        return;
    // With at least three tiles, index 1 has a neighbour on either side. An undo that put the
    // image at the start or the end would therefore change the order and be caught.
    const ItemID chosen = orderBefore[1];
    const auto onBoard = [&] { return context.scene().item(chosen) != nullptr; };
    // Asks the grid for its visible tiles instead of the scene, so a grid that was not refreshed
    // after undo or redo is noticed.
    const auto tileShown = [&] {
        const std::vector<ItemID> visible = focus.gridVisibleItemIDsForTesting();
        return std::find(visible.begin(), visible.end(), chosen) != visible.end();
    };
    // Compares the whole order, so a shift among the other tiles fails it as well.
    const auto orderRestored = [&] { return focus.gridOrderForTesting() == orderBefore; };

    focus.gridClearSelectionForTesting();
    focus.toggleGridSelection(chosen);
    // The selection was cleared before the toggle, so the chosen tile is the one deleted.
    focus.gridDelete();
    context.check([&] { return !onBoard(); }, QStringLiteral("grid delete removes the chosen image"));
    context.check([&] { return !tileShown(); }, QStringLiteral("grid delete removes the tile from the grid"));

    controller.execute(QStringLiteral("undo"));
    context.check(onBoard, QStringLiteral("undo restores the deleted image"));
    context.check(orderRestored, QStringLiteral("undo restores the deleted image position"));
    context.check(tileShown, QStringLiteral("undo refreshes the grid tile"));

    controller.execute(QStringLiteral("redo"));
    context.check([&] { return !onBoard(); }, QStringLiteral("redo removes the image again"));
    context.check([&] { return !tileShown(); }, QStringLiteral("redo removes the tile from the grid again"));

    controller.execute(QStringLiteral("undo"));
    context.check(orderRestored, QStringLiteral("undo after redo restores the image position"));
    context.check(tileShown, QStringLiteral("undo after redo refreshes the grid tile"));
}

} // namespace mosaro::InteractionGroups
