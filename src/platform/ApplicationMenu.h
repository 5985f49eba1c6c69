#pragma once

#include "platform/Menu.h"

namespace mosaro {

// The application's main menu: the menu of the key board window, which receives every key
// equivalent, and its Help menu.
namespace ApplicationMenu {

MenuPtr mainMenu();
MenuPtr helpMenu();
void setMainMenu(MenuPtr menu, MenuPtr help = nullptr);

} // namespace ApplicationMenu

} // namespace mosaro
