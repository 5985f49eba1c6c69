/*
 * Selects the first board item, switches to mode 2 and checks that menu validation refuses the
 * Edit menu's selectAll and clearSelection commands.
 */
#include "interaction_checks/InteractionContext.h"

#include "board/Scene.h"
#include "platform/ApplicationMenu.h"
#include "platform/Menu.h"
#include "selfcheck/UITestLookups.h"
#include "shell/BoardController.h"

namespace mosaro::InteractionGroups {

void focusEditMenu(InteractionContext& context)
{
    BoardController& controller = context.controller;
    Scene& scene = context.scene();

    // With an item selected, an empty selection cannot be the reason why clearSelection is
    // refused.
    scene.selection.clear();
    if (!scene.items.empty())
        scene.selection.insert(scene.items.front()->id());
    controller.selectionDidChange();
    controller.setMode(2);

    const MenuPtr main = ApplicationMenu::mainMenu();
    const MenuItemPtr edit
        = main ? UITestLookups::topLevelItem(main->items(), QStringLiteral("Edit")) : MenuItemPtr{};
    if (!edit)
        return;
    for (const char* raw : {"selectAll", "clearSelection"}) {
        const QString id = QString::fromLatin1(raw);
        const MenuItemPtr item = UITestLookups::itemWithCommand(edit->submenu()->items(), id);
        // A command absent from the menu is passed over without a failure, as is the whole group
        // when there is no Edit menu.
        if (!item)
            continue;
        context.check(
            [&] { return !controller.validateMenuItem(*item); }, QStringLiteral("Focus disables ") + id);
    }
}

} // namespace mosaro::InteractionGroups
