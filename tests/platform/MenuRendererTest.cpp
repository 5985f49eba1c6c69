#include "platform/MenuRenderer.h"
#include "platform/MenuTarget.h"

#include <QAction>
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
    MenuRenderer::fillMenuBar(&bar, main);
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
