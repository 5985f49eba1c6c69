#pragma once

#include "platform/Menu.h"
#include "stores/CommandSpec.h"

#include <functional>

namespace mosaro {

// What the command items of a menu serve: the object they target, the action every command item
// runs (it reads the item's command id), and the answers for availability and check marks.
struct CommandMenuHost
{
    QObject* target = nullptr;
    MenuItem::Action menuAction;
    std::function<bool(const QString&)> isEnabled;
    std::function<bool(const QString&)> isChecked;
    // The application and Help menus' items that run no command.
    MenuItem::Action checkForUpdates;
    MenuItem::Action hideApplication;
    MenuItem::Action quitApplication;
    MenuItem::Action sendFeedback;
};

// Builds the main menu and the command items of context menus from the command table and the
// effective keyboard shortcuts.
namespace CommandMenus {

inline const QString applicationName = QStringLiteral("Mosaro");
// The category menus of the main menu, in their order.
const QStringList& categoryMenus();

// The key equivalent of a command's effective shortcut; none when unbound or without a key.
std::optional<KeyEquivalent> keyEquivalent(const QString& id);

// A command item with the row's title, the host's action and target and the id; with the key
// equivalent of its effective shortcut for the main menu, without one for context menus.
MenuItemPtr commandItem(const CommandSpec& spec, const CommandMenuHost& host, bool withKeyEquivalent);

// The main menu: the application menu, File, Edit, Images, Board (with its Grid submenu),
// Playback, Window and Help. `helpMenu` receives the Help submenu.
MenuPtr mainMenu(const CommandMenuHost& host, MenuPtr* helpMenu = nullptr);

// Context menus: items without key equivalents whose state is set as they are built.
void addCommand(const QString& id, Menu& menu, const CommandMenuHost& host);
void submenuItems(const QString& category, Menu& menu, const CommandMenuHost& host);
void addCategorySubmenu(
    const QString& title, const QString& category, Menu& menu, const CommandMenuHost& host);

} // namespace CommandMenus

} // namespace mosaro
