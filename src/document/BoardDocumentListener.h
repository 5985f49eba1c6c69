#pragma once

#include "board/BoardItem.h"

#include <vector>

namespace mosaro {

struct FocusNavigation;

// What a board document tells the one that shows it (the board controller of a window). Each
// change is told once, after the document holds its new state.
class BoardDocumentListener
{
public:
    virtual ~BoardDocumentListener() = default;

    // An edit changed the board: the views redraw and whatever shows the board's state follows.
    virtual void documentDidChange() = 0;
    // The file or the unsaved mark changed without an edit (a save, an open, a discard).
    virtual void documentFileStateDidChange() = 0;
    // Undo or redo put a recorded board back into the scene; `focus` is where the Focus view stood
    // then, for it to take up again.
    virtual void documentDidRestore(const FocusNavigation& focus) = 0;
    // Undo or redo put a grid order back; the board itself is as it was.
    virtual void documentDidRestoreGridOrder(const std::vector<ItemID>& order) = 0;
};

} // namespace mosaro
