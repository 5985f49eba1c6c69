/*
 * Derives the bottom toolbar's look from three board facts alone, so equal inputs give equal
 * states.
 */
#include "canvas/BottomControlsState.h"

namespace mosaro {

BottomControlsState BottomControlsState::of(bool boardFlipped, bool boardLocked, bool hasItems)
{
    BottomControlsState s;
    s.flipOn = boardFlipped;
    s.lockOn = boardLocked;
    s.lockGlyph = boardLocked ? RoundedToolbarIcon::lock : RoundedToolbarIcon::unlock;
    s.flipEnabled = hasItems;
    s.fitEnabled = hasItems;
    // With items on a locked board, Optimize is off while Flip and Fit stay on.
    s.optimizeEnabled = hasItems && !boardLocked;
    s.lockEnabled = hasItems || boardLocked;
    s.alpha = hasItems ? 1.0 : emptyBoardAlpha;
    return s;
}

} // namespace mosaro
