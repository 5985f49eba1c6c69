#pragma once

#include "board/BoardItem.h"
#include "board/Scene.h"
#include "canvas/DrawnAccessibilityElement.h"
#include "focus/DisplayLinkTicker.h"
#include "platform/View.h"

#include <QHash>
#include <QPointer>
#include <functional>
#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace mosaro {

class ScrollView;

// The thumbnail grid of the Focus view: the images as rounded tiles in rows of a width that
// follows the tile scale, the selected tiles outlined, the current image and animated images
// badged. It keeps its tiles' layout, a bounded cache of tile thumbnails, and the pointer state of
// a click or of a drag that reorders tiles (with a floating ghost, an insertion caret and edge
// autoscroll), and it eases animated scrolls. The Focus view fills it and hears its callbacks.
class ImageGridView : public View
{
    Q_OBJECT
public:
    explicit ImageGridView(QWidget* parent = nullptr);
    ~ImageGridView() override;

    bool isFlipped() const override { return true; }

    static constexpr double padding = 12;
    static constexpr double topInset = 8;
    static constexpr double gap = 10;
    static constexpr double baseTile = 120;
    static constexpr double dragThreshold = 4;
    static constexpr qint64 thumbnailByteLimit = 100'663'296;
    static constexpr int thumbnailPixelCap = 1024;

    struct Metrics
    {
        int columns = 1;
        double tileWidth = 0;
        double spacing = 0;
        double tileHeight = 0;
        double contentHeight = 0;
    };
    struct Cell
    {
        QRectF rect;
        BoardItemPtr item;
    };
    struct Pressed
    {
        ItemID id;
        QPointF start;
    };
    struct Dragging
    {
        ItemID id;
        std::optional<int> target;
    };
    struct Idle
    {
    };
    using DragState = std::variant<Idle, Pressed, Dragging>;

    std::vector<BoardItemPtr> items;
    std::optional<ItemID> currentID;
    std::function<void(const ItemID&, ModifierFlags)> onSelect;
    std::function<void(const ItemID&, int)> onReorder;
    std::function<void(const ItemID&)> onDragBegin;
    std::function<void(const ItemID&)> onActivate;
    ItemIDSet selectedIDs;
    bool selectionMode = false;
    double tileScale = 1;
    std::optional<double> scrollTargetY;

    int columns() const { return m_columns; }
    const std::vector<Cell>& cells() const { return m_cells; }
    const DragState& dragState() const { return m_dragState; }
    DisplayLinkTicker& ticker() { return m_ticker; }

    Metrics metrics(double width) const;
    void reload();
    void updateSelection(const ItemIDSet& ids, bool mode);
    void updateCurrent(const std::optional<ItemID>& id);
    void cancelMotion();
    void clearPreviewCache();
    void scrollToCurrent(bool animated, bool comfort);
    void applyScroll(double y);
    std::optional<ItemID> itemID(const ItemID& from, int rowOffset) const;
    std::optional<ItemID> itemIDHorizontally(const ItemID& from, int columnOffset) const;
    std::optional<QRectF> cellRect(const ItemID& id) const;

    // The largest tier a thumbnail is made from.
    static constexpr int thumbnailSourceLimit = 4096;

    // Tile thumbnails: made from the item's display tiers at the tile size, kept by item id under
    // a 96 MiB budget, oldest dropped first. The tier is decoded, and then framed and scaled to
    // the tile, on the decoding queue (lower urgency first), and the tile redrawn when it is in;
    // until then, or when it does not decode, there is no thumbnail.
    ImageRef thumbnail(BoardItem& item, QSizeF box, double urgency = 0);
    void ensureThumbnailSpace(QSizeF box);
    ImageRef cacheThumbnail(ImageRef image, const ItemID& id, qint64 cost);
    ImageRef cachedThumbnail(const ItemID& id) const { return m_thumbnailCache.value(id); }
    qint64 thumbnailBytes() const { return m_thumbnailBytes; }
    int thumbnailCount() const { return int(m_thumbnailCache.size()); }

    // The insertion index for a point: before the nearest tile when the point is left of its
    // centre, else after it.
    int targetIndex(QPointF point) const;
    bool isAutoscrolling() const;
    void tick(double dt);
    bool tickAutoscroll(double dt);
    void startTicker();

    void mouseDown(const PointerEvent& event) override;
    void mouseDragged(const PointerEvent& event) override;
    void mouseUp(const PointerEvent& event) override;
    void otherMouseDown(const PointerEvent& event) override;
    void otherMouseDragged(const PointerEvent& event) override;
    void otherMouseUp(const PointerEvent& event) override;
    void scrollWheel(const ScrollEvent& event) override;

    // One accessibility element per tile, in tile order, kept across calls while the tile exists.
    std::vector<DrawnAccessibilityElement*> accessibilityTiles();

    bool ghostIsVisibleForTesting() const;
    QRectF caretFrameForTesting() const;

protected:
    void draw(QPainter& painter, const QRectF& dirtyRect) override;
    // The right button opens the Focus view's menu over the tiles too; a right press in the middle
    // of a tile's press or drag, or of a pan by hand, stays here and the gesture goes on.
    bool passesButtonOn(Qt::MouseButton button) const override { return button == Qt::RightButton; }

private:
    static void installAccessibility();
    ScrollView* enclosingScrollView() const;
    void updateDragFeedback(const ItemID& id, QPointF point, int target);
    void refreshAutoscroll();
    void markTile(const ItemID& id);
    double backingScale() const;

    int m_columns = 1;
    std::vector<Cell> m_cells;
    QHash<ItemID, ImageRef> m_thumbnailCache;
    // Thumbnails being made on the decoding queue, and the tile-size generation they belong to.
    QHash<ItemID, std::shared_ptr<DecodeJob>> m_thumbnailJobs;
    quint64 m_thumbnailGeneration = 0;
    std::vector<ItemID> m_thumbnailOrder;
    QHash<ItemID, qint64> m_thumbnailCost;
    qint64 m_thumbnailBytes = 0;
    QSizeF m_thumbnailBoxSize{0, 0};
    double m_thumbnailBackingScale = 0;
    DisplayLinkTicker m_ticker;
    std::optional<double> m_autoscrollHeldSince;
    double m_autoscrollRemainder = 0;
    View* m_dragGhost = nullptr;
    ImageRef m_ghostImage;
    View* m_dragCaret = nullptr;
    DragState m_dragState = Idle{};
    struct MiddleDrag
    {
        QPointF point;
        double origin;
    };
    std::optional<MiddleDrag> m_middleDragStart;
    std::optional<QPointF> m_lastDragWindowPoint;
    std::map<ItemID, DrawnAccessibilityElement::Ptr> m_tileAXElements;
};

} // namespace mosaro
