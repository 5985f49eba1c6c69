/*
 * Builds the app's menus from a test host and checks their titles, order, key text, state and the
 * command each choice runs. The fixture's host() answers by command id and records choices in
 * `ran`; a test builds menus from it, then inspects them as model items or as the QMenus rendered
 * from them. Shortcuts are state shared by the process, so the fixture puts back the defaults
 * before and after each test.
 */
#include "shell/CommandMenus.h"
#include "platform/MenuRenderer.h"
#include "platform/SettingsStore.h"
#include "stores/ShortcutStore.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

using namespace mosaro;

namespace {

class CommandMenusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SettingsStore::shared().usePrivateStore();
        ShortcutStore::resetDefaults();
    }
    void TearDown() override { ShortcutStore::resetDefaults(); }

    // The callbacks capture this fixture and the target is its member, so menus made from the host
    // must not be used after the test. "copy" is the one disabled command and "snapToGrid" the one
    // checked, so a test can tell that state follows the id.
    CommandMenuHost host()
    {
        CommandMenuHost h;
        h.target = &m_target;
        // An item without a command id is recorded as "?", which makes a wrong choice show up in
        // the comparison instead of reading an empty optional.
        h.menuAction = [this](MenuItem& item) { ran << item.commandID().value_or("?"); };
        h.isEnabled = [](const QString& id) { return id != "copy"; };
        h.isChecked = [](const QString& id) { return id == "snapToGrid"; };
        return h;
    }

    // Flattens a menu to one list so that order, separators and key text are compared together. A
    // separator becomes "-", and an item with a shortcut keeps its tab, as in "Save\tCtrl+S".
    static QStringList titles(const QMenu* menu)
    {
        QStringList out;
        for (QAction* action : menu->actions())
            out << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return out;
    }

    QObject m_target;
    QStringList ran;
};

} // namespace

TEST_F(CommandMenusTest, MainMenuInLinuxKeyNames)
{
    MenuPtr help;
    const MenuPtr main = CommandMenus::mainMenu(host(), &help);
    QMenuBar bar;
    MenuRenderer::updateMenuBar(&bar, main);

    QStringList top;
    for (QAction* a : bar.actions())
        top << a->menu()->title();
    // The first title is left out here; that menu's items are still checked as index 0 below.
    EXPECT_EQ(top.mid(1), (QStringList{"File", "Edit", "Images", "Board", "Playback", "Window", "Help"}));
    ASSERT_TRUE(help);
    EXPECT_EQ(help->title(), "Help");

    struct Expected
    {
        int index;
        QStringList items;
    };
    // An entry without a tab must show no key. A lone "-" is a separator, while "Zoom Out\t-" is
    // an item whose key is the minus.
    const Expected menus[] = {
        {0,
            {"About Mosaro", "Check for Updates…", "-", "Settings…\tCtrl+,", "-", "Hide Mosaro\tCtrl+H",
                "Quit Mosaro\tCtrl+Q"}},
        {1,
            {"Open…\tCtrl+O", "Add Images…\tCtrl+Shift+O", "Save\tCtrl+S", "Save As…\tCtrl+Shift+S",
                "Export Board…\tCtrl+Shift+E", "Export Images…\tCtrl+Alt+E", "New Window\tCtrl+N"}},
        {2,
            {"Undo\tCtrl+Z", "Redo\tCtrl+Shift+Z", "Copy\tCtrl+C", "Paste\tCtrl+V", "Delete\tBackspace",
                "Select All\tCtrl+A", "Clear Selection\tCtrl+D"}},
        {3,
            {"Flip Image\tF", "Rotate Left\t[", "Rotate Right\t]", "Zoom In\t=", "Zoom Out\t-",
                "Reset Image\t0", "Resize Frame"}},
        {4,
            {"Optimize", "Grayscale Images\tCtrl+G", "Flip Board\tCtrl+F", "Fit Board to Window\tCtrl+0",
                "Lock Board\tCtrl+L", "Add Note", "Grid"}},
        {5,
            {"Toggle Playback", "Next Frame", "Previous Frame", "Playback Speed Up", "Playback Speed Down",
                "Copy Current Frame", "Extract Current Frame"}},
        {6,
            {"Always on Top\tCtrl+T", "Ignore Mouse\tMeta+Alt+I", "Increase Opacity\tCtrl+Alt+Up",
                "Decrease Opacity\tCtrl+Alt+Down", "Toggle Fullscreen\tMeta+Ctrl+F", "Grid"}},
        {7, {"Send Feedback…"}},
    };
    for (const auto& expected : menus)
        EXPECT_EQ(titles(bar.actions()[expected.index]->menu()), expected.items) << expected.index;

    QMenu* board = bar.actions()[4]->menu();
    // Grid is looked up as Board's last entry, so adding an item after it breaks this line.
    QMenu* grid = board->actions().last()->menu();
    ASSERT_TRUE(grid);
    EXPECT_EQ(titles(grid), (QStringList{"Show Grid", "Line Grid", "Dot Grid", "Snap to Grid"}));
    EXPECT_EQ(grid->actions()[3]->data().toString(), "snapToGrid");
    EXPECT_EQ(bar.actions()[0]->menu()->actions()[0]->data().toString(), "about");

    // Validation is the target's business; a menu choice runs the item's command id.
    board->actions()[1]->trigger();
    EXPECT_EQ(ran, QStringList{"grayscaleImages"});
}

TEST_F(CommandMenusTest, RebindingShowsAtOnceAndUnboundShowsNothing)
{
    ShortcutStore::setCombo(QStringLiteral("cmd+shift+f"), QStringLiteral("fitBoard"));
    ShortcutStore::setCombo(std::nullopt, QStringLiteral("open"));
    const MenuPtr main = CommandMenus::mainMenu(host());
    const MenuPtr board = main->itemWithSubmenuTitled("Board")->submenu();
    EXPECT_EQ(MenuRenderer::keyText(board->itemWithTitle("Fit Board to Window")->keyEquivalent()),
        QStringLiteral("Ctrl+Shift+F"));
    EXPECT_TRUE(
        main->itemWithSubmenuTitled("File")->submenu()->itemWithTitle("Open…")->keyEquivalent().isEmpty());
    // The key goes through the model without a menu bar, and must reach the same host action as a
    // click.
    EXPECT_TRUE(main->performKeyEquivalent({"f", ModifierFlag::cmd | ModifierFlag::shift}));
    EXPECT_EQ(ran, QStringList{"fitBoard"});
}

TEST_F(CommandMenusTest, ContextItemsCarryStateButNoKeys)
{
    auto menu = Menu::make();
    menu->setAutoenablesItems(false);
    CommandMenus::addCategorySubmenu("Board", "Board", *menu, host());
    CommandMenus::addCommand("copy", *menu, host());
    CommandMenus::addCommand("noSuchCommand", *menu, host());
    CommandMenus::submenuItems("App", *menu, host());

    // Four calls leave two items, the Board submenu and "copy": the unknown command and the "App"
    // category add nothing.
    ASSERT_EQ(menu->items().size(), size_t(2));
    const MenuPtr board = menu->items()[0]->submenu();
    QStringList titles;
    for (const auto& item : board->items()) {
        titles << item->title();
        // The same commands do have keys in the menu bar, such as Ctrl+G for Grayscale Images.
        EXPECT_TRUE(item->keyEquivalent().isEmpty()) << item->title().toStdString();
    }
    EXPECT_EQ(titles,
        (QStringList{"Optimize", "Grayscale Images", "Flip Board", "Fit Board to Window", "Lock Board",
            "Add Note", "Grid"}));
    const MenuPtr grid = board->items().back()->submenu();
    EXPECT_TRUE(grid->itemWithTitle("Snap to Grid")->isChecked());
    EXPECT_FALSE(grid->itemWithTitle("Show Grid")->isChecked());
    EXPECT_FALSE(menu->items()[1]->isEnabled());
    EXPECT_EQ(*menu->items()[1]->commandID(), "copy");
}
