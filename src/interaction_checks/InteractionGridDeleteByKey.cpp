/*
 * Adds a temporary image to the open grid and deletes it twice, once with the Backspace key and
 * once with the delete command, undoing each. After a deletion the display and the selection must
 * move to the tile before it. The image enters and finally leaves the scene directly, so the undo
 * commands in between concern the deletions alone.
 */
#include "interaction_checks/InteractionContext.h"

#include "board/Scene.h"
#include "focus/FocusView.h"
#include "shell/BoardController.h"

namespace mosaro::InteractionGroups {

void gridDeleteByKey(InteractionContext& context)
{
    BoardController& controller = context.controller;
    FocusView& focus = *controller.focusView();
    const std::vector<BoardItemPtr>& images = context.state.gridImages;
    // The temporary item borrows the first image's picture, so the group ends here when there is
    // none to borrow.
    if (images.empty() || !images.front()->image())
        return;
    const ItemID firstListed = images.front()->id();
    const ImageRef picture = images.front()->image();

    const BoardItemPtr added = BoardItem::make(ItemKind::image);
    added->setImage(picture);
    added->setSize(QSizeF(picture->size()));
    added->setName(QStringLiteral("grid delete"));
    const ItemID addedID = added->id();
    context.scene().items.push_back(added);
    // The new item was appended straight to the scene, so the view must reload before the grid
    // order is read.
    focus.reload(firstListed);

    const std::vector<ItemID> order = focus.gridOrderForTesting();
    // The added image is taken to be last in the grid, so its neighbour is the second from the
    // end: index 2 in an order of four. A lone tile has no neighbour, and those checks are
    // skipped.
    const std::optional<ItemID> previous
        = order.size() >= 2 ? std::optional(order[order.size() - 2]) : std::nullopt;
    const auto onBoard = [&] { return context.scene().item(addedID) != nullptr; };

    focus.gridClearSelectionForTesting();
    focus.select(addedID);
    // Counted with the added image included, so a count of 6 must become 5.
    const size_t count = context.scene().items.size();
    context.input.key(Qt::Key_Backspace, QString(), &focus);
    context.check([&] { return context.scene().items.size() == count - 1; },
        QStringLiteral("grid Delete key removes the selected image"));
    if (previous) {
        context.check([&] { return focus.currentID() == previous; },
            QStringLiteral("grid Delete selects the tile before the deleted one"));
        context.check([&] { return focus.gridSelectionForTesting() == ItemIDSet{*previous}; },
            QStringLiteral("grid Delete selection follows the previous tile"));
    }
    if (const auto current = focus.currentID()) {
        context.check([&] { return focus.gridSelectionForTesting() == ItemIDSet{*current}; },
            QStringLiteral("grid Delete selects the newly displayed image"));
        context.check([&] { return focus.gridDeleteButtonEnabledForTesting(); },
            QStringLiteral("grid Delete stays enabled after deleting"));
    }
    controller.execute(QStringLiteral("undo"));
    context.check(onBoard, QStringLiteral("grid Delete is undoable"));

    // The deletion moved the selection to another tile, so the restored image has to be selected
    // again before the second delete.
    focus.select(addedID);
    controller.execute(QStringLiteral("delete"));
    context.check(
        [&] { return !onBoard(); }, QStringLiteral("Delete command removes the selected grid tile"));
    if (previous)
        context.check([&] { return focus.currentID() == previous; },
            QStringLiteral("Delete command selects the tile before the deleted one"));

    // The undo brings the image back, and it is then erased by ID, which still matches if the undo
    // made a new item object.
    controller.execute(QStringLiteral("undo"));
    context.scene().items.eraseIf([&](const BoardItemPtr& item) { return item->id() == addedID; });
    focus.reload(firstListed);
}

} // namespace mosaro::InteractionGroups
