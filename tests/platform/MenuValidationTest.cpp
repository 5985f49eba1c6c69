#include "platform/Menu.h"
#include "platform/MenuItem.h"
#include "platform/MenuTarget.h"

#include <QObject>
#include <gtest/gtest.h>

using namespace mosaro;

namespace {

// Records the order of what a validation pass asks of it.
class RecordingTarget : public QObject, public MenuTarget
{
public:
    std::vector<std::string> calls;
    bool validateMenuItem(MenuItem&) override
    {
        calls.push_back(inPass ? "item in pass" : "item alone");
        return true;
    }
    void menuValidationWillBegin() override
    {
        inPass = true;
        calls.push_back("begin");
    }
    void menuValidationDidEnd() override
    {
        inPass = false;
        calls.push_back("end");
    }
    bool inPass = false;
};

MenuItemPtr commandItem(const char* id, QObject* target)
{
    auto item = MenuItem::make(QString::fromLatin1(id));
    item->setCommandID(QString::fromLatin1(id));
    item->setTarget(target);
    item->setAction([](MenuItem&) {});
    return item;
}

} // namespace

// A target answers a whole menu from one gathering of its state: each target is told once before
// the first item and once after the last, and items validated on their own are not bracketed.
TEST(MenuValidation, OnePassIsBracketedOncePerTarget)
{
    RecordingTarget first;
    RecordingTarget second;
    auto menu = Menu::make("Edit");
    menu->addItem(commandItem("undo", &first));
    menu->addItem(commandItem("redo", &second));
    menu->addSeparator();
    menu->addItem(commandItem("copy", &first));

    menu->update();
    EXPECT_EQ(first.calls, (std::vector<std::string>{"begin", "item in pass", "item in pass", "end"}));
    EXPECT_EQ(second.calls, (std::vector<std::string>{"begin", "item in pass", "end"}));

    first.calls.clear();
    Menu::validate(*menu->items().front());
    EXPECT_EQ(first.calls, (std::vector<std::string>{"item alone"}));
}
