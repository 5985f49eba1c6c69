/*
 * Turns presses, drags, releases, wheel and pinch on the canvas into camera moves, selections and
 * edits of items. A press picks one state for m_interaction, mouseDragged acts on whichever state
 * is held, and finishPointerInteraction settles it and goes back to None. Most states keep values
 * from the press, so a drag step is computed from the start and not from the step before. A drag
 * that edits items opens the host's edit at the press and closes it at the release, with
 * m_didChange telling whether anything was altered; frame resizing keeps its edit open for longer.
 */
#include "canvas/BoardView.h"

#include "board/FiniteValues.h"
#include "board/PicturePlacement.h"
#include "board/Scene.h"
#include "canvas/EdgeSnapping.h"
#include "platform/ModifierState.h"
#include "platform/Window.h"
#include "stores/AppSettings.h"

#include <QLineF>
#include <algorithm>
#include <cmath>

namespace mosaro {

namespace {

// Names passed to gestureHeld, listed in the order in which mouseDown tests them.
const QString gesturePan = QStringLiteral("gesturePan");
const QString gestureZoom = QStringLiteral("gestureZoom");
const QString gestureRotate = QStringLiteral("gestureRotate");
const QString gesturePanContent = QStringLiteral("gesturePanContent");

double distance(QPointF a, QPointF b)
{
    return QLineF(a, b).length();
}

// Shift, Command or Control extend the selection; Option does not.
bool isModifierPress(ModifierFlags flags)
{
    return flags.testFlag(ModifierFlag::shift) || flags.testFlag(ModifierFlag::cmd)
        || flags.testFlag(ModifierFlag::ctrl);
}

// A snapshot of the item IDs from the scene's list, which pressOnItem compares before and after a
// raise.
std::vector<ItemID> stackingOrder(const Scene& scene)
{
    std::vector<ItemID> ids;
    ids.reserve(scene.items.size());
    for (const BoardItemPtr& item : scene.items)
        ids.push_back(item->id());
    return ids;
}

} // namespace

// ---- Shared pieces of the press, drag and release ----

void BoardView::openUndoGroup()
{
    // Opened at the press, before anything moves, so the edit begins from the untouched state.
    if (m_host)
        m_host->beginEdit();
    // The release reports a change only if the press that began it came through here.
    m_didPushUndo = true;
}

// The counterpart of openUndoGroup, with false for a press that altered nothing.
// finishPointerInteraction calls it once for each kind of interaction that opened a group.
void BoardView::closeUndoGroup(bool changed)
{
    if (m_host)
        m_host->endEdit(changed);
}

// Does not tell the host; callers follow it with notifySelectionChanged.
void BoardView::setSelection(const ItemIDSet& ids)
{
    scene->selection = ids;
}

void BoardView::notifySelectionChanged()
{
    if (m_host)
        m_host->selectionDidChange();
    update();
}

// For an edited note that is dragged: the flag makes commitNoteEditing keep the new position, and
// the layout moves the editor along with the card.
void BoardView::markEditedNoteLayoutChanged()
{
    m_editingNoteLayoutUserChanged = true;
    layoutNoteEditor();
}

// The action runs at the release, some time after it is made, so it holds an ID and a guarded
// pointer and looks both up again. If the view, the host or the item is gone by then, it does
// nothing.
std::function<void()> BoardView::framingAction(const ItemID& id)
{
    return [view = QPointer<BoardView>(this), id] {
        if (!view || !view->m_host)
            return;
        if (auto item = view->scene->item(id))
            view->m_host->frameItem(item);
    };
}

// The centres at the time of the press, from which dragMove works out each position. An ID without
// an item in the scene gets no entry.
QHash<ItemID, QPointF> BoardView::moveOrigins(const ItemIDSet& ids) const
{
    QHash<ItemID, QPointF> origins;
    for (const BoardItemPtr& item : scene->items)
        if (ids.contains(item->id()))
            origins.insert(item->id(), item->center());
    return origins;
}

void BoardView::startPan(const PointerEvent& event)
{
    // The second value records whether the middle button began the pan. leftInteractionRunning and
    // otherButtonPanRunning use it to keep one button from steering or ending the other's drag.
    m_interaction = Interactions::Pan{event.location, event.type == PointerEventType::otherMouseDown};
    setCursor(Qt::ClosedHandCursor);
}

bool BoardView::leftInteractionRunning() const
{
    if (const auto* pan = std::get_if<Interactions::Pan>(&m_interaction))
        return !pan->otherButton;
    return !std::holds_alternative<Interactions::None>(m_interaction);
}

// Finishes a press that is still held when a command takes over, as keyDown does before it opens a
// note. The modifiers are read live because there is no release event to take them from.
void BoardView::endPointerInteraction()
{
    if (std::holds_alternative<Interactions::None>(m_interaction)
        && m_pendingSelection.kind == PendingSelection::Kind::none)
        return;
    // Framing a double-clicked item is for a release that really comes; a command is no release.
    m_pendingDoubleClick = nullptr;
    finishPointerInteraction(ModifierState::current());
}

// ---- The left press ----

void BoardView::mouseDown(const PointerEvent& event)
{
    // The tests below run in order of precedence: confirm bar, frame resizing, pan, zoom, board
    // lock, rotation, hover controls, green handle, gizmo, content pan, and finally the item or
    // the empty board. A case sees only the presses that the ones above it let through, so moving
    // one changes what a press does.
    const QPointF p = event.location;
    const QPointF b = boardPoint(p);

    // A press anywhere but on the edited note's own handles and band ends the note edit.
    if (!noteEditingResizeHit(p) && !noteEditingPanHit(p)) {
        commitNoteEditing();
        setFocus(Qt::MouseFocusReason);
    }

    // A click that also activated the window is noted, so that consumesDoubleClick can discount a
    // double click that builds on it.
    if (auto* window = qobject_cast<Window*>(this->window()); window && window->clickActivatedWindow()) {
        m_activationClicks.noteActivationClick(event);
        window->clearActivationClick();
    }
    const bool doubleClick = event.clickCount == 2 && !m_activationClicks.consumesDoubleClick(event);

    // Each press starts clean. An old m_snapIndex would hold positions from an earlier drag, and
    // an old m_didChange would report an edit that this press never made.
    m_pendingDoubleClick = nullptr;
    m_pressOrigin = p;
    m_lastMouseView = p;
    m_hasMousePosition = true;
    m_pendingSelection = {};
    m_snapIndex.reset();
    m_didPushUndo = false;
    m_didChange = false;
    m_controlMoved = false;

    if (const auto bar = frameConfirmMetrics()) {
        if (bar->apply.contains(p)) {
            confirmFrameResize();
            return;
        }
        if (bar->cancel.contains(p)) {
            cancelFrameResize();
            return;
        }
    }
    // Tested after the two buttons: in this mode any other press goes to pressInFrameResize, and
    // the selection stays as it is.
    if (m_frameResizeItemID) {
        pressInFrameResize(event, p, b);
        return;
    }

    const ModifierFlags flags = event.modifierFlags;
    if (gestureHeld(gesturePan, flags)) {
        startPan(event);
        return;
    }
    if (gestureHeld(gestureZoom, flags) && !scene->items.empty()) {
        // The board point under the press is kept, so dragZoom can hold it under the same view
        // point while the scale changes.
        m_interaction = Interactions::ZoomDrag{p, scene->camera.zoom, b};
        return;
    }
    if (m_boardLocked) {
        // Nothing is selected or edited on a locked board; a double click still frames an image.
        if (doubleClick)
            if (const auto hit = scene->hitTest(b); hit && hit->kind() == ItemKind::image)
                m_pendingDoubleClick = framingAction(hit->id());
        startPan(event);
        return;
    }
    // Stands below the lock test because rotating changes items, whereas panning and zooming move
    // only the camera.
    if (gestureHeld(gestureRotate, flags)) {
        beginRKeyRotation(b);
        return;
    }
    if (pressHoverControl(event, p, b))
        return;
    if (pressOnGreenHandle(p, b, doubleClick))
        return;
    if (pressOnSelectionGizmo(p, b, doubleClick))
        return;
    if (gestureHeld(gesturePanContent, flags)) {
        // A picture that fills its card exactly has nowhere to go: the press acts as a plain one.
        if (const auto hit = scene->hitTest(b);
            hit && hit->kind() == ItemKind::image && hit->contentPannable()) {
            openUndoGroup();
            m_interaction = Interactions::ContentPan{hit->id(), hit->contentOffset(), b};
            update();
            return;
        }
    }

    const BoardItemPtr hit = scene->hitTest(b);
    // A double click adds a note on empty board, opens a note for editing, or leaves an item of
    // another kind to be framed at the release.
    if (doubleClick) {
        if (!hit) {
            if (m_host)
                m_host->addNote(b);
            return;
        }
        setSelection({hit->id()});
        notifySelectionChanged();
        if (hit->kind() == ItemKind::note) {
            beginNoteEditing(hit->id(), false, false);
            return;
        }
        // The item opens at the release, unless the press turns into a drag.
        m_pendingDoubleClick = framingAction(hit->id());
    }
    if (hit)
        pressOnItem(hit, b, isModifierPress(flags));
    else
        pressOnEmptyBoard(b, isModifierPress(flags));
}

// Returns true whenever the press was on the handle, whether it reset the images or began a scale,
// so mouseDown looks no further.
bool BoardView::pressOnGreenHandle(QPointF p, QPointF b, bool doubleClick)
{
    const auto handle = greenHandleInfo();
    if (!handle || distance(p, handle->point) >= greenHandleHitRadius)
        return false;
    if (doubleClick) {
        // Every selected image back to its pixel size, uncropped and unzoomed, as one step.
        if (m_host)
            m_host->beginEdit();
        for (const BoardItemPtr& image : handle->items) {
            image->setSize(image->imageSize());
            image->setCrop(QRectF(0, 0, 1, 1));
            image->setContentZoom(1);
            image->setContentScale(QSizeF(1, 1));
            image->setContentOffset(QPointF(0, 0));
            image->syncFocusFromBoard();
        }
        if (m_host) {
            m_host->endEdit(true);
            m_host->sceneDidChange();
        }
        update();
        return true;
    }
    openUndoGroup();
    // A single image supplies its own centre, size and rotation, so it scales along its own tilted
    // axes; several images share the selection's frame.
    const auto frame = handle->items.size() == 1
        ? std::optional(SelectionFrame{handle->items.front()->center(), handle->items.front()->size(),
            handle->items.front()->cardRotation()})
        : selectionFrame();
    if (!frame)
        return true;
    // The green handle drags as this handle of the frame does and scales about the anchor that
    // belongs to it.
    constexpr int bottomRight = 4;
    QHash<ItemID, ScaleOriginal> items;
    for (const BoardItemPtr& image : handle->items)
        items.insert(image->id(), ScaleOriginal{image->center(), image->size(), image->fontSize()});
    m_interaction = Interactions::Scale{bottomRight, frame->toBoard(frame->anchorLocal(bottomRight)),
        frame->rotation, b, items, AppSettings::shared().keepAspectRatio()};
    return true;
}

// Tries the rotation zones, then the handles, then the selection line, and takes the first that is
// near enough. False leaves the press to the items beneath.
bool BoardView::pressOnSelectionGizmo(QPointF p, QPointF b, bool doubleClick)
{
    const auto frame = selectionFrame();
    if (!frame || !selectionGizmoIsUsable(*frame))
        return false;
    const auto selected = scene->sortedSelection();
    const bool singleNote = selected.size() == 1 && selected.front()->kind() == ItemKind::note;

    if (const auto zones = activeRotationZones()) {
        for (const RotationZone& zone : *zones) {
            if (distance(p, zone.point) >= zone.radius)
                continue;
            if (doubleClick) {
                // Straightens every selected card in place, as one step of its own.
                if (m_host)
                    m_host->beginEdit();
                for (const BoardItemPtr& item : selected)
                    item->setCardRotation(0);
                if (m_host) {
                    m_host->endEdit(true);
                    m_host->sceneDidChange();
                }
                update();
            } else {
                beginGizmoRotation(*frame, b);
            }
            return true;
        }
    }

    // For a single note this is the reach that updateGizmoHover uses, so the handle cursor appears
    // exactly where a press works.
    const double radius = singleNote ? noteHandleHitRadius : handleHitRadius;
    for (int i : handleIndices(*frame)) {
        if (distance(p, handleViewPoint(*frame, i)) >= radius)
            continue;
        openUndoGroup();
        // A handle on a single note sets only the width and lets the text wrap again; for other
        // selections the handles scale the items.
        if (singleNote) {
            const ItemID id = m_editingNoteID ? *m_editingNoteID : selected.front()->id();
            if (const auto note = scene->item(id); note && note->kind() == ItemKind::note) {
                setCursor(cursorForHandle(i));
                m_interaction = Interactions::NoteWidth{note->id(), b, note->size(), note->center(), i};
                return true;
            }
        }
        setCursor(cursorForHandle(i));
        startScale(i, *frame, b, AppSettings::shared().keepAspectRatio());
        return true;
    }

    // The band around an edited note counts as its selection line, so the note can be moved
    // without ending the edit.
    if (selectionLineContains(p) || noteEditingPanHit(p)) {
        openUndoGroup();
        m_interaction = Interactions::Move{b, moveOrigins(scene->selection)};
        setCursor(Qt::ClosedHandCursor);
        update();
        return true;
    }
    return false;
}

// A plain press selects at once, but a press with a modifier waits until click and drag can be
// told apart. With A selected, a modified press on B leaves A selected; a release then gives A and
// B, while a drag past the slop selects B alone.
void BoardView::pressOnItem(const BoardItemPtr& item, QPointF b, bool modifierPress)
{
    const ItemID id = item->id();
    const bool selected = scene->selection.contains(id);
    if (modifierPress && !selected) {
        // Added at the release if this stays a click; a drag moves the item alone.
        m_pendingSelection = PendingSelection::add(id);
        openUndoGroup();
        scene->bringToFront({id});
        m_interaction = Interactions::Move{b, moveOrigins({id})};
        update();
        return;
    }
    if (modifierPress) {
        m_pendingSelection = PendingSelection::deselect(id);
    } else if (!selected) {
        setSelection({id});
        notifySelectionChanged();
    }
    openUndoGroup();
    // Raising an item counts as an edit even without a drag. Comparing the order before and after
    // keeps m_didChange false when the items were already on top.
    const auto before = stackingOrder(*scene);
    scene->bringToFront(scene->selection);
    if (stackingOrder(*scene) != before)
        m_didChange = true;
    m_hoverItemID = id;
    m_interaction = Interactions::Move{b, moveOrigins(scene->selection)};
    update();
}

// With a modifier, the selection at the press becomes the base that the marquee adds to; without
// one, the selection is emptied first.
void BoardView::pressOnEmptyBoard(QPointF b, bool modifierPress)
{
    ItemIDSet base;
    if (modifierPress) {
        base = scene->selection;
    } else {
        scene->selection.clear();
        notifySelectionChanged();
    }
    m_hoverItemID.reset();
    m_interaction = Interactions::Marquee{b, base, modifierPress};
    m_marqueeRect = QRectF(b, QSizeF(0, 0));
    update();
}

// ---- Drags ----

void BoardView::mouseDragged(const PointerEvent& event)
{
    const QPointF p = event.location;
    const QPointF b = boardPoint(p);
    // A slight tremor keeps the double click alive. Past the slop the press is a drag, and the
    // item is no longer framed at the release.
    if (m_pendingDoubleClick && distance(p, m_pressOrigin) > doubleClickSlop)
        m_pendingDoubleClick = nullptr;
    m_lastMouseView = p;
    m_hasMousePosition = true;

    const ModifierFlags flags = event.modifierFlags;
    if (auto* pan = std::get_if<Interactions::Pan>(&m_interaction)) {
        setCursor(Qt::ClosedHandCursor);
        // Brings the board point that was under the previous position under the current one. This
        // drag goes step by step, so lastView must be updated afterwards and not before.
        setCameraCenter(boardPoint(pan->lastView), p);
        pan->lastView = p;
        // The editor is a widget laid over the canvas and does not follow the camera by itself.
        if (m_editingNoteID)
            layoutNoteEditor();
        update();
    } else if (auto* marquee = std::get_if<Interactions::Marquee>(&m_interaction)) {
        dragMarquee(*marquee, b);
    } else if (auto* move = std::get_if<Interactions::Move>(&m_interaction)) {
        dragMove(*move, b, flags);
    } else if (auto* contentPan = std::get_if<Interactions::ContentPan>(&m_interaction)) {
        dragContentPan(*contentPan, b);
    } else if (auto* zoomDrag = std::get_if<Interactions::ZoomDrag>(&m_interaction)) {
        dragZoom(*zoomDrag, p);
    } else if (auto* controlZoom = std::get_if<Interactions::ControlZoom>(&m_interaction)) {
        dragControlZoom(*controlZoom, p);
    } else if (auto* controlRotate = std::get_if<Interactions::ControlRotate>(&m_interaction)) {
        dragControlRotate(*controlRotate, p, b, flags);
    } else if (auto* rotateCards = std::get_if<Interactions::RotateCards>(&m_interaction)) {
        dragRotateCards(*rotateCards, b, flags);
    } else if (auto* rotate = std::get_if<Interactions::Rotate>(&m_interaction)) {
        dragRotateCards(*rotate, b, flags);
    } else if (auto* scale = std::get_if<Interactions::Scale>(&m_interaction)) {
        dragScale(*scale, b, flags);
    } else if (auto* frameScale = std::get_if<Interactions::FrameScale>(&m_interaction)) {
        dragFrameScale(*frameScale, b, flags);
    } else if (auto* noteWidth = std::get_if<Interactions::NoteWidth>(&m_interaction)) {
        if (dragNoteWidth(*noteWidth, b))
            m_didChange = true;
    }
}

// Builds the selection anew from the base on every step, so an item drops out again once the
// rectangle no longer touches it. Dragging works in any direction: from (100, 100) to (40, 60) the
// rectangle starts at (40, 60) and measures 60 by 40.
void BoardView::dragMarquee(const Interactions::Marquee& state, QPointF b)
{
    const QRectF rect = QRectF(state.startBoard, b).normalized();
    m_marqueeRect = rect;
    ItemIDSet selection = state.additive ? state.base : ItemIDSet{};
    for (const BoardItemPtr& item : scene->items)
        if (EdgeSnapping::touches(item->bounds(), rect))
            selection.insert(item->id());
    setSelection(selection);
    notifySelectionChanged();
}

// On a board with enough items, an index of the unselected ones is built at the first snap and
// reused until the release. It stays valid for the drag because only selected items move.
std::vector<BoardItemPtr> BoardView::edgeSnapCandidates(const QRectF& grown)
{
    if (!m_snapIndex && scene->items.size() >= SnapIndex::indexedBoardMinimum) {
        std::vector<BoardItemPtr> unselected;
        for (const BoardItemPtr& item : scene->items)
            if (!scene->selection.contains(item->id()))
                unselected.push_back(item);
        m_snapIndex.emplace(unselected);
    }
    // A smaller board hands over its whole list, selected items included; the selection is passed
    // to snapOffset as well.
    return m_snapIndex ? m_snapIndex->candidates(grown) : scene->items.vector();
}

// Places each item at its origin plus the whole distance from the press, and only then snaps.
// Since every step starts again from the origins, snapping offsets do not add up.
void BoardView::dragMove(Interactions::Move& state, QPointF b, ModifierFlags flags)
{
    const QPointF d = b - state.startBoard;
    // Both d and this slop are in board units, so the distance on screen depends on the zoom.
    if (std::hypot(d.x(), d.y()) > deferredSelectionSlop) {
        // A drag is no click: an item pressed to be added moves alone, one to be removed stays.
        if (m_pendingSelection.kind == PendingSelection::Kind::add) {
            const ItemID id = m_pendingSelection.id;
            m_pendingSelection = {};
            setSelection({id});
            notifySelectionChanged();
        } else if (m_pendingSelection.kind == PendingSelection::Kind::deselect) {
            m_pendingSelection = {};
        }
    }

    const auto selected = scene->sortedSelection();
    // Checked for all items before the first one moves, so a step that overflows is dropped as a
    // whole and the selection keeps its arrangement.
    const bool finite = std::all_of(selected.begin(), selected.end(), [&](const BoardItemPtr& item) {
        const auto origin = state.origins.constFind(item->id());
        return origin == state.origins.constEnd() || FiniteValues::finite(*origin + d);
    });
    if (!finite)
        return;
    m_didChange = true;
    for (const BoardItemPtr& item : selected)
        if (const auto origin = state.origins.constFind(item->id()); origin != state.origins.constEnd())
            item->setCenter(*origin + d);

    // One offset for all selected items keeps the distances between them.
    auto shift = [&](QPointF offset) {
        for (const BoardItemPtr& item : selected)
            item->setCenter(item->center() + offset);
    };
    if (scene->grid.snap)
        if (const auto bounds = Scene::bounds(selected))
            shift(EdgeSnapping::gridOffset(*bounds, gridStep()));
    if (flags.testFlag(ModifierFlag::shift)) {
        // Measured again, because the grid step above may just have moved the items.
        if (const auto bounds = Scene::bounds(selected)) {
            // The threshold is fixed on screen and converted to board units: 8 view points at zoom
            // 2 are 4 on the board. The floor avoids a division by zero.
            const double t = EdgeSnapping::thresholdViewPoints / std::max(scene->camera.zoom, 0.01);
            const auto candidates = edgeSnapCandidates(bounds->adjusted(-t, -t, t, t));
            const QPointF offset = EdgeSnapping::snapOffset(*bounds, t, candidates, scene->selection);
            if (!offset.isNull())
                shift(offset);
        }
    }
    // Moving the card also has to move the open editor, and the new position must count as the
    // user's own change.
    if (m_editingNoteID && state.origins.contains(*m_editingNoteID))
        markEditedNoteLayoutChanged();
    update();
}

void BoardView::dragContentPan(const Interactions::ContentPan& state, QPointF b)
{
    const auto item = scene->item(state.itemID);
    if (!item)
        return;
    setCursor(Qt::ClosedHandCursor);
    const QPointF d = b - state.startBoard;
    // The drag is measured on the board, but the offset runs along the picture's own axes, so the
    // rotations and the flip have to be taken out of it.
    const QPointF local
        = PicturePlacement::offsetDelta(d, item->rotation(), item->cardRotation(), item->flipX());
    // Read before the new offset is set, to be compared after clamping.
    const QPointF before = item->contentOffset();
    if (!FiniteValues::finite(state.startOffset + local))
        return;
    item->setContentOffset(state.startOffset + local);
    item->clampContentOffset();
    // A drag against the clamp moves nothing: no step, no edited mark, and the Focus view of
    // the picture stays as it is.
    if (item->contentOffset() == before)
        return;
    m_didChange = true;
    item->syncFocusFromBoard();
    update();
}

void BoardView::dragZoom(const Interactions::ZoomDrag& state, QPointF p)
{
    // The exponential makes equal distances give equal factors, so dragging back to the starting
    // point restores the starting zoom, as long as it lies within the limits.
    const double zoom = std::clamp(state.startZoom * std::exp(zoomDragRate * (p.x() - state.startView.x())),
        Camera::minZoom, Camera::maxZoom);
    // std::clamp lets a NaN through, so it is stopped here before it reaches the camera.
    if (!std::isfinite(zoom))
        return;
    scene->camera.zoom = zoom;
    setCameraCenter(state.anchorBoard, state.startView, zoom);
    if (m_host)
        m_host->cameraDidChange();
    update();
}

void BoardView::dragControlZoom(Interactions::ControlZoom& state, QPointF p)
{
    const auto item = scene->item(state.itemID);
    if (!item)
        return;
    const double dx = p.x() - state.startView.x();
    // Up to the slop the press may still be a click, which finishPointerInteraction turns into one
    // zoom step. Once moved is set, coming back within the slop goes on zooming and does not turn
    // the drag into a click.
    if (!state.moved && std::abs(dx) <= controlZoomSlop)
        return;
    item->setContentZoom(
        std::clamp(state.startZoom * std::exp(controlZoomRate * dx), contentZoomMin, contentZoomMax));
    // Comes after the zoom is set, since the room the picture has to move in depends on it.
    item->clampContentOffset();
    item->syncFocusFromBoard();
    m_controlMoved = true;
    m_didChange = true;
    state.moved = true;
    update();
}

void BoardView::dragControlRotate(
    Interactions::ControlRotate& state, QPointF p, QPointF b, ModifierFlags flags)
{
    // Never reset during the drag, so after passing the slop once the press no longer counts as a
    // click, even if the pointer returns.
    if (distance(p, state.startView) > controlRotateSlop)
        m_controlMoved = true;
    if (!m_controlMoved)
        return;
    const auto item = scene->item(state.itemID);
    if (!item)
        return;
    const QPointF c = item->center();
    // Adds the angle the pointer has swept around the centre to the rotation at the press. Pressed
    // at 0 degrees on an image turned by 10, a pointer now at 30 gives 40.
    double r = std::atan2(b.y() - c.y(), b.x() - c.x()) - state.startAngle + state.startRotation;
    // Snaps the resulting rotation and not the change: with steps of 15 degrees, 40 becomes 45
    // whatever the image started from.
    if (flags.testFlag(ModifierFlag::shift))
        r = rotationSnap * EdgeSnapping::roundHalfAway(r / rotationSnap);
    if (!FiniteValues::finite(r))
        return;
    m_didChange = true;
    item->setRotation(r);
    item->syncFocusFromBoard();
    state.moved = true;
    update();
}

// ---- The release ----

void BoardView::mouseUp(const PointerEvent& event)
{
    if (m_pendingDoubleClick) {
        // Taken out of the member before it is called, so anything the action sets off cannot run
        // it a second time.
        auto action = std::move(m_pendingDoubleClick);
        m_pendingDoubleClick = nullptr;
        action();
    }
    finishPointerInteraction(event.modifierFlags);
}

// Shared by a real release and by endPointerInteraction. The pending selection is settled first
// because it can clear m_didChange, which the undo group then reads; the host hears of the change
// after the group is closed.
void BoardView::finishPointerInteraction(ModifierFlags flags)
{
    if (m_pendingSelection.kind == PendingSelection::Kind::add) {
        scene->selection.insert(m_pendingSelection.id);
        notifySelectionChanged();
    } else if (m_pendingSelection.kind == PendingSelection::Kind::deselect) {
        scene->selection.remove(m_pendingSelection.id);
        notifySelectionChanged();
        // Taking an item out of the selection is no edit, even though the press raised it.
        m_didChange = false;
    }
    m_pendingSelection = {};

    const bool shift = flags.testFlag(ModifierFlag::shift);
    bool frameRun = false;
    if (std::holds_alternative<Interactions::Marquee>(m_interaction)) {
        m_marqueeRect.reset();
    } else if (const auto* frame = std::get_if<Interactions::FrameScale>(&m_interaction)) {
        // The run of frame-resize mode keeps its undo group open until Apply or Cancel, and
        // only Apply tells the board it changed.
        frameRun = true;
        // The first drag that changes something stores its starting state, and later drags leave
        // that in place, so the state from before the first change is kept. A drag without a
        // change closes the group while nothing is pending.
        if (m_frameResizeItemID && !m_frameResizePending) {
            if (m_didChange)
                m_frameResizePending = frame->original;
            else
                closeUndoGroup(false);
        }
    } else if (const auto* zoom = std::get_if<Interactions::ControlZoom>(&m_interaction)) {
        // A press that never passed the slop is a click: one step in, or one step out with Shift,
        // taken from the zoom at the press and kept within the limits.
        if (!m_controlMoved)
            if (const auto item = scene->item(zoom->itemID)) {
                const double step = shift ? controlZoomClickOut : controlZoomClickIn;
                item->setContentZoom(std::clamp(zoom->startZoom * step, contentZoomMin, contentZoomMax));
                item->clampContentOffset();
                item->syncFocusFromBoard();
                m_didChange = true;
            }
        closeUndoGroup(m_didChange && m_didPushUndo);
    } else if (const auto* rotate = std::get_if<Interactions::ControlRotate>(&m_interaction)) {
        // A click turns the image by one step, or back by one with Shift.
        if (!m_controlMoved)
            if (const auto item = scene->item(rotate->itemID)) {
                item->setRotation(rotate->startRotation + (shift ? -rotationSnap : rotationSnap));
                item->syncFocusFromBoard();
                m_didChange = true;
            }
        closeUndoGroup(m_didChange && m_didPushUndo);
    } else if (std::holds_alternative<Interactions::Move>(m_interaction)
        || std::holds_alternative<Interactions::Scale>(m_interaction)
        || std::holds_alternative<Interactions::Rotate>(m_interaction)
        || std::holds_alternative<Interactions::RotateCards>(m_interaction)
        || std::holds_alternative<Interactions::ContentPan>(m_interaction)
        || std::holds_alternative<Interactions::CardDrag>(m_interaction)
        || std::holds_alternative<Interactions::NoteWidth>(m_interaction)) {
        // Pans, zoom drags and marquees open no undo group, so they are not in this chain. A new
        // interaction that opens one must be added here, or its group stays open.
        closeUndoGroup(m_didChange && m_didPushUndo);
    }

    if (m_didChange && !frameRun && m_host)
        m_host->sceneDidChange();

    // Cleared only now, because the branches above read through pointers into m_interaction.
    m_interaction = Interactions::None{};
    m_snapIndex.reset();
    m_didChange = false;
    resetCursorAfterRelease();
    update();
}

// Follows the precedence of mouseDown, with pan before zoom before the lock, so the cursor shows
// what the next press will do. The modifiers are read live, as a key may have changed since the
// event.
void BoardView::resetCursorAfterRelease()
{
    const ModifierFlags flags = ModifierState::current();
    if (gestureHeld(gesturePan, flags))
        setCursor(Qt::OpenHandCursor);
    else if (gestureHeld(gestureZoom, flags))
        setCursor(zoomCursor());
    else if (m_boardLocked)
        setCursor(Qt::OpenHandCursor);
    else
        setCursor(Qt::ArrowCursor);
}

// Points into m_interaction, so it is valid only until the interaction changes; null when no frame
// is being scaled.
const FrameResizeOriginal* BoardView::frameScaleOriginal() const
{
    const auto* frame = std::get_if<Interactions::FrameScale>(&m_interaction);
    return frame ? &frame->original : nullptr;
}

// Drops the drag alone. The undo group and the notice to the host are left to the caller, unlike
// in finishPointerInteraction.
void BoardView::endFrameScale()
{
    if (std::holds_alternative<Interactions::FrameScale>(m_interaction))
        m_interaction = Interactions::None{};
}

// ---- The secondary and middle buttons ----

void BoardView::rightMouseDown(const PointerEvent& event)
{
    // A second button during a left drag would cut that drag's undo step short.
    if (leftInteractionRunning())
        return;
    commitNoteEditing();
    const QPointF p = event.location;
    const QPointF b = boardPoint(p);
    m_contextBoardPoint = b;
    m_lastMouseView = p;
    m_hasMousePosition = true;
    // A press on an item that is already selected keeps the whole selection for the menu; one on
    // any other item selects that item alone first. Empty board leaves the selection as it is.
    if (!m_boardLocked)
        if (const auto hit = scene->hitTest(b); hit && !scene->selection.contains(hit->id())) {
            setSelection({hit->id()});
            notifySelectionChanged();
        }
    if (m_host)
        m_host->showContextMenu(event);
}

void BoardView::rightMouseUp(const PointerEvent& event)
{
    // While an interaction runs, it belongs to another button, and this release must not finish
    // it.
    if (!std::holds_alternative<Interactions::None>(m_interaction))
        return;
    mouseUp(event);
}

bool BoardView::otherButtonPanRunning() const
{
    const auto* pan = std::get_if<Interactions::Pan>(&m_interaction);
    return pan && pan->otherButton;
}

void BoardView::otherMouseDown(const PointerEvent& event)
{
    // As with the secondary button, a left drag in progress is not replaced by a pan.
    if (leftInteractionRunning())
        return;
    startPan(event);
}

void BoardView::otherMouseDragged(const PointerEvent& event)
{
    // mouseDragged acts on any interaction, so without this test the middle button could steer a
    // drag begun with the left one.
    if (otherButtonPanRunning())
        mouseDragged(event);
}

void BoardView::otherMouseUp(const PointerEvent&)
{
    if (!otherButtonPanRunning())
        return;
    // A pan opens no undo group and changes no item, so resetting the state and the cursor is
    // enough.
    m_interaction = Interactions::None{};
    resetCursorAfterRelease();
}

// ---- Wheel and pinch ----

void BoardView::scrollWheel(const ScrollEvent& event)
{
    // Closes the edit before the scale changes, so the editor is not left lying at the old zoom.
    commitNoteEditing();
    const double dy = event.deltaY;
    if (std::abs(dy) <= 0.001)
        return;
    // The exponential keeps the factor positive and lets equal scrolls up and down cancel out.
    // Precise devices and wheels that report lines have separate rates.
    zoom(std::exp(dy * (event.hasPreciseDeltas ? wheelPreciseRate : wheelLineRate)), event.location);
}

void BoardView::magnify(const MagnifyEvent& event)
{
    commitNoteEditing();
    // The event carries the change and not the factor: a magnification of 0.25 enlarges by 1.25.
    zoom(1 + event.magnification, event.location);
}

void BoardView::zoom(double factor, QPointF at)
{
    if (scene->items.empty())
        return;
    // Read before the camera changes, because boardPoint depends on the zoom. setCameraCenter then
    // puts this same board point back under the pointer.
    const QPointF anchor = boardPoint(at);
    const double zoom = std::clamp(scene->camera.zoom * factor, Camera::minZoom, Camera::maxZoom);
    // Catches a NaN factor, which std::clamp would pass on, before it can spoil the camera.
    if (!std::isfinite(zoom))
        return;
    scene->camera.zoom = zoom;
    setCameraCenter(anchor, at, zoom);
    if (m_host)
        m_host->cameraDidChange();
    update();
}

} // namespace mosaro
