/*
 * Gives the interaction groups short access to the controller's scene, board and window by
 * dereferencing its pointers, which must therefore exist.
 */
#include "interaction_checks/InteractionContext.h"

#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "selfcheck/UITestFiles.h"
#include "shell/BoardController.h"
#include "shell/MosaroWindow.h"
#include "shell/ShortcutEditorController.h"

namespace mosaro {

SequenceState::SequenceState() = default;
SequenceState::~SequenceState() = default;

Scene& InteractionContext::scene() const
{
    return *controller.scene();
}

BoardView& InteractionContext::board() const
{
    return *controller.board();
}

MosaroWindow& InteractionContext::window() const
{
    return *controller.window();
}

void InteractionContext::settleDecodes()
{
    UITestFiles::settleDecodes(controller);
}

// Looks the image up by its stored id on each call, so no item pointer is kept across edits;
// without an id the result is null.
BoardItemPtr InteractionContext::firstImage() const
{
    if (!state.firstImageID)
        return nullptr;
    return scene().item(*state.firstImageID);
}

} // namespace mosaro
