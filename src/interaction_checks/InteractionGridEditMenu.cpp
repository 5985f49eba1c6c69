/*
 * Checks that Select All and Clear Selection in the Edit menu work on the open grid. Both entries
 * are looked up in the real main menu and validated, and then their commands are executed through
 * the controller. Clear Selection runs after Select All, so it has a full selection to reduce.
 */
#include "interaction_checks/InteractionContext.h"

#include "focus/FocusView.h"
#include "platform/ApplicationMenu.h"
#include "platform/Menu.h"
#include "selfcheck/UITestLookups.h"
#include "shell/BoardController.h"

namespace mosaro::InteractionGroups {

void gridEditMenu(InteractionContext& context)
{
    BoardController& controller = context.controller;
    FocusView& focus = *controller.focusView();

    const MenuPtr main = ApplicationMenu::mainMenu();
    // Without a main menu the list is empty. The lookups then find nothing, and the group reports
    // one failure and stops before the items are dereferenced.
    const std::vector<MenuItemPtr> edit
        = main ? UITestLookups::menuItems(main->items(), QStringLiteral("Edit")) : std::vector<MenuItemPtr>{};
    const MenuItemPtr selectAll = UITestLookups::itemWithCommand(edit, QStringLiteral("selectAll"));
    const MenuItemPtr clearSelection = UITestLookups::itemWithCommand(edit, QStringLiteral("clearSelection"));
    if (!selectAll || !clearSelection) {
        context.fail(QStringLiteral("Edit menu is missing Select All / Clear Selection"));
        return;
    }

    context.check([&] { return controller.validateMenuItem(*selectAll); },
        QStringLiteral("Grid enables Edit Select All"));
    context.check([&] { return controller.validateMenuItem(*clearSelection); },
        QStringLiteral("Grid enables Edit Clear Selection"));

    controller.execute(QStringLiteral("selectAll"));
    // Compares counts, not IDs. The cast brings both sizes to the same signed type.
    context.check([&] { return focus.gridSelectionForTesting().size() == qsizetype(focus.images().size()); },
        QStringLiteral("Edit Select All selects every grid image"));

    controller.execute(QStringLiteral("clearSelection"));
    // Clearing also leaves Select Multiple, which the check on the hidden selection count below
    // goes with.
    context.check([&] { return !focus.gridMultiSelectForTesting(); },
        QStringLiteral("Edit Clear Selection turns Select Multiple off"));
    if (const auto current = focus.currentID()) {
        // The selection does not become empty: the displayed image stays in it, so Delete still
        // has a target and remains enabled.
        context.check([&] { return focus.gridSelectionForTesting() == ItemIDSet{*current}; },
            QStringLiteral("Edit Clear Selection keeps the displayed image selected"));
        context.check([&] { return focus.gridDeleteButtonEnabledForTesting(); },
            QStringLiteral("Delete stays enabled after Clear Selection"));
    }
    context.check([&] { return !focus.gridSelectionLabelIsVisibleForTesting(); },
        QStringLiteral("Clear Selection hides the selection count"));
}

} // namespace mosaro::InteractionGroups
