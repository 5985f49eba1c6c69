#pragma once

#include "canvas/RoundedToolbarIcon.h"

namespace mosaro {

// What the bottom board toolbar shows for a board: the on states, glyph and accent of the Flip and
// Lock buttons, which buttons can be pressed and the toolbar's alpha.
struct BottomControlsState
{
    bool flipOn = false;
    bool lockOn = false;
    RoundedToolbarIcon lockGlyph = RoundedToolbarIcon::unlock;
    bool flipEnabled = true;
    bool fitEnabled = true;
    bool optimizeEnabled = true;
    bool lockEnabled = true;
    double alpha = 1.0;

    static constexpr double emptyBoardAlpha = 0.35;

    // The Lock button stays enabled while the board is locked, even with no items: a locked board
    // emptied by undo must still be unlockable from the toolbar.
    static BottomControlsState of(bool boardFlipped, bool boardLocked, bool hasItems);

    friend bool operator==(const BottomControlsState&, const BottomControlsState&) = default;
};

} // namespace mosaro
