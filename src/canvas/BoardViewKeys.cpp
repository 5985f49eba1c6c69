#include "canvas/BoardView.h"

#include "board/Scene.h"
#include "platform/KeyCodes.h"
#include "platform/KeyEvent.h"

namespace mosaro {

namespace {

bool isReturn(const KeyEvent& event)
{
    return event.keyCode == KeyCodes::returnKey || event.keyCode == KeyCodes::keypadEnter;
}

bool isArrow(const KeyEvent& event)
{
    return event.keyCode >= KeyCodes::leftArrow && event.keyCode <= KeyCodes::upArrow;
}

} // namespace

void BoardView::keyDown(const KeyEvent& event)
{
    // Frame-resize mode takes every key, so no shortcut runs until the mode ends.
    if (frameResizeActive()) {
        if (event.keyCode == KeyCodes::escape) {
            cancelFrameResize();
        } else if (isReturn(event)) {
            // Applies what a running drag has changed so far; with no change it cancels.
            confirmFrameResize();
        }
        return;
    }
    if (isReturn(event) && !event.modifierFlags.testFlag(ModifierFlag::cmd) && scene) {
        const auto selected = scene->sortedSelection();
        if (selected.size() == 1 && selected.front()->kind() == ItemKind::note) {
            endPointerInteraction();
            beginNoteEditing(selected.front()->id(), false, false);
            return;
        }
    }
    if (trackGestureKey(event, true))
        return;
    if (m_host && m_host->handleKey(event))
        return;
    View::keyDown(event);
}

void BoardView::keyUp(const KeyEvent& event)
{
    if (isArrow(event) && m_host)
        m_host->endNudge();
    if (trackGestureKey(event, false))
        return;
    View::keyUp(event);
}

} // namespace mosaro
