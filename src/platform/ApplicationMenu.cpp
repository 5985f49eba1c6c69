/*
 * Keeps two process-wide menus in function-local statics; setMainMenu replaces both at once, so
 * leaving out `help` overwrites the earlier Help menu with null.
 */
#include "platform/ApplicationMenu.h"

namespace mosaro::ApplicationMenu {

namespace {

// Main thread only, like every menu.
MenuPtr& mainSlot()
{
    static MenuPtr menu;
    return menu;
}

MenuPtr& helpSlot()
{
    static MenuPtr menu;
    return menu;
}

} // namespace

MenuPtr mainMenu()
{
    return mainSlot();
}

MenuPtr helpMenu()
{
    return helpSlot();
}

void setMainMenu(MenuPtr menu, MenuPtr help)
{
    mainSlot() = std::move(menu);
    helpSlot() = std::move(help);
}

} // namespace mosaro::ApplicationMenu
