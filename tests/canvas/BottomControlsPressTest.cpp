#include "canvas/BottomControls.h"
#include "canvas/BottomControlsHost.h"
#include "canvas/HoverButton.h"
#include "platform/CommandSink.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace mosaro;

namespace {

// Writes down the board operations and the commands the toolbar runs, in one list.
class RecordingOwner : public BottomControlsHost, public CommandSink
{
public:
    std::vector<std::string> calls;

    void toggleBoardFlip() override { calls.push_back("toggleBoardFlip"); }
    void toggleBoardLock() override { calls.push_back("toggleBoardLock"); }
    void execute(const QString& id) override { calls.push_back("execute " + id.toStdString()); }
    bool isEnabled(const QString&) const override { return true; }
    bool state(const QString&) const override { return false; }
};

} // namespace

// Flip and Lock run the board operations themselves; Fit and Optimize run their commands, so the
// command's own steps (a locked board's refusal among them) apply to them as to the menu items.
TEST(BottomControlsPress, EachButtonRunsItsOperationOnce)
{
    SettingsStore::shared().usePrivateStore();
    struct Case
    {
        HoverButton* (BottomControls::*button)() const;
        const char* expected;
    };
    const Case cases[] = {
        {&BottomControls::flipButton, "toggleBoardFlip"},
        {&BottomControls::fitButton, "execute fitBoard"},
        {&BottomControls::optimizeButton, "execute optimize"},
        {&BottomControls::lockButton, "toggleBoardLock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        RecordingOwner owner;
        BottomControls bar;
        bar.setHost(&owner, &owner);
        (bar.*c.button)()->performClick();
        EXPECT_EQ(owner.calls, std::vector<std::string>{c.expected});

        // Once the owner has gone (it clears itself), a press reaches nobody.
        bar.setHost(nullptr, nullptr);
        (bar.*c.button)()->performClick();
        EXPECT_EQ(owner.calls.size(), size_t(1));
    }
}
