/*
 * Checks how the flipped, locked and has-items flags decide which bottom controls are enabled,
 * their alpha and the lock icon. Each table row feeds one call, whose result is compared field by
 * field.
 */
#include "canvas/BottomControlsState.h"

#include <gtest/gtest.h>

using namespace mosaro;

TEST(BottomControlsState, EnabledRules)
{
    struct Case
    {
        const char* name;
        bool flipped, locked, hasItems;
        bool flipEnabled, fitEnabled, optimizeEnabled, lockEnabled;
        // 0.35 whenever the board has no items, even in the row where Lock is still enabled; 1.0
        // otherwise.
        double alpha;
    };
    const Case cases[] = {
        {"empty board", false, false, false, false, false, false, false, 0.35},
        {"board with items", false, false, true, true, true, true, true, 1.0},
        {"locked board with items", false, true, true, true, true, false, true, 1.0},
        // Emptied by undo while locked: Lock must stay pressable to unlock it.
        {"locked empty board", false, true, false, false, false, false, true, 0.35},
        {"flipped board", true, false, true, true, true, true, true, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto s = BottomControlsState::of(c.flipped, c.locked, c.hasItems);
        EXPECT_EQ(s.flipEnabled, c.flipEnabled);
        EXPECT_EQ(s.fitEnabled, c.fitEnabled);
        EXPECT_EQ(s.optimizeEnabled, c.optimizeEnabled);
        EXPECT_EQ(s.lockEnabled, c.lockEnabled);
        EXPECT_EQ(s.alpha, c.alpha);
        // The toggles and the glyph have no columns of their own because they follow the inputs
        // directly.
        EXPECT_EQ(s.flipOn, c.flipped);
        EXPECT_EQ(s.lockOn, c.locked);
        EXPECT_EQ(s.lockGlyph, c.locked ? RoundedToolbarIcon::lock : RoundedToolbarIcon::unlock);
    }
}
