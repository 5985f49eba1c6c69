/*
 * Builds the main menu and the board's context menu, and keeps their enabled and checked states in
 * line with the board. Items reach the controller through the callbacks that menuHost packs into a
 * CommandMenuHost, and the shared CommandMenus builders attach them. A rebuild first finds the
 * controller behind the key window and hands the work over if that is another one. Validation
 * between menuValidationWillBegin and menuValidationDidEnd works from one stored command context.
 * updateBoardMenuAvailability covers the submenu titles and is called again by the change handlers
 * whenever mode, selection or content moves.
 */
#include "shell/BoardController.h"

#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "platform/ApplicationMenu.h"
#include "platform/KeyEquivalentRouter.h"
#include "platform/MenuRenderer.h"
#include "shell/AppDelegate.h"
#include "shell/CommandAvailability.h"
#include "shell/CommandMenus.h"
#include "shell/MosaroWindow.h"

#include <QApplication>

namespace mosaro {

CommandMenuHost BoardController::menuHost()
{
    // Menu items can outlive the controller. The guarded pointer turns null when the controller is
    // destroyed; actions then do nothing, and the enabled and checked queries answer false.
    QPointer<BoardController> self(this);
    CommandMenuHost host;
    host.target = this;
    host.menuAction = [self](MenuItem& item) {
        if (self)
            self->menuAction(item);
    };
    host.isEnabled = [self](const QString& id) { return self && self->isEnabled(id); };
    host.isChecked = [self](const QString& id) { return self && self->state(id); };
    host.checkForUpdates = [self](MenuItem&) {
        if (self)
            self->checkForUpdates();
    };
    host.sendFeedback = [self](MenuItem&) {
        if (self)
            self->sendFeedback();
    };
    // Hiding and quitting concern the whole application, so these two capture no controller.
    // Hiding minimises the visible windows of all boards, not just this one.
    host.hideApplication = [](MenuItem&) {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->isWindow())
                window->showMinimized();
    };
    host.quitApplication = [](MenuItem&) {
        if (auto* app = AppDelegate::shared())
            app->terminate();
    };
    return host;
}

void BoardController::buildMenu()
{
    KeyEquivalentRouter::install();
    MenuPtr help;
    // The menu has to be in m_mainMenu before updateBoardMenuAvailability runs below, because that
    // method reads the field and returns at once while it is null.
    m_mainMenu = CommandMenus::mainMenu(menuHost(), &help);
    ApplicationMenu::setMainMenu(m_mainMenu, help);
    if (m_window)
        m_window->showMenu(m_mainMenu);
    updateBoardMenuAvailability();
}

void BoardController::rebuildMenus()
{
    // A window set in keyWindowForMenuTesting takes precedence over the real key window.
    Window* key = keyWindowForMenuTesting ? keyWindowForMenuTesting.data() : Window::keyWindow();
    if (key) {
        if (auto* owner = dynamic_cast<BoardController*>(key->delegate())) {
            // Handing over goes one level deep: in the nested call the key window leads back to
            // the receiving controller itself, which then falls through to buildMenu.
            if (owner != this) {
                owner->rebuildMenus();
                return;
            }
        } else if (auto* other = qobject_cast<BoardController*>(
                       key->property(ownerBoardControllerProperty).value<QObject*>());
                   other && other != this) {
            // The settings window and the shortcut editor name the board window they belong to.
            other->rebuildMenus();
            return;
        }
    }
    buildMenu();
    // A changed binding of "clickThrough" takes effect at once, without leaving click-through.
    if (m_isClickThrough) {
        // The old registration is dropped before the new one is made. Outside click-through the
        // hot key is left alone.
        unregisterExitHotKey();
        registerExitHotKey();
    }
}

void BoardController::menuAction(MenuItem& item)
{
    if (item.commandID())
        execute(*item.commandID());
}

// Returns whether the item is enabled and sets its check mark on the way. An item without a
// command id counts as enabled and keeps the mark it has.
bool BoardController::validateMenuItem(MenuItem& item)
{
    if (!item.commandID())
        return true;
    // Inside a validation pass the stored context serves each item, so they are all judged against
    // the same state; outside a pass a fresh one is built.
    const CommandContext context = m_validationContext ? *m_validationContext : commandContext();
    item.setChecked(CommandAvailability::isChecked(*item.commandID(), context));
    return CommandAvailability::isEnabled(*item.commandID(), context);
}

void BoardController::menuValidationWillBegin()
{
    // Passes can nest. With two begins the depth goes 0, 1, 2 and the context is taken at the
    // first; with two ends it goes 2, 1, 0 and the context is dropped at the last.
    if (m_validationDepth++ == 0)
        m_validationContext = commandContext();
}

void BoardController::menuValidationDidEnd()
{
    // An end without a begin leaves the depth at 0. A negative depth would make the next begin
    // skip taking its context.
    if (m_validationDepth > 0 && --m_validationDepth == 0)
        m_validationContext.reset();
}

MenuPtr BoardController::boardContextMenu()
{
    const CommandMenuHost host = menuHost();
    auto menu = Menu::make();
    // The enabled states below are worked out by hand while the menu is built, so automatic
    // enabling is turned off.
    menu->setAutoenablesItems(false);

    CommandMenus::addCategorySubmenu(QStringLiteral("File"), QStringLiteral("File"), *menu, host);
    menu->addSeparator();

    // These are the cases that addNote accepts: it refuses a locked board and does nothing in
    // Focus.
    const bool unlockedBoard = isBoard(m_mode) && !m_boardLocked;
    QPointer<BoardController> self(this);
    auto addNote = MenuItem::make(QStringLiteral("Add Note Here"));
    addNote->setTarget(this);
    addNote->setAction([self](MenuItem&) {
        if (self)
            self->addNoteHere();
    });
    addNote->setEnabled(unlockedBoard);
    menu->addItem(addNote);

    auto selected = m_document.scene().selectedItem();
    auto editNote = MenuItem::make(QStringLiteral("Edit Note"));
    editNote->setTarget(this);
    editNote->setAction([self](MenuItem&) {
        if (self)
            self->editSelectedNote();
    });
    editNote->setEnabled(!m_boardLocked && selected && selected->kind() == ItemKind::note);
    menu->addItem(editNote);
    menu->addSeparator();

    for (const char* id : {"copy", "paste", "delete"})
        CommandMenus::addCommand(QString::fromLatin1(id), *menu, host);
    menu->addSeparator();
    for (const char* id : {"undo", "redo"})
        CommandMenus::addCommand(QString::fromLatin1(id), *menu, host);
    menu->addSeparator();

    auto showInFocus = MenuItem::make(QStringLiteral("Show in Focus"));
    showInFocus->setTarget(this);
    showInFocus->setAction([self](MenuItem&) {
        if (self)
            self->showSelectionInFocus();
    });
    // activeItems follows the mode, so in Focus this counts the grid selection or the current
    // item. No image, or two of them, leaves the entry disabled.
    const auto active = activeItems();
    const auto images = std::count_if(active.begin(), active.end(),
        [](const BoardItemPtr& item) { return item->kind() == ItemKind::image; });
    showInFocus->setEnabled(images == 1);
    menu->addItem(showInFocus);
    return menu;
}

void BoardController::showContextMenu(const PointerEvent& event)
{
    if (!m_board)
        return;
    // The canvas is a flipped view, so its points are its widget's points.
    MenuRenderer::popUpContextMenu(boardContextMenu(), m_board, event.location);
}

// This and the next two methods tie the shared builders to this controller, so the items they add
// act on this board.
void BoardController::addCommand(const QString& id, Menu& menu)
{
    CommandMenus::addCommand(id, menu, menuHost());
}

void BoardController::submenuItems(const QString& category, Menu& menu)
{
    CommandMenus::submenuItems(category, menu, menuHost());
}

void BoardController::addCategorySubmenu(const QString& title, const QString& category, Menu& menu)
{
    CommandMenus::addCategorySubmenu(title, category, menu, menuHost());
}

void BoardController::updateBoardMenuAvailability()
{
    // The application's main menu may belong to another window; only this window's own menu
    // describes this board.
    const MenuPtr main = m_mainMenu;
    // Change handlers call this method too, possibly before buildMenu has made a menu.
    if (!main)
        return;
    const auto boardItem = main->itemWithSubmenuTitled(QStringLiteral("Board"));
    if (!boardItem)
        return;
    // One context serves all the titles below, so they cannot disagree with each other.
    const CommandContext context = commandContext();
    boardItem->setEnabled(CommandAvailability::boardMenuEnabled(context));
    // Grid sits inside the Board submenu, so it is looked up there and not in the main menu.
    if (auto grid = boardItem->submenu()->itemWithTitle(QStringLiteral("Grid")))
        grid->setEnabled(CommandAvailability::boardGridMenuEnabled(context));
    for (const char* title : {"Images", "Playback"})
        if (auto item = main->itemWithSubmenuTitled(QString::fromLatin1(title)))
            item->setEnabled(CommandAvailability::imagesAndPlaybackMenusEnabled(context));
}

} // namespace mosaro
