/*
 * Turns rows of the command table into menu items, for the main menu and for context menus. Both
 * go through commandItem, which ties an item to the host's shared action by its command id. The
 * main menu then adds key equivalents and leaves enabled and checked states unset, while context
 * items get no key and take both states from the host's answers at the moment they are built. Grid
 * commands are held back from the flat category lists and gathered in a Grid submenu under Board.
 */
#include "shell/CommandMenus.h"

#include "stores/Commands.h"
#include "stores/ShortcutStore.h"

namespace mosaro::CommandMenus {

namespace {

MenuItemPtr submenuHolder(const QString& title, MenuPtr submenu)
{
    auto item = MenuItem::make(title);
    item->setSubmenu(std::move(submenu));
    return item;
}

MenuItemPtr actionItem(const QString& title, const MenuItem::Action& action, QObject* target)
{
    auto item = MenuItem::make(title);
    item->setAction(action);
    item->setTarget(target);
    return item;
}

// A context-menu item whose state is decided now.
MenuItemPtr contextItem(const CommandSpec& spec, const CommandMenuHost& host)
{
    auto item = commandItem(spec, host, false);
    // The two defaults differ: a host without isChecked gives an unmarked item, one without
    // isEnabled an enabled item. Each function is tested first because calling an empty
    // std::function throws.
    item->setChecked(host.isChecked && host.isChecked(spec.id));
    item->setEnabled(!host.isEnabled || host.isEnabled(spec.id));
    return item;
}

MenuPtr applicationMenu(const CommandMenuHost& host)
{
    auto menu = Menu::make(applicationName);

    auto about = actionItem("About " + applicationName, host.menuAction, host.target);
    // This item is not made by commandItem, yet it runs the same menuAction, which tells commands
    // apart by id, so the id is set by hand.
    about->setCommandID(QStringLiteral("about"));
    menu->addItem(about);
    menu->addItem(actionItem(QStringLiteral("Check for Updates…"), host.checkForUpdates, host.target));
    menu->addSeparator();
    if (auto spec = Commands::spec(QStringLiteral("settings"))) {
        auto settings = commandItem(*spec, host, true);
        settings->setToolTip(QStringLiteral(
            "Open Mosaro settings: appearance, flip pivot, resizing, tooltips and keyboard shortcuts."));
        menu->addItem(settings);
    }
    menu->addSeparator();
    // The application handles these two itself, so they have no target.
    auto hide = actionItem("Hide " + applicationName, host.hideApplication, nullptr);
    // Fixed keys, set here directly instead of being looked up in ShortcutStore.
    hide->setKeyEquivalent({QStringLiteral("h"), ModifierFlag::cmd});
    menu->addItem(hide);
    auto quit = actionItem("Quit " + applicationName, host.quitApplication, nullptr);
    quit->setKeyEquivalent({QStringLiteral("q"), ModifierFlag::cmd});
    menu->addItem(quit);
    return menu;
}

} // namespace

const QStringList& categoryMenus()
{
    // Each name is both a menu's title and the key handed to Commands::inCategory. "Board" is also
    // compared literally in mainMenu and submenuItems to place the Grid submenu, so a renaming
    // must reach those too.
    static const QStringList names{"File", "Edit", "Images", "Board", "Playback", "Window"};
    return names;
}

std::optional<KeyEquivalent> keyEquivalent(const QString& id)
{
    // An unbound command is passed on as an empty combo, leaving menuKeyEquivalent to answer that
    // there is no key.
    return ShortcutStore::menuKeyEquivalent(ShortcutStore::effectiveCombo(id).value_or(QString()));
}

MenuItemPtr commandItem(const CommandSpec& spec, const CommandMenuHost& host, bool withKeyEquivalent)
{
    auto item = actionItem(spec.title, host.menuAction, host.target);
    item->setCommandID(spec.id);
    item->setRepeatsWithKey(spec.repeatable);
    if (withKeyEquivalent)
        if (auto key = keyEquivalent(spec.id))
            item->setKeyEquivalent(*key);
    return item;
}

MenuPtr mainMenu(const CommandMenuHost& host, MenuPtr* helpMenu)
{
    auto main = Menu::make();
    // No title: the menu bar shows the application's name.
    main->addItem(submenuHolder(QString(), applicationMenu(host)));

    for (const QString& category : categoryMenus()) {
        auto menu = Menu::make(category);
        for (const auto& spec : Commands::inCategory(category))
            if (!Commands::isGridCommand(spec.id))
                menu->addItem(commandItem(spec, host, true));
        if (category == "Board") {
            auto grid = Menu::make(QStringLiteral("Grid"));
            // The submenu follows the order of gridCommandIDs, and an id without a row in the
            // table is skipped.
            for (const QString& id : Commands::gridCommandIDs)
                if (auto spec = Commands::spec(id))
                    grid->addItem(commandItem(*spec, host, true));
            menu->addItem(submenuHolder(QStringLiteral("Grid"), grid));
        }
        main->addItem(submenuHolder(category, menu));
    }

    auto help = Menu::make(QStringLiteral("Help"));
    help->addItem(actionItem(QStringLiteral("Send Feedback…"), host.sendFeedback, host.target));
    main->addItem(submenuHolder(QStringLiteral("Help"), help));
    if (helpMenu)
        *helpMenu = help;
    return main;
}

// An id the command table does not know adds nothing, so callers need not check it first.
void addCommand(const QString& id, Menu& menu, const CommandMenuHost& host)
{
    if (auto spec = Commands::spec(id))
        menu.addItem(contextItem(*spec, host));
}

void submenuItems(const QString& category, Menu& menu, const CommandMenuHost& host)
{
    for (const auto& spec : Commands::inCategory(category))
        if (spec.id != "settings" && !Commands::isGridCommand(spec.id))
            menu.addItem(contextItem(spec, host));
    if (category == "Board") {
        auto grid = Menu::make(QStringLiteral("Grid"));
        // Takes the parent's setting as it is now, so the states set by contextItem are treated
        // alike in both menus. A caller has to choose autoenabling on its menu before filling it.
        grid->setAutoenablesItems(menu.autoenablesItems());
        for (const QString& id : Commands::gridCommandIDs)
            addCommand(id, *grid, host);
        menu.addItem(submenuHolder(QStringLiteral("Grid"), grid));
    }
}

void addCategorySubmenu(
    const QString& title, const QString& category, Menu& menu, const CommandMenuHost& host)
{
    auto submenu = Menu::make(title);
    // Set before submenuItems runs, since that call copies the value once more, into the Grid
    // submenu.
    submenu->setAutoenablesItems(menu.autoenablesItems());
    submenuItems(category, *submenu, host);
    menu.addItem(submenuHolder(title, submenu));
}

} // namespace mosaro::CommandMenus
