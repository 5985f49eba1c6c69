/*
 * Deletes two grid tiles in one go and checks that undo brings back both the tiles and the grid
 * state around them. It needs the image list in context.state.gridImages and returns early if that
 * list is empty or its first image has no picture. Two generated images go straight into the
 * scene, so the images already on the board stay out of the deletion. The delete runs through
 * FocusView and the undo through the controller, after which the two images are taken out again by
 * id.
 */
#include "interaction_checks/InteractionContext.h"

#include "board/Scene.h"
#include "focus/FocusView.h"
#include "selfcheck/UITestLookups.h"
#include "shell/BoardController.h"

#include <algorithm>

namespace mosaro::InteractionGroups {

void gridMultiDelete(InteractionContext& context)
{
    BoardController& controller = context.controller;
    FocusView& focus = *controller.focusView();
    const std::vector<BoardItemPtr>& images = context.state.gridImages;
    if (images.empty() || !images.front()->image())
        return;
    // Both reloads pass this id, so the view returns at the end to the image it showed once the
    // extra tiles were in.
    const ItemID firstListed = images.front()->id();

    const std::vector<BoardItemPtr> added = UITestLookups::generatedGridItems(0, 2, images.front()->image());
    ItemIDSet addedIDs;
    for (const BoardItemPtr& item : added) {
        context.scene().items.push_back(item);
        addedIDs.insert(item->id());
    }
    focus.reload(firstListed);

    focus.toggleGridMultiSelect();
    // The displayed image can already be selected at this point. Clearing first leaves exactly the
    // two added tiles selected, which both the count check and the comparison with addedIDs rely
    // on.
    focus.gridClearSelectionForTesting();
    for (const BoardItemPtr& item : added)
        focus.toggleGridSelection(item->id());
    // Counted with the two extra images in place: 5 images plus 2 give 7, and the delete must
    // bring that back to 5.
    const size_t count = context.scene().items.size();
    focus.gridDelete();
    context.check([&] { return context.scene().items.size() == count - 2; },
        QStringLiteral("grid multi-delete removes every selected image"));
    context.check([&] { return !focus.gridMultiSelectForTesting(); },
        QStringLiteral("multi-delete turns Select Multiple off"));
    context.check([&] { return !focus.gridSelectionLabelIsVisibleForTesting(); },
        QStringLiteral("multi-delete hides the selection count"));
    if (const auto current = focus.currentID())
        context.check([&] { return focus.gridSelectionForTesting() == ItemIDSet{*current}; },
            QStringLiteral("multi-delete selects the newly displayed image"));

    controller.execute(QStringLiteral("undo"));
    context.check(
        [&] {
            const std::vector<ItemID> visible = focus.gridVisibleItemIDsForTesting();
            return std::all_of(addedIDs.begin(), addedIDs.end(), [&](const ItemID& id) {
                return std::find(visible.begin(), visible.end(), id) != visible.end();
            });
        },
        QStringLiteral("multi-delete undo restores every deleted tile"));
    context.check([&] { return focus.gridSelectionForTesting() == addedIDs; },
        QStringLiteral("multi-delete undo restores the selected tiles"));
    context.check([&] { return focus.gridMultiSelectForTesting(); },
        QStringLiteral("multi-delete undo restores Select Multiple"));
    context.check([&] { return focus.gridSelectionLabelIsVisibleForTesting(); },
        QStringLiteral("multi-delete undo shows the restored selection count"));

    // Undo has put the two images back in the scene, so they are erased here directly, and the
    // reload then makes the view list the scene without them.
    context.scene().items.eraseIf([&](const BoardItemPtr& item) { return addedIDs.contains(item->id()); });
    focus.reload(firstListed);
}

} // namespace mosaro::InteractionGroups
