#pragma once

#include "board/FocusNavigation.h"
#include "board/Scene.h"
#include "focus/FocusGeometry.h"
#include "platform/ActivationClickFilter.h"
#include "platform/DelayedWork.h"
#include "platform/View.h"

#include <QMimeData>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace mosaro {

class BadgeDot;
class BottomBarView;
class CommandSink;
class DragButton;
class FocusViewHost;
class HoverButton;
class ImageGridView;
class Label;
class ScrollView;
class Menu;
class Pasteboard;
using MenuPtr = std::shared_ptr<Menu>;

// The Focus presentation of a board window: one image of the board at a time, drawn with a view
// transform of its own (zoom, rotation, pan and a mirror about a chosen axis, kept on the item),
// with floating button bars, position and zoom labels, and the grid's header and toolbar. It keeps
// the drag gesture under way and the held gesture keys. The scene is shared with the window's
// canvas, and the navigation (which image is current, the user's grid order of the images, the
// grid selection) with the board's document; the host that shows the view is told what happened and
// carries out the edits.
class FocusView : public View
{
    Q_OBJECT
public:
    explicit FocusView(std::shared_ptr<Scene> scene,
        std::shared_ptr<FocusNavigation> navigation = std::make_shared<FocusNavigation>());
    ~FocusView() override;

    bool isFlipped() const override { return true; }

    // The host and the commands its keys run; null for a view on its own. The owner clears them
    // before it goes.
    void setHost(FocusViewHost* host, CommandSink* commands);
    std::shared_ptr<Scene> scene;
    // The image shown, the grid order and the grid selection, shared with the board's document so
    // that undo keeps and restores them.
    std::shared_ptr<FocusNavigation> navigation;

    static constexpr double gridHeaderHeight = 46;
    static constexpr double gridTileScaleStep = 0.2;
    static constexpr double gridTileScaleMin = 0.6;
    static constexpr double gridTileScaleMax = 1.8;
    static constexpr double barButtonSide = 26;
    static constexpr double barButtonPitch = 28;
    static constexpr QSizeF bottomBarSize{92, 36};
    static constexpr QSizeF topBarSize{120, 36};
    // The longest side the Focus view asks an image for, and its wait before asking for it.
    static constexpr int focusPixelLimit = 4096;
    // The share of the image area the card of a picture that cannot be decoded takes at most.
    static constexpr double undecodableCardShare = 0.6;
    static constexpr double focusDetailDelay = 0.08;
    static constexpr double doubleClickSlop = 4;
    static constexpr double zoomDragRate = 0.004;
    static constexpr double zoomButtonDragRate = 0.008;
    static constexpr double wheelRateLines = 0.06;
    static constexpr double wheelRatePrecise = 0.012;
    static constexpr double clickZoomIn = 1.25;
    static constexpr double clickZoomOut = 0.8;
    static constexpr double dimmedAlpha = 0.35;
    // Point sizes of the grid header's status lines: the selection count under the index's.
    static constexpr double gridSelectionLabelFontSize = 10;

    // ---- Bars and layout ----
    void layout() override;
    void setBottomBarVisible(bool visible);
    void setClickThrough(bool on);
    void setFilmstripShowing(bool showing);

    // ---- Navigation, the current image and refresh ----
    std::optional<ItemID> currentID() const { return navigation->currentID; }
    void setCurrentID(std::optional<ItemID> id);
    BoardItemPtr currentItem() const;
    // The image items that have a picture, in stacking order.
    std::vector<BoardItemPtr> images() const;
    // The grid order's images first, then the rest in stacking order.
    std::vector<BoardItemPtr> navigationItems() const;
    bool isGridVisible() const { return m_displayMode == DisplayMode::grid; }
    void select(const ItemID& id, bool animatedScroll = false, bool comfortScroll = true, bool scroll = true);
    void reload(std::optional<ItemID> selecting);
    void refreshFromScene();
    void refreshViewState();
    void activate();
    std::vector<ItemID> currentGridOrder() const { return navigation->gridOrder; }
    void restoreGridOrder(const std::vector<ItemID>& order);
    void applyGridOrder(const std::vector<ItemID>& order);
    bool focusDetailPending() const { return m_focusDetail.isPending(); }

    // ---- The thumbnail grid: display, selection, reordering (FocusViewGrid.cpp) ----
    bool currentGridMultiSelect() const { return navigation->gridMultiSelect; }
    ItemIDSet gridSelectionForTesting() const { return navigation->gridSelection; }
    std::vector<BoardItemPtr> gridSelectedItems() const;
    void restoreGridSelection(
        const ItemIDSet& selection, const std::optional<ItemID>& anchor, bool multiSelect);
    void selectAllGridImages();
    void clearGridSelection();
    void deleteGridSelection();
    void toggleGridView() { toggleGrid(); }
    void toggleGrid();
    void closeGridDisplay();
    void reloadGrid(bool resetScroll, bool invalidatePreviews, bool scrollToCurrent, bool forceReload);
    void setGridTileScale(double scale);
    double gridTileScale() const { return m_gridTileScale; }
    void reorderGridItem(const ItemID& id, int index);
    void focusGridTileForDrag(const ItemID& id);
    MenuPtr gridContextMenu(QPointF point);
    void gridTileClicked(const ItemID& id, ModifierFlags modifiers);
    void toggleGridSelection(const ItemID& id);
    void setGridSelectionRange(const ItemID& from, const ItemID& to);
    std::optional<ItemID> gridAnchorForExtension() const;
    void moveGridVertically(int delta, bool extending);
    void stepGridHorizontally(int delta, bool extending);
    void gridSelectAll();
    void toggleGridMultiSelect();
    void gridDelete();
    void gridDecreaseSize() { setGridTileScale(m_gridTileScale - gridTileScaleStep); }
    void gridIncreaseSize() { setGridTileScale(m_gridTileScale + gridTileScaleStep); }
    std::optional<ItemID> gridTileBeforeDeletion(const ItemIDSet& ids) const;
    ImageGridView* gridView() const { return m_gridView; }
    ScrollView* gridScroll() const { return m_gridScroll; }

    // ---- The image transform ----
    void toggleCurrentImageFlip();
    void resetCurrentImage();
    void rotateCurrentImage(double radians);
    void zoomCurrentImage(double factor);
    // The geometry of an item as drawn in this view now (its source picture at the current tier).
    FocusGeometry geometry(BoardItem& item);
    // The offset from the transform origin of an image-local point at a display scale.
    QPointF displayVector(QPointF local, double scale, BoardItem& item);
    // The rectangle the image is placed in and gesture cursors apply to: the bounds.
    QRectF imageArea() const { return bounds(); }

    // ---- Input ----
    void mouseDown(const PointerEvent& event) override;
    void mouseDragged(const PointerEvent& event) override;
    void mouseUp(const PointerEvent& event) override;
    void mouseMoved(const PointerEvent& event) override;
    void otherMouseDown(const PointerEvent& event) override;
    void otherMouseDragged(const PointerEvent& event) override;
    void otherMouseUp(const PointerEvent& event) override;
    void rightMouseDown(const PointerEvent& event) override;
    void scrollWheel(const ScrollEvent& event) override;
    void magnify(const MagnifyEvent& event) override;
    void keyDown(const KeyEvent& event) override;
    void keyUp(const KeyEvent& event) override;
    void flagsChanged(const KeyEvent& event) override;
    void previousPressed();
    void nextPressed();
    bool trackGestureKey(const KeyEvent& event, bool pressed);
    void clearHeldGestures();
    void releaseDisplayImages();
    // "arrow", "zoom", "rotate" or "openHand".
    QString gestureCursorKind(QPointF point, ModifierFlags modifiers) const;
    void applyGestureCursor(QPointF point, ModifierFlags modifiers);
    MenuPtr contextMenu();
    void menuShowInBoard();
    bool performDragOperation(const Pasteboard& pasteboard);

    // ---- Inspection members for the check modes ----
    QRectF imageAreaForTesting() const { return imageArea(); }
    bool topBarIsVisibleForTesting() const;
    QRectF topBarFrameForTesting() const;
    bool bottomBarIsVisibleForTesting() const;
    QRectF gridMenuFrameForTesting() const;
    QRectF gridHeaderFrameForTesting() const;
    QRectF gridScrollFrameForTesting() const;
    bool gridHeaderIsVisibleForTesting() const;
    bool gridMenuIsVisibleForTesting() const;
    QStringList gridToolbarTitlesForTesting() const;
    QStringList gridToolbarTooltipsForTesting() const;
    int gridToolbarButtonCountForTesting() const { return int(gridToolbarButtons().size()); }
    QRectF gridToolbarSeparatorFrameForTesting() const;
    // In the separator's coordinates.
    QRectF gridSizeUpButtonFrameForTesting() const;
    QRectF gridMultiButtonFrameForTesting() const;
    double gridScrollbarClearanceForTesting() const { return gridScrollbarClearance(); }
    double gridTileGridRightEdgeForTesting() const { return gridTileGridRightEdge(); }
    // In the grid's document, whose top is the scrolling area's top while it is not scrolled.
    QPointF gridFirstTileOriginForTesting() const;
    // In this view's coordinates; nothing when the item has no tile.
    std::optional<QPointF> gridTileCenterForTesting(const ItemID& id) const;
    double gridSelectionLabelFontSizeForTesting() const { return gridSelectionLabelFontSize; }
    // Empties the selection and its anchor; unlike clearGridSelection, Select Multiple stays.
    void gridClearSelectionForTesting();
    bool gridSelectionLabelIsVisibleForTesting() const;
    QString gridSelectionLabelTextForTesting() const;
    QRectF gridSelectionLabelFrameForTesting() const;
    QRectF indexLabelFrameForTesting() const;
    bool indexLabelIsVisibleForTesting() const;
    bool zoomStatusLabelIsVisibleForTesting() const;
    QString indexLabelTextForTesting() const;
    QString zoomStatusLabelTextForTesting() const;
    double indexLabelFontSizeForTesting() const;
    bool gridMultiSelectForTesting() const { return navigation->gridMultiSelect; }
    bool isGridActiveForTesting() const { return isGridVisible(); }
    std::vector<ItemID> gridOrderForTesting() const { return navigation->gridOrder; }
    void toggleGridForTesting() { toggleGridView(); }
    bool gridAllButtonSelectedForTesting() const;
    bool gridDeleteButtonEnabledForTesting() const;
    bool gridSizeDecreaseEnabledForTesting() const;
    bool gridSizeIncreaseEnabledForTesting() const;
    std::vector<ItemID> gridVisibleItemIDsForTesting() const;
    double gridScrollOffsetForTesting() const;
    QSizeF gridTileSizeForTesting() const;
    void flushGridScrollForTesting();
    double gridContentHeightForTesting() const;
    double gridViewportHeightForTesting() const;
    // The identity of the grid's cached thumbnail of an item; null when none is cached.
    const void* gridPreviewIdentityForTesting(const ItemID& id) const;
    void zoomForTesting(double factor, QPointF at);
    void clampPanForTesting() { clampPan(); }
    QSizeF panLimitsForTesting();
    QSizeF drawnImageExtentForTesting();
    bool resetImageEnabledForTesting() const;
    double resetImageAlphaForTesting() const;
    QString gestureCursorKindForTesting(
        QPointF point, std::optional<ModifierFlags> modifiers = std::nullopt) const;
    bool gestureHeldForTesting(const QString& gestureID) const;
    bool flipBadgeIsVisibleForTesting() const;
    QSet<QString> heldGestureBindingsForTesting() const { return m_heldGestureBindings; }
    QPointF lastEventPointForTesting() const { return m_lastEventPoint; }

    // The subviews, for the layout checks.
    HoverButton* previousButton() const { return m_previousButton; }
    HoverButton* nextButton() const { return m_nextButton; }
    HoverButton* gridButton() const { return m_gridButton; }
    HoverButton* flipButton() const { return m_flipButton; }
    HoverButton* resetImageButton() const { return m_resetImageButton; }
    DragButton* rotateButton() const { return m_rotateButton; }
    DragButton* zoomButton() const { return m_zoomButton; }
    View* flipBadge() const;
    Label* zoomStatusLabel() const { return m_zoomStatusLabel; }
    Label* indexLabel() const { return m_indexLabel; }

protected:
    void draw(QPainter& painter, const QRectF& dirtyRect) override;
    void focusOutEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    enum class DisplayMode { image, grid };
    struct NoGesture
    {
    };
    struct PanGesture
    {
        QPointF start;
        QPointF startPan;
    };
    struct ZoomGesture
    {
        QPointF start;
        double startZoom;
        QPointF fitAnchor;
    };
    struct RotateGesture
    {
        double startAngle;
        double startRotation;
    };
    using Gesture = std::variant<NoGesture, PanGesture, ZoomGesture, RotateGesture>;

    void build();
    void applyBarVisibility();
    void positionIndexLabel();
    void positionGridStatusLabels();
    void positionGridToolbar();
    std::vector<HoverButton*> gridToolbarButtons() const;
    // Room the toolbar leaves at the right for the grid's scroller, and where the tiles end.
    double gridScrollbarClearance() const;
    double gridTileGridRightEdge() const;
    void refreshGridSizeButtons();
    void refreshGridSelectionButtons();
    void updateGridSelectionLabel();
    void publishGridSelection();
    void moveGrid(std::optional<ItemID> target, bool extending, bool comfort);
    // Escape or Return in the grid: closes it and shows the current (else a selected) image.
    void openGridTarget();

    void selectIndex(int index, bool animatedScroll, bool comfortScroll, bool scroll);
    // The same with the navigation order already made: on a board of many images each making of
    // it walks them all.
    void selectAmong(const std::vector<BoardItemPtr>& items, int index, bool animatedScroll,
        bool comfortScroll, bool scroll);
    void firstVisit(BoardItem& item);
    void refreshLabels();
    void refreshLabels(const std::vector<BoardItemPtr>& order);
    void scheduleFocusDetail();
    void stepImage(int delta);
    void selectFirstOrLast(bool last);

    // The picture drawn for an item and its geometry; both read the same tier.
    ImageRef focusSource(BoardItem& item);
    // In place of the picture: the card that says it cannot be decoded.
    void drawUndecodable(QPainter& painter, const BoardItem& item);
    void clampPan();
    void zoomTo(double zoom, QPointF anchor);
    void updateToolbarState();
    bool gestureHeld(const QString& gestureID, ModifierFlags modifiers) const;
    void reportViewState();
    void zoomButtonDragged(QPointF start, QPointF current);
    void zoomButtonClicked(bool shift);
    void rotateButtonDragged(QPointF start, QPointF current, bool shift);
    void rotateButtonClicked(bool shift);
    std::function<void()> redrawCallback();

    FocusViewHost* m_host = nullptr;
    CommandSink* m_commands = nullptr;
    HoverButton* m_previousButton = nullptr;
    HoverButton* m_nextButton = nullptr;
    HoverButton* m_gridButton = nullptr;
    HoverButton* m_flipButton = nullptr;
    DragButton* m_rotateButton = nullptr;
    HoverButton* m_resetImageButton = nullptr;
    DragButton* m_zoomButton = nullptr;
    BadgeDot* m_flipBadge = nullptr;
    Label* m_indexLabel = nullptr;
    Label* m_zoomStatusLabel = nullptr;
    Label* m_gridSelectionLabel = nullptr;
    // The index label's font size in points, as set (the font keeps it in screen units).
    double m_indexLabelFontSize = 11;
    View* m_gridHeader = nullptr;
    BottomBarView* m_bottomBar = nullptr;
    BottomBarView* m_topBar = nullptr;
    bool m_pointerBarVisible = true;
    bool m_filmstripShowing = false;
    bool m_clickThrough = false;
    ScrollView* m_gridScroll = nullptr;
    ImageGridView* m_gridView = nullptr;
    BottomBarView* m_gridToolbar = nullptr;
    HoverButton* m_gridSizeDownButton = nullptr;
    HoverButton* m_gridSizeUpButton = nullptr;
    View* m_gridToolbarSeparator = nullptr;
    HoverButton* m_gridMultiButton = nullptr;
    HoverButton* m_gridAllButton = nullptr;
    HoverButton* m_gridDeleteButton = nullptr;
    double m_gridTileScale = 1.0;
    std::optional<bool> m_lastFlipActive;
    Gesture m_gesture = NoGesture{};
    bool m_liveEditActive = false;
    QSet<QString> m_heldGestureBindings;
    DisplayMode m_displayMode = DisplayMode::image;
    DelayedWork m_focusDetail;
    std::optional<double> m_zoomButtonStartZoom;
    std::optional<double> m_rotateButtonStartRotation;
    std::optional<double> m_rotateButtonStartAngle;
    QPointF m_lastEventPoint{0, 0};
    ActivationClickFilter m_activationClicks;
    std::function<void()> m_pendingDoubleClick;
    QPointF m_pressOrigin{0, 0};
};

} // namespace mosaro
