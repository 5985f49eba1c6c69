#include "canvas/BoardView.h"

#include "board/Scene.h"
#include "platform/KeyCodes.h"
#include "platform/KeyEvent.h"
#include "platform/ModifierState.h"
#include "shell/BoardController.h"
#include "shell/GestureStore.h"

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
    if (frameResizeActiveForTesting()) {
        if (event.keyCode == KeyCodes::escape) {
            cancelFrameResize();
        } else if (isReturn(event)) {
            if (frameResizePending())
                confirmFrameResize();
            else
                cancelFrameResize();
        }
        return;
    }
    if (isReturn(event) && !event.modifierFlags.testFlag(ModifierFlag::cmd) && scene) {
        const auto selected = scene->sortedSelection();
        if (selected.size() == 1 && selected.front()->kind() == ItemKind::note) {
            beginNoteEditing(selected.front()->id(), false, false);
            return;
        }
    }
    if (trackGestureKey(event, true))
        return;
    if (controller && controller->handleKey(event, this))
        return;
    View::keyDown(event);
}

void BoardView::keyUp(const KeyEvent& event)
{
    if (isArrow(event) && controller)
        controller->endNudge();
    if (trackGestureKey(event, false))
        return;
    View::keyUp(event);
}

bool BoardView::trackGestureKey(const KeyEvent& event, bool pressed)
{
    const auto binding = GestureStore::binding(event);
    if (!binding)
        return false;
    bool bound = false;
    for (const GestureSpec& spec : GestureStore::all())
        if (GestureStore::effectiveBinding(spec.id) == binding)
            bound = true;
    if (!bound)
        return false;
    if (pressed)
        m_heldGestureBindings.insert(*binding);
    else
        m_heldGestureBindings.remove(*binding);
    invalidateCursorRects();
    return true;
}

void BoardView::clearHeldGestures()
{
    if (m_heldGestureBindings.isEmpty())
        return;
    m_heldGestureBindings.clear();
    invalidateCursorRects();
}

bool BoardView::gestureHeld(const QString& gestureID, ModifierFlags flags) const
{
    const auto binding = GestureStore::effectiveBinding(gestureID);
    if (!binding)
        return false;
    if (const auto flag = GestureStore::modifierFlag(*binding))
        return flags.testFlag(*flag);
    return m_heldGestureBindings.contains(*binding);
}

bool BoardView::gestureHeld(const QString& gestureID) const
{
    return gestureHeld(gestureID, ModifierState::current());
}

void BoardView::flagsChanged(const KeyEvent& event)
{
    invalidateCursorRects();
    View::flagsChanged(event);
}

} // namespace mosaro
