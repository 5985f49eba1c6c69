#pragma once

namespace mosaro {

// The two board operations the bottom toolbar's Flip and Lock buttons run directly on the one
// that hosts the toolbar (its Fit and Optimize buttons run commands through a CommandSink).
class BottomControlsHost
{
public:
    virtual ~BottomControlsHost() = default;
    virtual void toggleBoardFlip() = 0;
    virtual void toggleBoardLock() = 0;
};

} // namespace mosaro
