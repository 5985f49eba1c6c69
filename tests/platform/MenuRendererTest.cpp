#include "platform/MenuRenderer.h"
#include "platform/MenuTarget.h"
#include "platform/NestedEventLoop.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

using namespace mosaro;

namespace {

class Target : public QObject, public MenuTarget
{
public:
    bool enabled = false;
    bool checked = false;
    bool validateMenuItem(MenuItem& item) override
    {
        item.setChecked(checked);
        return enabled;
    }
};

} // namespace

TEST(MenuRenderer, LinuxKeyNames)
{
    struct Case
    {
        const char16_t* key;
        ModifierFlags mods;
        const char* text;
    };
    const Case cases[] = {
        {u"o", ModifierFlag::cmd, "Ctrl+O"},
        {u"o", ModifierFlag::cmd | ModifierFlag::shift, "Ctrl+Shift+O"},
        {u"i", ModifierFlag::alt | ModifierFlag::ctrl, "Meta+Alt+I"},
        {u"\uF700", ModifierFlag::cmd | ModifierFlag::alt, "Ctrl+Alt+Up"},
        {u"\u0008", {}, "Backspace"},
        {u",", ModifierFlag::cmd, "Ctrl+,"},
        {u"\uF708", ModifierFlag::cmd, "Ctrl+F5"},
        {u"", ModifierFlag::cmd, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MenuRenderer::keyText({QString::fromUtf16(c.key), c.mods}), QString(c.text))
            << QString::fromUtf16(c.key).toStdString();
}

TEST(MenuRenderer, BarShowsItemsAndValidatesBeforeShowing)
{
    Target target;
    auto file = Menu::make("File");
    auto open = MenuItem::make("Open…");
    open->setCommandID("open");
    open->setKeyEquivalent({"o", ModifierFlag::cmd});
    open->setTarget(&target);
    int ran = 0;
    open->setAction([&](MenuItem&) { ++ran; });
    file->addItem(open);
    file->addSeparator();
    auto fileItem = MenuItem::make("File");
    fileItem->setSubmenu(file);
    auto appItem = MenuItem::make();
    appItem->setSubmenu(Menu::make());
    auto main = Menu::make();
    main->addItem(appItem);
    main->addItem(fileItem);

    QMenuBar bar;
    MenuRenderer::updateMenuBar(&bar, main);
    ASSERT_EQ(bar.actions().size(), 2);
    EXPECT_FALSE(bar.actions()[0]->text().isEmpty());
    QMenu* qfile = bar.actions()[1]->menu();
    ASSERT_TRUE(qfile);
    EXPECT_EQ(qfile->title(), "File");
    ASSERT_EQ(qfile->actions().size(), 2);
    QAction* qopen = qfile->actions()[0];
    EXPECT_EQ(qopen->text(), QString("Open…\tCtrl+O"));
    EXPECT_EQ(qopen->data().toString(), "open");
    // Display only: Qt's shortcut map never sees the key.
    EXPECT_TRUE(qopen->shortcut().isEmpty());
    EXPECT_TRUE(qfile->actions()[1]->isSeparator());

    target.enabled = false;
    target.checked = true;
    emit qfile->aboutToShow();
    EXPECT_FALSE(qopen->isEnabled());
    EXPECT_TRUE(qopen->isChecked());
    target.enabled = true;
    emit qfile->aboutToShow();
    EXPECT_TRUE(qopen->isEnabled());

    qopen->trigger();
    EXPECT_EQ(ran, 1);

    // A top-level flag set by its owner shows at once and validation leaves it alone.
    fileItem->setEnabled(false);
    EXPECT_FALSE(bar.actions()[1]->isEnabled());
    main->update();
    EXPECT_FALSE(fileItem->isEnabled());
}

TEST(MenuRenderer, ContextMenuWithoutAutoenablingKeepsBuiltStates)
{
    Target target;
    target.enabled = true;
    auto menu = Menu::make();
    menu->setAutoenablesItems(false);
    auto item = MenuItem::make("Add Note Here");
    item->setTarget(&target);
    item->setAction([](MenuItem&) {});
    item->setEnabled(false);
    menu->addItem(item);
    std::unique_ptr<QMenu> qmenu(MenuRenderer::makeMenu(menu, nullptr));
    emit qmenu->aboutToShow();
    EXPECT_FALSE(qmenu->actions()[0]->isEnabled());
}

namespace {

// The main menu as a board window builds it each time it becomes key: File with Open…, a
// separator and a Grid submenu, all running through the given action and target.
MenuPtr mainMenu(const KeyEquivalent& openKey, MenuItem::Action action, Target* target)
{
    auto open = MenuItem::make("Open…");
    open->setCommandID("open");
    open->setKeyEquivalent(openKey);
    open->setTarget(target);
    open->setAction(action);
    auto showGrid = MenuItem::make("Show Grid");
    showGrid->setCommandID("toggleGrid");
    showGrid->setTarget(target);
    showGrid->setAction(action);
    auto grid = Menu::make("Grid");
    grid->addItem(showGrid);
    auto gridItem = MenuItem::make("Grid");
    gridItem->setSubmenu(grid);
    auto file = Menu::make("File");
    file->addItem(open);
    file->addSeparator();
    file->addItem(gridItem);
    auto fileItem = MenuItem::make("File");
    fileItem->setSubmenu(file);
    auto main = Menu::make();
    main->addItem(fileItem);
    return main;
}

} // namespace

// A bar is updated in place: Qt may be handling a choice in one of its menus (an item whose
// command opened an alert) while the menu is rebuilt, so nothing Qt shows may be freed then.
TEST(MenuRenderer, UpdatingTheBarKeepsItsQtObjectsAndShowsTheNewItems)
{
    Target oldTarget;
    Target newTarget;
    QStringList ran;
    const MenuPtr before = mainMenu(
        {"o", ModifierFlag::cmd}, [&](MenuItem& i) { ran << "old " + *i.commandID(); }, &oldTarget);
    QMenuBar bar;
    MenuRenderer::updateMenuBar(&bar, before);
    ASSERT_EQ(bar.actions().size(), 1);
    QPointer<QMenu> file = bar.actions()[0]->menu();
    ASSERT_TRUE(file && file->actions().size() == 3);
    QPointer<QAction> open = file->actions()[0];
    QPointer<QMenu> grid = file->actions()[2]->menu();
    ASSERT_TRUE(grid);

    // The shortcut of Open… was rebound, and the new menu targets another window's controller.
    const MenuPtr after = mainMenu(
        {"o", ModifierFlag::cmd | ModifierFlag::shift}, [&](MenuItem& i) { ran << "new " + *i.commandID(); },
        &newTarget);
    MenuRenderer::updateMenuBar(&bar, after);
    ASSERT_EQ(bar.actions().size(), 1);
    EXPECT_EQ(bar.actions()[0]->menu(), file);
    ASSERT_EQ(file->actions().size(), 3);
    EXPECT_EQ(file->actions()[0], open);
    EXPECT_EQ(file->actions()[2]->menu(), grid);
    EXPECT_EQ(open->text(), QString("Open…\tCtrl+Shift+O"));
    open->trigger();
    grid->actions()[0]->trigger();
    EXPECT_EQ(ran, (QStringList{"new open", "new toggleGrid"}));

    // Only the new items drive the actions, and showing a menu validates the new one.
    before->items()[0]->submenu()->items()[0]->setEnabled(false);
    EXPECT_TRUE(open->isEnabled());
    oldTarget.enabled = true;
    newTarget.enabled = false;
    emit file->aboutToShow();
    EXPECT_FALSE(open->isEnabled());

    // Entries the new menu lacks leave the menu at once and are deleted only once no nested loop
    // runs any more.
    auto shorter = Menu::make("File");
    shorter->addItem(after->items()[0]->submenu()->items()[0]);
    auto shorterItem = MenuItem::make("File");
    shorterItem->setSubmenu(shorter);
    auto main = Menu::make();
    main->addItem(shorterItem);
    {
        const NestedEventLoop::Scope nested;
        MenuRenderer::updateMenuBar(&bar, main);
        EXPECT_EQ(file->actions().size(), 1);
        EXPECT_EQ(file->actions()[0], open);
        QCoreApplication::processEvents();
        EXPECT_TRUE(grid) << "deleted inside a nested loop";
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(grid);
}
