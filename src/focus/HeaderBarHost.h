#pragma once

namespace mosaro {

// What the window's header asks of the one that shows it (the board controller of a window): the
// Board/Focus switch chose a mode. The header's pin runs its command through a CommandSink.
class HeaderBarHost
{
public:
    virtual ~HeaderBarHost() = default;

    // 2 for Focus, 1 for Board.
    virtual void setMode(int raw) = 0;
};

} // namespace mosaro
