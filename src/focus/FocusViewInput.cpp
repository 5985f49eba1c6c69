/*
 * Handles input for the Focus view: keys, wheel, pinch, middle-button panning, the context menu
 * and drops. Most handlers branch on isGridVisible(), so the same key steps through tiles in the
 * grid and through images outside it, while zooming and panning apply only to a shown image.
 * Ordinary keys bound to gestures are remembered in m_heldGestureBindings from press to release,
 * and together with the modifiers they decide the cursor. Pan changes are made live during a drag
 * and reported once on release.
 */
#include "focus/FocusView.h"

#include "board/Scene.h"
#include "canvas/CanvasCursors.h"
#include "focus/FocusViewHost.h"
#include "focus/ImageGridView.h"
#include "platform/CommandSink.h"
#include "platform/KeyCodes.h"
#include "platform/Menu.h"
#include "platform/MenuRenderer.h"
#include "platform/ModifierState.h"
#include "platform/Pasteboard.h"
#include "stores/GestureStore.h"
#include "stores/ShortcutStore.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <cmath>

namespace mosaro {

// MARK: held gesture keys and the cursor

bool FocusView::gestureHeld(const QString& gestureID, ModifierFlags modifiers) const
{
    const std::optional<QString> binding = GestureStore::effectiveBinding(gestureID);
    if (!binding)
        return false;
    if (const std::optional<ModifierFlag> flag = GestureStore::modifierFlag(*binding))
        return modifiers.testFlag(*flag);
    return m_heldGestureBindings.contains(*binding);
}

bool FocusView::gestureHeldForTesting(const QString& gestureID) const
{
    return gestureHeld(gestureID, ModifierState::current());
}

// Records the press or release of a key that some gesture is bound to. True means the key was used
// up, and the callers then stop handling it.
bool FocusView::trackGestureKey(const KeyEvent& event, bool pressed)
{
    const std::optional<QString> binding
        = pressed ? GestureStore::binding(event) : GestureStore::releasedBinding(event);
    if (!binding)
        return false;
    bool matches = false;
    for (const GestureSpec& spec : GestureStore::all())
        if (GestureStore::effectiveBinding(spec.id) == binding) {
            matches = true;
            break;
        }
    if (!matches)
        return false;
    if (pressed)
        m_heldGestureBindings.insert(*binding);
    else
        m_heldGestureBindings.remove(*binding);
    return true;
}

void FocusView::clearHeldGestures()
{
    m_heldGestureBindings.clear();
}

void FocusView::focusOutEvent(QFocusEvent* event)
{
    // A key released while another view has the keyboard never arrives here.
    m_heldGestureBindings.clear();
    View::focusOutEvent(event);
}

// Zoom is tested before rotate, so it wins when both are held. Over the grid or outside the view
// the plain arrow applies whatever is held.
QString FocusView::gestureCursorKind(QPointF point, ModifierFlags modifiers) const
{
    if (isGridVisible() || !bounds().contains(point))
        return QStringLiteral("arrow");
    if (gestureHeld(QStringLiteral("gestureZoom"), modifiers))
        return QStringLiteral("zoom");
    if (gestureHeld(QStringLiteral("gestureRotate"), modifiers))
        return QStringLiteral("rotate");
    return QStringLiteral("openHand");
}

QString FocusView::gestureCursorKindForTesting(QPointF point, std::optional<ModifierFlags> modifiers) const
{
    return gestureCursorKind(point, modifiers.value_or(ModifierState::current()));
}

void FocusView::applyGestureCursor(QPointF point, ModifierFlags modifiers)
{
    const QString kind = gestureCursorKind(point, modifiers);
    if (kind == QLatin1String("zoom"))
        setCursor(CanvasCursors::zoomCursor());
    else if (kind == QLatin1String("rotate"))
        setCursor(CanvasCursors::rotateCursor());
    else if (kind == QLatin1String("openHand"))
        setCursor(Qt::OpenHandCursor);
    else
        setCursor(Qt::ArrowCursor);
}

void FocusView::mouseMoved(const PointerEvent& event)
{
    // Kept because keyDown() and keyUp() update the cursor without a position of their own.
    m_lastEventPoint = event.location;
    applyGestureCursor(event.location, event.modifierFlags);
}

// MARK: keys

void FocusView::keyDown(const KeyEvent& event)
{
    // Gesture keys come before everything else, so a key bound to a gesture reaches neither the
    // host's shortcuts nor the grid.
    if (trackGestureKey(event, true)) {
        applyGestureCursor(m_lastEventPoint, event.modifierFlags);
        return;
    }

    const std::optional<QString> combo = ShortcutStore::combo(event);
    const std::optional<QString> flipCombo = ShortcutStore::effectiveCombo(QStringLiteral("flipH"));
    const std::optional<QString> bound = combo ? ShortcutStore::command(*combo) : std::nullopt;
    if (m_host && m_host->handleShortcut(event))
        return;
    // F belongs to flipping in Focus: it flips by itself only while Flip Image has no key at all.
    if (combo == QStringLiteral("f")) {
        // Holding the key down does not flip repeatedly, and an F bound to some other command is
        // left alone. In every case F goes no further than this block.
        if (!bound && !flipCombo && !event.isRepeat && m_commands)
            m_commands->execute(QStringLiteral("flipH"));
        return;
    }

    // Each case in this switch returns, so the image keys further down are reached only while the
    // grid is closed.
    if (isGridVisible()) {
        const bool shift = event.modifierFlags.testFlag(ModifierFlag::shift);
        switch (event.keyCode) {
        case KeyCodes::upArrow:
            moveGridVertically(-1, shift);
            return;
        case KeyCodes::downArrow:
            moveGridVertically(1, shift);
            return;
        case KeyCodes::leftArrow:
            stepGridHorizontally(-1, shift);
            return;
        case KeyCodes::rightArrow:
            stepGridHorizontally(1, shift);
            return;
        case KeyCodes::escape:
            // Escape works in two steps: with multi-select on or several tiles selected, it first
            // falls back to the current image, and only the next press leaves the grid.
            if (navigation->gridMultiSelect || navigation->gridSelection.size() > 1) {
                navigation->gridMultiSelect = false;
                navigation->gridSelection
                    = navigation->currentID ? ItemIDSet{*navigation->currentID} : ItemIDSet{};
                navigation->gridSelectionAnchor = navigation->currentID;
                publishGridSelection();
                return;
            }
            openGridTarget();
            return;
        case KeyCodes::returnKey:
        case KeyCodes::keypadEnter:
            openGridTarget();
            return;
        default:
            View::keyDown(event);
            return;
        }
    }
    switch (event.keyCode) {
    case KeyCodes::upArrow:
        selectFirstOrLast(false);
        return;
    case KeyCodes::downArrow:
        selectFirstOrLast(true);
        return;
    case KeyCodes::leftArrow:
        previousPressed();
        return;
    case KeyCodes::rightArrow:
        nextPressed();
        return;
    case KeyCodes::escape:
        // If the host has no use for Escape, the key goes on to the base class like an unhandled
        // one.
        if (m_host && m_host->handleEscapeKey())
            return;
        break;
    default:
        break;
    }
    View::keyDown(event);
}

// Leaves the grid for the current image, or for a selected one when nothing is current. The target
// is copied first because closeGridDisplay() empties the selection. Without a target the grid
// still closes.
void FocusView::openGridTarget()
{
    std::optional<ItemID> target = navigation->currentID;
    if (!target && !navigation->gridSelection.isEmpty())
        target = *navigation->gridSelection.begin();
    closeGridDisplay();
    if (target)
        select(*target, false, true, true);
}

void FocusView::keyUp(const KeyEvent& event)
{
    if (trackGestureKey(event, false)) {
        applyGestureCursor(m_lastEventPoint, event.modifierFlags);
        return;
    }
    View::keyUp(event);
}

void FocusView::flagsChanged(const KeyEvent& event)
{
    // The pointer position is asked from the system here instead of using m_lastEventPoint.
    // Without a window there is nothing to convert against, so the origin stands in.
    const QPointF pointer
        = window() ? pointFromWidget(QPointF(mapFromGlobal(QCursor::pos()))) : QPointF(0, 0);
    applyGestureCursor(pointer, event.modifierFlags);
    View::flagsChanged(event);
}

// MARK: wheel, pinch and the middle button

void FocusView::scrollWheel(const ScrollEvent& event)
{
    if (isGridVisible())
        return;
    const double d = event.deltaY;
    if (std::abs(d) <= 0.001)
        return;
    const BoardItemPtr item = currentItem();
    if (!item)
        return;
    const double rate = event.hasPreciseDeltas ? wheelRatePrecise : wheelRateLines;
    // The exponential makes equal scrolling in opposite directions cancel out: the factors for a
    // delta of 10 and of -10 multiply to 1. Precise and line-based devices have separate rates
    // because their deltas differ in scale.
    zoomTo(item->focusZoom() * std::exp(d * rate), event.location);
}

void FocusView::magnify(const MagnifyEvent& event)
{
    const BoardItemPtr item = currentItem();
    if (isGridVisible() || !item)
        return;
    // The magnification is a relative change: 0.1 at a zoom of 2 asks for 2.2.
    zoomTo(item->focusZoom() * (1 + event.magnification), event.location);
}

void FocusView::otherMouseDown(const PointerEvent& event)
{
    const BoardItemPtr item = currentItem();
    if (event.button != MouseButton::middle || isGridVisible() || !item)
        return;
    setFocus(Qt::MouseFocusReason);
    m_lastEventPoint = event.location;
    // Stores both the press point and the pan at that moment, from which each drag event computes
    // its result.
    m_gesture = PanGesture{event.location, item->focusPan()};
    setCursor(Qt::ClosedHandCursor);
}

void FocusView::otherMouseDragged(const PointerEvent& event)
{
    const BoardItemPtr item = currentItem();
    // A drag counts only if otherMouseDown() started a pan; any other gesture in progress is left
    // untouched.
    const auto* pan = std::get_if<PanGesture>(&m_gesture);
    if (event.button != MouseButton::middle || isGridVisible() || !item || !pan)
        return;
    m_lastEventPoint = event.location;
    // Measured from the start instead of added up, so clamping in one event does not distort the
    // next. A start pan of (10, 0), pressed at (100, 100) and dragged to (130, 90), gives (40,
    // -10) before clamping.
    item->setFocusPan(pan->startPan + (event.location - pan->start));
    clampPan();
    m_liveEditActive = true;
    setNeedsDisplay();
    updateToolbarState();
}

void FocusView::otherMouseUp(const PointerEvent& event)
{
    if (event.button != MouseButton::middle)
        return;
    // Reports once per drag; a middle click without movement never set the flag and so reports
    // nothing.
    if (m_liveEditActive) {
        m_liveEditActive = false;
        reportViewState();
    }
    m_gesture = NoGesture{};
    setCursor(Qt::OpenHandCursor);
}

// MARK: the context menu

MenuPtr FocusView::contextMenu()
{
    MenuPtr menu = Menu::make();
    // Keeps the enabled state set by hand on Show in Board from being recomputed by the menu.
    menu->setAutoenablesItems(false);
    if (m_host)
        m_host->addCategorySubmenu(QStringLiteral("File"), QStringLiteral("File"), *menu);
    menu->addSeparator();
    for (const char* id : {"copy", "paste", "delete"})
        if (m_host)
            m_host->addCommand(QString::fromLatin1(id), *menu);
    menu->addSeparator();
    for (const char* id : {"undo", "redo"})
        if (m_host)
            m_host->addCommand(QString::fromLatin1(id), *menu);
    menu->addSeparator();
    MenuItemPtr show = MenuItem::make(QStringLiteral("Show in Board"));
    // The action holds a QPointer, which turns null when the view is destroyed, so an entry chosen
    // after that does nothing.
    QPointer<FocusView> self(this);
    show->setTarget(this);
    show->setAction([self](MenuItem&) {
        if (self)
            self->menuShowInBoard();
    });
    show->setEnabled(scene && !scene->items.empty());
    menu->addItem(show);
    return menu;
}

void FocusView::rightMouseDown(const PointerEvent& event)
{
    // The view is flipped, so its points are its widget's points.
    MenuRenderer::popUpContextMenu(gridContextMenu(event.location), this, event.location);
}

void FocusView::menuShowInBoard()
{
    // The entry is enabled as soon as the scene has any item, so the current one has to be checked
    // again here.
    const BoardItemPtr item = currentItem();
    if (item && m_host)
        m_host->showInBoard(item);
}

// MARK: releasing pictures

void FocusView::releaseDisplayImages()
{
    // Detail work is cancelled before the images are dropped, so that it does not go on for
    // pictures being released.
    m_focusDetail.cancel();
    if (const BoardItemPtr item = currentItem())
        item->releaseDisplayImages();
    m_gridView->clearPreviewCache();
}

// MARK: drops

bool FocusView::performDragOperation(const Pasteboard& pasteboard)
{
    // Where the drop landed is not passed on; the host is given the origin. Without a host the
    // drop counts as refused.
    return m_host && m_host->acceptDrop(pasteboard, QPointF(0, 0));
}

void FocusView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!Pasteboard::acceptsDragTypes(event->mimeData()))
        return;
    // Copy is set explicitly, followed by accept() instead of acceptProposedAction(), which would
    // bring back the source's own proposal, possibly a move.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void FocusView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!Pasteboard::acceptsDragTypes(event->mimeData()))
        return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void FocusView::dropEvent(QDropEvent* event)
{
    const auto pasteboard = Pasteboard::forMimeData(event->mimeData());
    // Accepted only when the host really added something, so the drag source is not told that a
    // refused drop succeeded.
    if (pasteboard && performDragOperation(*pasteboard)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

} // namespace mosaro
