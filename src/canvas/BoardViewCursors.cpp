/*
 * Keeps the set of held gesture keys and derives the canvas's resting cursor from it and the
 * current modifiers. Key events pass through trackGestureKey, which updates the set and then the
 * cursor; gestureHeld answers from the set for plain keys and from the flags for modifiers. Losing
 * focus empties the set.
 */
#include "canvas/BoardView.h"

#include "canvas/CanvasCursors.h"
#include "platform/ModifierState.h"
#include "stores/GestureStore.h"

#include <QFocusEvent>

namespace mosaro {

const QCursor& BoardView::rotateCursor()
{
    return CanvasCursors::rotateCursor();
}

const QCursor& BoardView::zoomCursor()
{
    return CanvasCursors::zoomCursor();
}

QCursor BoardView::cursorForHandle(int handle)
{
    return CanvasCursors::cursorForHandle(handle);
}

bool BoardView::trackGestureKey(const KeyEvent& event, bool pressed)
{
    const auto binding = pressed ? GestureStore::binding(event) : GestureStore::releasedBinding(event);
    if (!binding)
        return false;
    // The binding has a value here, so a gesture with no binding cannot match it.
    bool bound = false;
    for (const GestureSpec& spec : GestureStore::all())
        bound = bound || GestureStore::effectiveBinding(spec.id) == binding;
    if (!bound)
        return false;
    if (pressed)
        m_heldGestureBindings.insert(*binding);
    else
        m_heldGestureBindings.remove(*binding);
    invalidateCursorRects();
    return true;
}

bool BoardView::gestureHeld(const QString& gestureID, ModifierFlags flags) const
{
    const auto binding = GestureStore::effectiveBinding(gestureID);
    if (!binding)
        return false;
    // Modifier bindings are read from the flags passed in, so clearing the held set does not
    // affect them.
    if (const auto flag = GestureStore::modifierFlag(*binding))
        return flags.testFlag(*flag);
    return m_heldGestureBindings.contains(*binding);
}

bool BoardView::gestureHeldForTesting(const QString& gestureID) const
{
    return gestureHeld(gestureID, ModifierState::current());
}

void BoardView::clearHeldGestures()
{
    if (m_heldGestureBindings.isEmpty())
        return;
    m_heldGestureBindings.clear();
    invalidateCursorRects();
}

// The first match wins: on a locked board a held pan or zoom binding still decides the cursor, but
// the rotate test is not reached and the open hand shows instead.
QCursor BoardView::baseCursor() const
{
    const ModifierFlags flags = ModifierState::current();
    if (gestureHeld(QStringLiteral("gesturePan"), flags))
        return Qt::OpenHandCursor;
    if (gestureHeld(QStringLiteral("gestureZoom"), flags))
        return zoomCursor();
    if (m_boardLocked)
        return Qt::OpenHandCursor;
    if (gestureHeld(QStringLiteral("gestureRotate"), flags))
        return rotateCursor();
    return Qt::ArrowCursor;
}

void BoardView::invalidateCursorRects()
{
    // One cursor covers the whole canvas; the pointer handlers set finer ones as it moves.
    setCursor(baseCursor());
}

void BoardView::flagsChanged(const KeyEvent& event)
{
    // No key is stored here; baseCursor reads the modifiers afresh.
    invalidateCursorRects();
    View::flagsChanged(event);
}

void BoardView::focusOutEvent(QFocusEvent* event)
{
    // A key released while another widget has the focus never reaches us: forget them all.
    clearHeldGestures();
    View::focusOutEvent(event);
}

} // namespace mosaro
