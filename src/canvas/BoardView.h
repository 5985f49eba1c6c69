#pragma once

#include "board/BoardItem.h"
#include "board/Scene.h"
#include "canvas/BoardViewGeometry.h"
#include "canvas/BoardViewHost.h"
#include "canvas/DrawDetailState.h"
#include "canvas/DrawnAccessibilityElement.h"
#include "canvas/FrameResizeGeometry.h"
#include "canvas/HoverControlGeometry.h"
#include "canvas/Interaction.h"
#include "canvas/ItemControl.h"
#include "canvas/NoteFormatAction.h"
#include "canvas/NoteWidthDrag.h"
#include "canvas/PendingSelection.h"
#include "canvas/SelectionFrame.h"
#include "canvas/SnapIndex.h"
#include "platform/ActivationClickFilter.h"
#include "platform/View.h"

#include <QCursor>
#include <QMimeData>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace mosaro {

class AddImagesButton;
class NoteEditorView;
class NoteFormatBar;
struct NoteText;
class Pasteboard;

// The board canvas of one board window: a flipped view that paints the scene it is given (grid,
// items in stacking order at the image detail each needs, marquee and overlays) and maps between
// its view points and board points through the scene's camera and board flip. It keeps the
// transient state of the canvas; the scene is shared with the window's controller and Focus view.
class BoardView : public View
{
    Q_OBJECT
public:
    explicit BoardView(std::shared_ptr<Scene> scene);
    ~BoardView() override;

    bool isFlipped() const override { return true; }

    // The window's controller, set right after the canvas is made and cleared when the controller
    // goes; without one the canvas still edits its scene but reports to nobody.
    BoardViewHost* host() const { return m_host; }
    void setHost(BoardViewHost* host) { m_host = host; }
    // The board shown; the controller puts a new scene here when a document is opened.
    std::shared_ptr<Scene> scene;
    // The view rectangle of a panel over the canvas (the playback bar), which the image hover
    // controls keep clear of; a new one under the pointer hides the hover controls.
    std::optional<QRectF> hoverOverlayRect() const { return m_hoverOverlayRect; }
    void setHoverOverlayRect(std::optional<QRectF> rect);
    // True while the frame strip shows or click-through is on: no image hover controls then.
    bool suppressImageControls() const { return m_suppressImageControls; }
    void setSuppressImageControls(bool suppress);

    // Coordinates, read from the scene's camera and flip at the moment of the call.
    BoardViewGeometry boardGeometry() const { return BoardViewGeometry::of(*scene, bounds().size()); }
    QPointF boardPoint(QPointF view) const { return boardGeometry().boardPoint(view); }
    QPointF boardPointIgnoringFlip(QPointF view) const
    {
        return boardGeometry().boardPointIgnoringFlip(view);
    }
    QPointF viewPoint(QPointF board) const { return boardGeometry().viewPoint(board); }
    QRectF viewRect(const QRectF& board) const { return boardGeometry().viewRect(board); }
    // Moves the camera centre (never the zoom) so the board point lies under the view point.
    void setCameraCenter(QPointF keeping, QPointF at, std::optional<double> zoom = std::nullopt);
    QPointF noteCenterKeepingVisible(
        QPointF center, QSizeF size, double padding = BoardViewGeometry::notePadding) const;
    static QPointF cameraCenterPinned(QPointF center, double zoom, QSizeF oldSize, QSizeF newSize)
    {
        return BoardViewGeometry::cameraCenterPinned(center, zoom, oldSize, newSize);
    }
    // The grid spacing in board points the canvas draws at the camera's zoom.
    double gridStep() const;

    // The frame of the empty-board button in the canvas's coordinates: left, above the bottom.
    static constexpr double addButtonInset = 20;
    static constexpr double addButtonBottomOffset = 92;
    static constexpr double addButtonSide = 56;
    static constexpr double formatBarTopInset = 12;

    // Drawing.
    static constexpr double gridLineAlpha = 0.055;
    static constexpr double gridDotAlpha = 0.14;
    static constexpr int playbackPixelCap = 640;
    // Processor time a frame may spend laying out note texts it has not shown before; the notes
    // beyond it show as from afar until the next frame.
    static constexpr double noteLayoutBudget = 0.008;
    static constexpr double greenHandleSide = 12;
    static constexpr double greenHandleRadius = 3;
    static constexpr double greenHandleLineWidth = 1.5;
    static constexpr double greenHandleHitDistance = 9;
    // The pointer shows a handle's resize cursor this close to it, in view points.
    static constexpr double selectionHandleHoverDistance = 8;
    static constexpr double emptyHintFontSize = 22;
    static constexpr const char* emptyHintText = "Drop images here";

    // State the controller reads and writes.
    bool boardLocked() const { return m_boardLocked; }
    void setBoardLocked(bool locked);
    QPointF contextBoardPoint() const { return m_contextBoardPoint; }
    void setContextBoardPoint(QPointF point) { m_contextBoardPoint = point; }
    QPointF lastMouseView() const { return m_lastMouseView; }
    void setLastMouseView(QPointF point) { m_lastMouseView = point; }
    bool hasMousePosition() const { return m_hasMousePosition; }
    void setHasMousePosition(bool has) { m_hasMousePosition = has; }

    // Transient state of the pointer, note and frame-resize work, drawn by the frame.
    std::optional<QRectF> marqueeRect() const { return m_marqueeRect; }
    void setMarqueeRect(std::optional<QRectF> rect);
    std::optional<ItemID> editingNoteID() const { return m_editingNoteID; }
    std::optional<ItemID> frameResizeItemID() const { return m_frameResizeItemID; }
    std::optional<ItemID> hoverItemID() const { return m_hoverItemID; }

    // The controller's notifications.
    void selectionChanged();
    void endTransientState();

    // ---- Image hover controls and hover tracking (BoardViewHover.cpp) ----
    // The single selected image while the board is not locked and the controls are not suppressed.
    std::optional<ItemID> controlOwnerID() const;
    HoverControlGeometry::ControlMetrics controlMetrics(const BoardItem& item) const;
    std::optional<QRectF> moveControlRect(const BoardItem& item) const;
    HoverControlGeometry::ControlRects controlRects(const BoardItem& item) const;
    struct ControlHit
    {
        ItemControl control;
        ItemID itemID;
    };
    // The enabled control of the owner image under a view point.
    std::optional<ControlHit> controlHit(QPointF viewPoint) const;
    std::optional<ItemControl> hoverControl() const { return m_hoverControl; }
    void updateHoverControl(QPointF viewPoint, const BoardItem& item);
    void hideHoverControls();
    // Sets the canvas tooltip, or none while the "showTooltips" setting is off.
    void applyTooltip(const std::optional<QString>& text);
    void tooltipsSettingChanged();
    void mouseMoved(const PointerEvent& event) override;
    void mouseExited(const PointerEvent& event) override;
    bool controlActiveForTesting(ItemControl control, const BoardItem& item) const;
    std::optional<QRectF> controlRectForTesting(ItemControl control, const BoardItem& item) const;
    QRectF controlBarRectForTesting(const BoardItem& item) const { return controlMetrics(item).bar; }
    std::optional<ItemID> hoveredItemIDForTesting() const { return m_hoverItemID; }
    std::optional<QPointF> greenHandlePointForTesting() const;
    // The centres of the rotation zones: none on a locked board, with a note selected, or without
    // a usable gizmo.
    std::vector<QPointF> rotationHandlePointsForTesting() const;
    bool rotationHitForTesting(QPointF viewPoint) const { return rotationZoneHit(viewPoint); }

    // ---- Cursors and held gesture keys (BoardViewCursors.cpp) ----
    // Records a press or release of a key bound to a drag gesture; false for any other key.
    bool trackGestureKey(const KeyEvent& event, bool pressed);
    // Whether a gesture ("gesturePan", "gestureZoom", "gestureRotate", "gesturePanContent") is held
    // with these modifier flags down.
    bool gestureHeld(const QString& gestureID, ModifierFlags flags) const;
    bool gestureHeldForTesting(const QString& gestureID) const;
    void clearHeldGestures();
    const QSet<QString>& heldGestureBindings() const { return m_heldGestureBindings; }
    // The cursor of the whole canvas when nothing under the pointer asks for another, and its
    // reinstatement after the held keys, the modifiers or the lock changed.
    QCursor baseCursor() const;
    void invalidateCursorRects();
    static const QCursor& rotateCursor();
    static const QCursor& zoomCursor();
    static QCursor cursorForHandle(int handle);
    void flagsChanged(const KeyEvent& event) override;

    // ---- Frame-resize mode (BoardViewFrameResize.cpp) ----
    // The "resizeFrame" command: crops the single selected image; a beep for any other selection.
    void beginFrameResize();
    BoardItemPtr frameResizeItem() const;
    std::optional<int> frameResizeHandleIndex(QPointF viewPoint) const;
    void confirmFrameResize();
    // Restores the image and leaves the mode; nothing when the mode is off.
    void cancelFrameResize();
    void restoreFrameResize(const FrameResizeOriginal& original);
    bool frameResizePending() const { return m_frameResizePending.has_value(); }
    bool frameResizeActive() const { return m_frameResizeItemID.has_value(); }
    bool frameResizeActiveForTesting() const { return frameResizeActive(); }
    bool frameResizePendingForTesting() const { return frameResizePending(); }
    std::optional<QPointF> frameResizeHandlePointForTesting(int handle, const BoardItem& item) const;
    std::optional<QRectF> frameConfirmBarRectForTesting() const;

    // ---- Accessibility of the drawn hover controls (BoardViewAccessibility.cpp) ----
    // The elements of the shown bar buttons, in bar order; the move button has none.
    std::vector<DrawnAccessibilityElement*> accessibilityImageControls();
    void activateAccessibilityControl(ItemControl control);

    AddImagesButton* emptyAddButton() const { return m_emptyAddButton; }
    void addImagesPressed();

    // Image detail: the hold while resizing and the refinement after zooming.
    bool detailHold() const { return m_detail.detailHold(); }
    bool zoomRefinementPending() const { return m_detail.zoomRefinementPending(); }
    bool detailSettlePending() const { return m_detail.detailSettlePending(); }
    std::optional<double> lastDrawZoom() const { return m_detail.lastDrawZoom(); }
    void updateZoomRefinement() { m_detail.updateZoomRefinement(scene->camera.zoom); }
    void scheduleDetailSettle() { m_detail.scheduleDetailSettle(); }
    // The display tier a frame asks an image for at a density: its interactive tier while a zoom
    // refinement is pending, at most playbackPixelCap for an image that plays.
    static int tierRequest(const BoardItem& item, double pixelsPerPoint, bool refining);
    // Device pixels per view point of the window the canvas is in, 1 without one.
    double backingScaleFactor() const;

    // Overlays drawn over the items by the rest of the canvas: the selection gizmo, the image hover
    // controls, the green scale handle and the frame-resize confirm bar.
    using ConfirmBarMetrics = mosaro::ConfirmBarMetrics;
    void drawSelectionOverlay(QPainter& painter);
    void drawHoverControls(QPainter& painter);
    std::optional<ConfirmBarMetrics> frameConfirmMetrics() const;

    void layout() override;

    // ---- Keys (BoardViewKeys.cpp) and the hooks they and the commands reach ----
    void keyDown(const KeyEvent& event) override;
    void keyUp(const KeyEvent& event) override;

    // ---- In-place note editing (BoardViewNoteEditing.cpp) ----
    // True while a note editor is installed over its note.
    bool noteEditingActive() const;
    bool noteEditorHasSelection() const;
    // Opens the editor over a note (not on a locked board). `undoStarted` says the caller has
    // opened the controller's undo group already; otherwise the edit opens it.
    void beginNoteEditing(const ItemID& itemID, bool isNew, bool undoStarted);
    // Ends the edit: writes the text back and closes the undo group, a step only when something
    // changed; a new note left empty goes away. Nothing without an editor.
    void commitNoteEditing();
    void focusNoteEditor();
    // Places the editor over its note at the camera's zoom and the card's rotation.
    void layoutNoteEditor();
    void handleNoteFormatAction(const NoteFormatAction& action);
    // Copy, paste, delete, select all, undo and redo act on the open note's text; false for every
    // other id and without an editor.
    bool performNoteEditorCommand(const QString& id);
    void updateNoteFormatBar();
    // View points on the edited note's side handles, and on the band 14 view points wide on each
    // side of its outline; the editor leaves presses there to the canvas.
    bool noteEditingResizeHit(QPointF view) const;
    bool noteEditingPanHit(QPointF view) const;
    bool shouldDeferNoteEditorHit(QPointF view) const;
    // One drag event of a side-handle press at a board point: the width follows the pointer along
    // the card, the height the wrapped text, and the opposite edge and the top stay put. False
    // when the note is gone.
    bool dragNoteWidth(const NoteWidthDrag& drag, QPointF board);
    // Set by every gesture that changes the edited note's geometry, so the commit keeps it.
    bool editingNoteLayoutUserChanged() const { return m_editingNoteLayoutUserChanged; }
    void setEditingNoteLayoutUserChanged(bool changed) { m_editingNoteLayoutUserChanged = changed; }
    bool editingNoteIsNew() const { return m_editingNoteIsNew; }
    NoteEditorView* noteEditor() const;
    NoteFormatBar* noteFormatBar() const { return m_noteFormatBar; }
    static constexpr double noteHandleHitRadius = 12;
    static constexpr double noteBandWidth = 14;
    static constexpr double noteGizmoMinimumSide = 24;
    static constexpr double noteMinimumFontSize = 4;
    static constexpr double noteMaximumFontSize = 800;

    std::optional<QString> noteEditorTextForTesting() const;
    void typeNoteTextForTesting(const QString& text);
    void commitNoteEditingForTesting() { commitNoteEditing(); }
    void applyNoteFormatForTesting(const NoteFormatAction& action) { handleNoteFormatAction(action); }
    bool noteFormatBarVisibleForTesting() const;

    // ---- Pointer editing (BoardViewPointer.cpp: press, drag, release, other buttons, wheel and
    //      pinch; BoardViewSelection.cpp: the selection gizmo; BoardViewGestures.cpp: rotation,
    //      scaling and moving) ----
    void mouseDown(const PointerEvent& event) override;
    void mouseDragged(const PointerEvent& event) override;
    void mouseUp(const PointerEvent& event) override;
    void rightMouseDown(const PointerEvent& event) override;
    void rightMouseUp(const PointerEvent& event) override;
    void otherMouseDown(const PointerEvent& event) override;
    void otherMouseDragged(const PointerEvent& event) override;
    void otherMouseUp(const PointerEvent& event) override;
    void scrollWheel(const ScrollEvent& event) override;
    void magnify(const MagnifyEvent& event) override;
    // Multiplies the camera zoom by a factor (kept within the camera's limits) so the board point
    // under the view point stays there; nothing on an empty board.
    void zoom(double factor, QPointF at);
    // The board pans with the pointer from here on.
    void startPan(const PointerEvent& event);
    // Ends a running pointer gesture as its release would, one undo step for what it changed, so
    // that a command or a nudge arriving while the button is still held runs on its own. The rest
    // of that press's drag then does nothing.
    void endPointerInteraction();

    // Press and drag thresholds, in view points unless named otherwise.
    static constexpr double doubleClickSlop = 4;
    static constexpr double deferredSelectionSlop = 2; // board points
    static constexpr double greenHandleHitRadius = 9;
    static constexpr double handleHitRadius = 8;
    static constexpr double controlZoomSlop = 2;
    static constexpr double controlRotateSlop = 3;
    static constexpr double zoomDragRate = 0.004; // per view point of horizontal travel
    static constexpr double controlZoomRate = 0.008; // per view point of horizontal travel
    static constexpr double wheelLineRate = 0.06;
    static constexpr double wheelPreciseRate = 0.012;
    static constexpr double controlZoomClickIn = 1.25;
    static constexpr double controlZoomClickOut = 0.8;
    static constexpr double contentZoomMin = 0.1;
    static constexpr double contentZoomMax = 8;

    const Interaction& interaction() const { return m_interaction; }
    const ActivationClickFilter& activationClicks() const { return m_activationClicks; }
    PendingSelection pendingSelection() const { return m_pendingSelection; }
    bool pendingDoubleClickArmed() const { return bool(m_pendingDoubleClick); }
    bool didPushUndo() const { return m_didPushUndo; }
    bool didChange() const { return m_didChange; }
    bool controlMoved() const { return m_controlMoved; }
    QPointF pressOrigin() const { return m_pressOrigin; }
    const SnapIndex* snapIndexForTesting() const { return m_snapIndex ? &*m_snapIndex : nullptr; }
    // Item id → centre now, for the items of the set, in stacking order.
    QHash<ItemID, QPointF> moveOrigins(const ItemIDSet& ids) const;

    // The selection gizmo: the frame of the selection, whether it is big enough on screen to be
    // used, its handles, its outline band, its rotation zones and the green handle.
    static constexpr double gizmoMinSide = 36;
    static constexpr double outlineBandHalfWidth = 6;
    static constexpr double rotationZoneSideDistance = 26;
    static constexpr double rotationZoneCornerDistance = 18;
    static constexpr double rotationZoneSideRadius = 10;
    static constexpr double rotationZoneCornerRadius = 12;
    std::optional<SelectionFrame> selectionFrame() const;
    bool selectionGizmoIsUsable(const SelectionFrame& frame) const;
    bool selectionGizmoVisibleForTesting() const;
    std::vector<int> handleIndices(const SelectionFrame& frame) const;
    QPointF handleViewPoint(const SelectionFrame& frame, int index) const;
    bool selectionLineContains(QPointF viewPoint) const;
    struct RotationZone
    {
        QPointF point; // view point
        double radius; // view points
    };
    std::array<RotationZone, 6> rotationHandlePoints(const SelectionFrame& frame) const;
    struct GreenHandle
    {
        QPointF point; // view point
        std::vector<BoardItemPtr> items;
    };
    std::optional<GreenHandle> greenHandleInfo() const;

    // Rotation and scaling of whole cards (BoardViewGestures.cpp).
    static constexpr double rotationSnap = 0.7853981633974483; // 45 degrees
    void beginRKeyRotation(QPointF boardPoint);
    void beginGizmoRotation(const SelectionFrame& frame, QPointF boardPoint);
    void startScale(int handle, const SelectionFrame& frame, QPointF boardPoint, bool aspect);
    // Scales every recorded item that still exists by the factors of a handle drag; notes keep
    // their font size and take the height their text needs. False, and nothing scaled, when a card
    // would leave the finite numbers.
    bool applyScale(int handle, QPointF anchor, double rotation, QPointF startBoard,
        const QHash<ItemID, ScaleOriginal>& items, QPointF current, bool keepAspect);

    // ---- Presses on the hover controls (BoardViewControls.cpp) and in frame-resize mode ----
    // A press on an enabled control of the owner image or on its control bar; true when taken.
    bool pressHoverControl(const PointerEvent& event, QPointF viewPoint, QPointF boardPoint);
    // Starts what a press on a control does: a zoom, turn or content pan to drag, or at once a
    // flip or a reset as one undo step.
    void beginControl(ItemControl control, const BoardItemPtr& item, const PointerEvent& event,
        QPointF viewPoint, QPointF boardPoint);
    // Frame-resize mode (BoardViewFrameResize.cpp): a press while the mode is on (a handle starts
    // a frame scale, anything else leaves the mode), and each drag of a frame scale.
    void pressInFrameResize(const PointerEvent& event, QPointF viewPoint, QPointF boardPoint);
    void dragFrameScale(Interactions::FrameScale& state, QPointF boardPoint, ModifierFlags flags);

    // Drop destination: every drag of a registered type is answered as a copy; a drop goes to the
    // controller with its board point and answers whether the controller took it.
    bool performDragOperation(const Pasteboard& pasteboard, QPointF viewPoint);

protected:
    void draw(QPainter& painter, const QRectF& dirtyRect) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void drawGrid(QPainter& painter, const BoardViewGeometry& geometry, const QRectF& visible);
    // Draws the items in `visible` that reach into `dirty`, the board part of what is painted.
    void drawItems(QPainter& painter, const QRectF& visible, const QRectF& keep, const QRectF& dirty);
    void drawMarquee(QPainter& painter);
    void drawGreenHandle(QPainter& painter, QPointF point);
    void drawConfirmBar(QPainter& painter, const ConfirmBarMetrics& metrics);
    void drawEmptyHint(QPainter& painter);
    // Held by the decode callbacks: redraws while the canvas exists.
    std::function<void()> redrawCallback();

    // The press, drag and release (BoardViewPointer.cpp, BoardViewGestures.cpp).
    // Steps of the press; the bool ones answer whether they took the press.
    bool pressOnGreenHandle(QPointF p, QPointF b, bool doubleClick);
    bool pressOnSelectionGizmo(QPointF p, QPointF b, bool doubleClick);
    void pressOnItem(const BoardItemPtr& item, QPointF b, bool modifierPress);
    void pressOnEmptyBoard(QPointF b, bool modifierPress);
    void dragMove(Interactions::Move& state, QPointF b, ModifierFlags flags);
    void dragMarquee(const Interactions::Marquee& state, QPointF b);
    void dragContentPan(const Interactions::ContentPan& state, QPointF b);
    void dragZoom(const Interactions::ZoomDrag& state, QPointF p);
    void dragControlZoom(Interactions::ControlZoom& state, QPointF p);
    void dragControlRotate(Interactions::ControlRotate& state, QPointF p, QPointF b, ModifierFlags flags);
    void dragRotateCards(const Interactions::RotateCards& state, QPointF b, ModifierFlags flags);
    void dragScale(const Interactions::Scale& state, QPointF b, ModifierFlags flags);
    // Opens the controller's undo group for the press and remembers that this press did.
    void openUndoGroup();
    void closeUndoGroup(bool changed);
    // Tells the controller, which calls back selectionChanged(); redraws either way.
    void notifySelectionChanged();
    // The release's deferred action of a double click on an item: frame it with the camera.
    std::function<void()> framingAction(const ItemID& id);
    void resetCursorAfterRelease();
    // What a release does to the running gesture, with the modifiers the release sees.
    void finishPointerInteraction(ModifierFlags flags);
    // A gesture of the left button is running; other buttons leave it alone.
    bool leftInteractionRunning() const;
    bool otherButtonPanRunning() const;
    void setSelection(const ItemIDSet& ids);
    std::vector<BoardItemPtr> edgeSnapCandidates(const QRectF& grown);
    // The zones of the selection gizmo a press may rotate from, as the press finds them.
    std::optional<std::array<RotationZone, 6>> activeRotationZones() const;
    // A gesture moved or resized the note being edited: the commit keeps its geometry.
    void markEditedNoteLayoutChanged();

    BoardViewHost* m_host = nullptr;
    ActivationClickFilter m_activationClicks;
    Interaction m_interaction;
    PendingSelection m_pendingSelection;
    std::function<void()> m_pendingDoubleClick;
    QPointF m_pressOrigin{0, 0};
    bool m_didPushUndo = false;
    bool m_didChange = false;
    bool m_controlMoved = false;
    std::optional<SnapIndex> m_snapIndex;

    void clearHoverControl();
    // The record of a frame handle drag in progress, and its end without a release.
    const FrameResizeOriginal* frameScaleOriginal() const;
    void endFrameScale();
    // Ends a frame handle drag before Apply: a first drag that changed the frame becomes the
    // run's pending change, as its release would have made it.
    void finishFrameScaleForConfirm();
    // The gizmo's tooltips and cursors under a pointer that is off the hover controls.
    void updateGizmoHover(QPointF viewPoint);
    // Strictly inside a rotation zone of a usable gizmo of a selection without notes.
    bool rotationZoneHit(QPointF viewPoint) const;
    bool selectionHasNote() const;
    static void installAccessibility();
    void setHoverCursor(const QCursor& cursor);
    void drawControl(QPainter& painter, const BoardItem& item, ItemControl control, const QRectF& rect);

    // Note editing.
    BoardItemPtr editedNote() const;
    std::vector<BoardItemPtr> selectedNotes() const;
    void noteTextDidChange(const NoteText& text);
    void fitNoteEditorCard();
    void applyNoteFontSize(double size);
    void removeNoteEditor(bool restoreFocus);
    void placeNoteFormatBar();

    bool m_boardLocked = false;
    std::optional<ItemID> m_frameResizeItemID;
    std::optional<FrameResizeOriginal> m_frameResizePending;
    QSet<QString> m_heldGestureBindings;
    std::optional<ItemControl> m_hoverControl;
    std::optional<QRectF> m_hoverOverlayRect;
    bool m_suppressImageControls = false;
    std::map<ItemControl, DrawnAccessibilityElement::Ptr> m_controlAXElements;
    std::optional<QRectF> m_marqueeRect;
    std::optional<ItemID> m_hoverItemID;
    std::optional<ItemID> m_editingNoteID;
    QPointF m_contextBoardPoint{0, 0};
    QPointF m_lastMouseView{0, 0};
    bool m_hasMousePosition = false;
    AddImagesButton* m_emptyAddButton = nullptr;
    DrawDetailState m_detail;
    QPointer<NoteEditorView> m_noteEditor;
    bool m_editingNoteIsNew = false;
    QString m_editingNoteOriginalText;
    double m_editingNoteOriginalFontSize = 0;
    qint64 m_editingNoteOriginalAlignment = 0;
    QSizeF m_editingNoteOriginalSize{0, 0};
    QPointF m_editingNoteOriginalCenter{0, 0};
    bool m_editingNoteLayoutUserChanged = false;
    NoteFormatBar* m_noteFormatBar = nullptr;
    // The size the last layout saw, so a resize can pin the camera.
    QSizeF m_laidOutSize;
};

} // namespace mosaro
