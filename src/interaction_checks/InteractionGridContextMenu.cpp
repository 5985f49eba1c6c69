/*
 * Checks the context menu of a grid tile, then what remains selected when Select Multiple is
 * turned off, then copying two tiles. It expects an open grid with Select Multiple on, because the
 * single toggle in the middle is meant to turn it off. The copy is followed through to the
 * pasteboard, where the written data is decoded and its records are counted.
 */
#include "interaction_checks/InteractionContext.h"

#include "board/SceneDocumentCoding.h"
#include "focus/FocusView.h"
#include "platform/Menu.h"
#include "platform/MenuRenderer.h"
#include "platform/Pasteboard.h"
#include "shell/BoardController.h"
#include "shell/ItemClipboard.h"

namespace mosaro::InteractionGroups {

void gridContextMenuAndCopy(InteractionContext& context)
{
    BoardController& controller = context.controller;
    FocusView& focus = *controller.focusView();
    const std::vector<BoardItemPtr>& images = context.state.gridImages;

    if (images.size() >= 2) {
        const ItemID second = images[1]->id();
        if (const std::optional<QPointF> center = focus.gridTileCenterForTesting(second)) {
            // Through the window, as a person's click comes: the press must reach the Focus view.
            const MenuPtr shownBefore = MenuRenderer::lastContextMenuForTesting();
            // The last menu is remembered before the click and compared after it. Without that, a
            // menu left from an earlier click would pass as the one just opened.
            context.input.rightClick(focus, *center);
            const MenuPtr shown = MenuRenderer::lastContextMenuForTesting();
            const MenuPtr menu = shown != shownBefore ? shown : nullptr;
            context.check([&] { return menu != nullptr; },
                QStringLiteral("a right click on a grid tile opens the context menu"));
            context.check([&] { return focus.currentID() == second; },
                QStringLiteral("grid context menu targets the tile under the cursor"));
            context.check([&] { return focus.isGridActiveForTesting(); },
                QStringLiteral("grid context menu keeps the grid open"));
            context.check(
                [&] {
                    // Without a menu the list is empty, and the emptiness test keeps back() from
                    // being called on it. The last entry stands for the tile's actions.
                    const std::vector<MenuItemPtr> items = menu ? menu->items() : std::vector<MenuItemPtr>{};
                    return !items.empty() && items.back()->isEnabled();
                },
                QStringLiteral("grid context menu enables actions for the targeted tile"));
        } else {
            context.fail(QStringLiteral("grid tile center missing"));
        }
    }

    // This flips the mode, so the checks below hold only if Select Multiple was on before.
    focus.toggleGridMultiSelect();
    context.check([&] { return !focus.gridSelectionLabelIsVisibleForTesting(); },
        QStringLiteral("selection count hides when Select Multiple is off"));
    if (const auto current = focus.currentID()) {
        // Leaving the mode must not leave an empty selection: it shrinks to the displayed image,
        // which is also what keeps Delete enabled.
        context.check([&] { return focus.gridSelectionForTesting() == ItemIDSet{*current}; },
            QStringLiteral("turning off Select Multiple keeps the displayed image selected"));
        context.check([&] { return focus.gridDeleteButtonEnabledForTesting(); },
            QStringLiteral("Delete stays enabled for the displayed image"));
    }

    if (images.size() < 2)
        return;
    // Whatever was selected before is cleared first, so that the two toggles add up to exactly the
    // two images named in the message.
    focus.gridClearSelectionForTesting();
    focus.toggleGridSelection(images[0]->id());
    focus.toggleGridSelection(images[1]->id());
    controller.execute(QStringLiteral("copy"));
    context.check([&] { return controller.toastMessageForTesting() == QStringLiteral("Copied 2 images"); },
        QStringLiteral("grid Copy includes every selected tile"));
    const std::optional<QByteArray> data
        = Pasteboard::general()->data(QString::fromLatin1(ItemClipboard::itemType));
    // Missing data gives no result, and data that cannot be decoded gives one that is not ok. Both
    // end in the same failure, and the records are read only after that.
    const auto records = data ? std::optional(SceneDocumentCoding::decodeItems(*data)) : std::nullopt;
    if (!records || !records->ok()) {
        context.fail(QStringLiteral("grid Copy did not write item data"));
        return;
    }
    context.check(
        [&] { return records->value().size() == 2; }, QStringLiteral("grid Copy writes every selected tile"));
}

} // namespace mosaro::InteractionGroups
