/*
 * Lays the items out as equal tiles and paints them from a byte-limited thumbnail cache, with
 * decoding and scaling sent to a queue. A missing thumbnail is requested while drawing, and its
 * arrival marks the tile for another draw, so pictures appear in stages. reload() builds the cells
 * that drawing, hit testing and drag targets read, and has to follow a change of items or tile
 * size. A drag goes from idle to pressed to dragging, and one ticker drives both autoscroll during
 * a drag and the animated scroll to the current tile.
 */
#include "focus/ImageGridView.h"

#include "board/PictureFraming.h"
#include "board/UndecodableCard.h"
#include "focus/GridAutoscroll.h"
#include "focus/GridNavigator.h"
#include "focus/ScrollView.h"
#include "platform/Appearance.h"
#include "platform/DecodingQueue.h"
#include "platform/Fonts.h"
#include "platform/Image.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <limits>

namespace mosaro {

namespace {

// The floating copy of the dragged tile; the pointer passes through it.
class DragGhostView : public View
{
public:
    DragGhostView()
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAlphaValue(0.92);
    }
    ImageRef image;

protected:
    void draw(QPainter& painter, const QRectF&) override
    {
        if (!image || image->size().isEmpty())
            return;
        const QRectF area(0, 0, width(), height());
        // Fits the picture inside the tile without distortion; the ghost has the tile's size, not
        // the picture's.
        const double s = std::min(area.width() / image->width(), area.height() / image->height());
        const QSizeF size(image->width() * s, image->height() * s);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(
            QRectF(area.center() - QPointF(size.width() / 2, size.height() / 2), size), image->pixels());
    }
};

} // namespace

ImageGridView::ImageGridView(QWidget* parent)
    : View(parent)
{
    installAccessibility();
    setFocusPolicy(Qt::NoFocus);
    // Qt does not clear the background for such a widget, so draw() must fill the dirty area
    // before anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* ghost = new DragGhostView();
    // Other methods cast this member back to DragGhostView without a check, so it must keep that
    // type.
    m_dragGhost = ghost;
    m_dragCaret = new View();
    m_dragCaret->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_dragCaret->setBackgroundColor(Appearance::color(Appearance::NamedColor::controlAccent));
    m_dragCaret->setCornerRadius(1);
    addSubview(m_dragGhost);
    addSubview(m_dragCaret);
    m_dragGhost->setHidden(true);
    m_dragCaret->setHidden(true);
}

ImageGridView::~ImageGridView()
{
    m_ticker.stop();
}

ScrollView* ImageGridView::enclosingScrollView() const
{
    // The grid finds its scroll view only as its direct parent; placed deeper, it would neither
    // scroll nor autoscroll.
    return qobject_cast<ScrollView*>(parentWidget());
}

double ImageGridView::backingScale() const
{
    const double scale = devicePixelRatioF();
    return scale > 0 ? scale : 2;
}

ImageGridView::Metrics ImageGridView::metrics(double width) const
{
    Metrics m;
    const double available = std::max(1.0, width - 2 * padding);
    m.tileWidth = std::min(available, std::max(1.0, tileScale * baseTile));
    // A row of n tiles needs n - 1 gaps, which is why one gap is added before dividing. With 500
    // available, a gap of 10 and tiles 100 wide, 510 / 110 gives 4 columns.
    m.columns = int((available + gap) / (gap + m.tileWidth));
    if (m.columns < 2) {
        // A single column has no neighbour to space, and the division by columns - 1 below would
        // be by zero.
        m.columns = 1;
        m.spacing = 0;
    } else {
        // The leftover width is spread between the columns so the last one ends at the right
        // padding: in that example 100 / 3, about 33 points.
        m.spacing = std::max(gap, (available - m.columns * m.tileWidth) / (m.columns - 1));
    }
    // Division rounded up: 9 items in 4 columns need 3 rows.
    const int rows = (int(items.size()) + m.columns - 1) / m.columns;
    m.tileHeight = 0.8 * m.tileWidth;
    // An empty grid still gets the height of one row, which leaves room for its message.
    m.contentHeight = std::max(rows, 1) * m.tileHeight + 20 + std::max(rows - 1, 0) * gap;
    return m;
}

void ImageGridView::reload()
{
    const double w = std::max(1.0, bounds().width());
    const Metrics m = metrics(w);
    // Kept for arrow-key moves, so they use the column count that is on screen.
    m_columns = m.columns;
    setFrameSize(QSizeF(w, std::max(120.0, m.contentHeight)));
    // A changed tile size empties the thumbnail cache here, before the new cells are drawn.
    ensureThumbnailSpace(QSizeF(m.tileWidth, m.tileHeight));
    m_cells.clear();
    for (size_t i = 0; i < items.size(); ++i) {
        const int column = int(i) % m.columns;
        const int row = int(i) / m.columns;
        m_cells.push_back(Cell{QRectF(padding + column * (m.tileWidth + m.spacing),
                                   topInset + row * (m.tileHeight + gap), m.tileWidth, m.tileHeight),
            items[i]});
    }
    if (ScrollView* scroll = enclosingScrollView())
        scroll->tile();
    update();
}

std::optional<QRectF> ImageGridView::cellRect(const ItemID& id) const
{
    // A linear search that stops at the first match; an item not yet laid out by reload() has no
    // rectangle.
    for (const Cell& cell : m_cells)
        if (cell.item->id() == id)
            return cell.rect;
    return std::nullopt;
}

void ImageGridView::markTile(const ItemID& id)
{
    // The margin takes in the half of the selection outline that falls outside the tile.
    if (const auto rect = cellRect(id))
        update(rect->adjusted(-4, -4, 4, 4).toAlignedRect());
}

void ImageGridView::updateSelection(const ItemIDSet& ids, bool mode)
{
    selectionMode = mode;
    // Worked out before selectedIDs is replaced. Going from A and B to B and C repaints A and C,
    // while B keeps its pixels.
    ItemIDSet changed = (selectedIDs - ids) + (ids - selectedIDs);
    selectedIDs = ids;
    for (const ItemID& id : changed)
        markTile(id);
}

void ImageGridView::updateCurrent(const std::optional<ItemID>& id)
{
    if (id == currentID)
        return;
    // The old id is copied before the overwrite, because its tile has to lose the dot while the
    // new one gains it.
    const std::optional<ItemID> old = currentID;
    currentID = id;
    if (old)
        markTile(*old);
    if (id)
        markTile(*id);
}

void ImageGridView::cancelMotion()
{
    scrollTargetY.reset();
    m_autoscrollHeldSince.reset();
    m_autoscrollRemainder = 0;
    // The drag is dropped without onReorder. Until the next press on a tile, further drag events
    // find the idle state and are ignored.
    m_dragState = Idle{};
    m_dragGhost->setHidden(true);
    m_dragCaret->setHidden(true);
    static_cast<DragGhostView*>(m_dragGhost)->image.reset();
    m_ticker.stop();
}

void ImageGridView::clearPreviewCache()
{
    // Thumbnails being made for the old tile size are dropped when they arrive.
    ++m_thumbnailGeneration;
    // The jobs, pictures, order, costs and byte total describe one another, so they are emptied
    // together.
    m_thumbnailJobs.clear();
    m_thumbnailCache.clear();
    m_thumbnailOrder.clear();
    m_thumbnailCost.clear();
    m_thumbnailBytes = 0;
}

void ImageGridView::applyScroll(double y)
{
    ScrollView* scroll = enclosingScrollView();
    if (!scroll)
        return;
    const double maxOffset = std::max(0.0, bounds().height() - scroll->bounds().height());
    // Keeps the offset within the content: a grid 1000 high in a 400 high view scrolls from 0 to
    // 600, and one shorter than the view stays at 0.
    const double offset = std::min(std::max(0.0, y), maxOffset);
    if (std::abs(offset - scroll->offset()) > 0.001)
        scroll->setOffset(offset);
}

void ImageGridView::scrollToCurrent(bool animated, bool comfort)
{
    ScrollView* scroll = enclosingScrollView();
    const std::optional<QRectF> cell = currentID ? cellRect(*currentID) : std::nullopt;
    if (!scroll || !cell)
        return;
    const QRectF visible = scroll->visibleRect();
    if (!(visible.height() > 0) || !(bounds().height() > 0))
        return;
    // A tenth of the view's height, held between 12 and 48: 300 gives 30, 100 gives 12 and 600
    // gives 48.
    const double margin = comfort ? std::min(48.0, std::max(12.0, 0.1 * visible.height())) : 0;
    double target = visible.top();
    // Moves as little as needed. With 200 to 500 visible, a margin of 30 and a tile from 480 to
    // 560, the target is 560 + 30 - 300 = 290. A tile already inside the margins leaves the target
    // where it is. The top edge is tested first, so it wins when both edges are out of view.
    if (visible.top() > cell->top() - margin)
        target = cell->top() - margin;
    else if (visible.bottom() < cell->bottom() + margin)
        target = cell->bottom() + margin - visible.height();
    const double y = std::min(std::max(0.0, bounds().height() - visible.height()), std::max(0.0, target));
    if (animated) {
        // Half a point or less counts as already there, the same tolerance at which tick() ends
        // the animation.
        if (std::abs(y - visible.top()) > 0.5) {
            scrollTargetY = y;
            startTicker();
            return;
        }
        scrollTargetY.reset();
    } else {
        // A jump cancels an animated scroll, which would otherwise pull the view back to its older
        // target.
        scrollTargetY.reset();
        applyScroll(y);
    }
    // The ticker is shared, so it keeps running while a drag is autoscrolling.
    if (!isAutoscrolling())
        m_ticker.stop();
}

std::optional<ItemID> ImageGridView::itemID(const ItemID& from, int rowOffset) const
{
    const auto it = std::find_if(
        items.begin(), items.end(), [&from](const BoardItemPtr& item) { return item->id() == from; });
    if (it == items.end() || rowOffset == 0)
        return std::nullopt;
    // The column count is raised to at least 1, so a grid that has not been laid out is treated as
    // a single column.
    const auto index = GridNavigator::verticalTargetIndex(
        int(it - items.begin()), int(items.size()), std::max(m_columns, 1), rowOffset);
    return index ? std::optional<ItemID>(items[size_t(*index)]->id()) : std::nullopt;
}

std::optional<ItemID> ImageGridView::itemIDHorizontally(const ItemID& from, int columnOffset) const
{
    const auto it = std::find_if(
        items.begin(), items.end(), [&from](const BoardItemPtr& item) { return item->id() == from; });
    // An id no longer among the items gives no target.
    if (it == items.end() || columnOffset == 0)
        return std::nullopt;
    const auto index = GridNavigator::horizontalTargetIndex(
        int(it - items.begin()), int(items.size()), std::max(m_columns, 1), columnOffset);
    return index ? std::optional<ItemID>(items[size_t(*index)]->id()) : std::nullopt;
}

// MARK: thumbnails

void ImageGridView::ensureThumbnailSpace(QSizeF box)
{
    const double scale = backingScale();
    // The comparison is with the size the cache was made for, not the last one asked for, so small
    // changes cannot add up unnoticed.
    if (std::abs(scale - m_thumbnailBackingScale) <= 0.01
        && std::abs(box.width() - m_thumbnailBoxSize.width()) <= 0.5
        && std::abs(box.height() - m_thumbnailBoxSize.height()) <= 0.5)
        return;
    m_thumbnailBackingScale = std::max(1.0, scale);
    m_thumbnailBoxSize = box;
    clearPreviewCache();
}

ImageRef ImageGridView::cacheThumbnail(ImageRef image, const ItemID& id, qint64 cost)
{
    // Replacing an entry first takes out its old cost and place in the order; otherwise its bytes
    // would count twice and its id would be queued twice for removal.
    if (m_thumbnailCache.contains(id)) {
        m_thumbnailBytes -= m_thumbnailCost.value(id);
        m_thumbnailOrder.erase(
            std::remove(m_thumbnailOrder.begin(), m_thumbnailOrder.end(), id), m_thumbnailOrder.end());
    }
    m_thumbnailCache.insert(id, image);
    m_thumbnailCost.insert(id, cost);
    m_thumbnailOrder.push_back(id);
    m_thumbnailBytes += cost;
    // The newest entry stays, even alone over the budget.
    while (m_thumbnailBytes > thumbnailByteLimit && m_thumbnailOrder.size() >= 2) {
        // Entries leave in the order they were inserted, not by last use. With a limit of 100 and
        // costs of 40, 50 and then 30, the 40 goes and 80 remain. The id is copied because the
        // erase removes the element it came from.
        const ItemID oldest = m_thumbnailOrder.front();
        m_thumbnailOrder.erase(m_thumbnailOrder.begin());
        m_thumbnailCache.remove(oldest);
        if (m_thumbnailCost.contains(oldest))
            m_thumbnailBytes -= m_thumbnailCost.take(oldest);
    }
    return image;
}

namespace {

// A tile's thumbnail made from the picture the item holds: framed as it sits in its card and
// scaled to the tile. Runs on the decoding queue. Nothing when the picture has no pixels.
struct ThumbnailMaking
{
    // The members are held by value or shared reference, so the work on the queue touches neither
    // the item nor the grid.
    ImageRef cropped;
    PictureFraming framing;
    bool wholePicture = false;
    int target = 0;
    QSizeF box;
    double pixelScale = 1;

    std::pair<ImageRef, qint64> make() const
    {
        const ImageRef source = framing.render(cropped, std::max(target, 32));
        if (!source || source->width() == 0 || source->height() == 0)
            return {};
        const QImage pixels = source->pixels();
        if (pixels.isNull())
            return {};
        // An uncropped picture no larger than the target is used as it is, without a scaled copy.
        // Its cost is the real size of its rows.
        if (wholePicture && target >= std::max(source->width(), source->height()))
            return {source, qint64(pixels.bytesPerLine()) * pixels.height()};
        const double s = std::min(box.width() / source->width(), box.height() / source->height());
        // Written as a negation so that NaN is refused along with zero.
        if (!(s > 0))
            return {};
        double tw = std::max(1.0, source->width() * s);
        double th = std::max(1.0, source->height() * s);
        // Shrinks both sides equally when the longer one passes the cap. A 300 by 200 thumbnail at
        // scale 2 is 600 by 400 pixels; were the cap 400, it would become 400 by 267.
        const double k
            = std::min(1.0, ImageGridView::thumbnailPixelCap / std::max(pixelScale * tw, pixelScale * th));
        tw *= k;
        th *= k;
        const QSize pixelSize(
            std::max(1, int(std::lround(pixelScale * tw))), std::max(1, int(std::lround(pixelScale * th))));
        // The size already has the right proportions, so the aspect ratio is ignored here and
        // rounding cannot shrink one side again.
        ImageRef thumb
            = Image::fromPixels(pixels.scaled(pixelSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        if (!thumb)
            return {};
        // The cost is counted at four bytes a pixel: 150 by 100 is 60000.
        return {thumb, qint64(pixelSize.width()) * pixelSize.height() * 4};
    }
};

} // namespace

ImageRef ImageGridView::thumbnail(BoardItem& item, QSizeF box, double urgency)
{
    // This comes before the lookup, because a changed box or display scale makes the cached
    // pictures the wrong size. A call then returns the cached picture, or null while a decode or a
    // scaling job is still to finish. Each finished stage marks the tile, and the draw that
    // follows calls this again and moves on to the next stage.
    ensureThumbnailSpace(box);
    if (const ImageRef cached = m_thumbnailCache.value(item.id()))
        return cached;
    if (!(box.width() > 0) || !(box.height() > 0))
        return nullptr;
    // Its thumbnail is being made.
    if (m_thumbnailJobs.contains(item.id()))
        return nullptr;
    const double pixelScale = std::max(m_thumbnailBackingScale, 1.0);
    // The longest side wanted, in pixels: a 200 by 160 tile at scale 2 asks for 400, unless the
    // cap is lower.
    const int target
        = std::min(thumbnailPixelCap, int(std::lround(std::max(box.width(), box.height()) * pixelScale)));
    // The item's sides are raised to at least 1, so an empty size does not divide by zero.
    const double fit = std::min(
        box.width() / std::max(item.size().width(), 1.0), box.height() / std::max(item.size().height(), 1.0));
    const int limit = std::min(item.displayPixelLimit(fit * pixelScale), thumbnailSourceLimit);
    // Pictures are decoded at the tile's size on the decoding queue, never here; the tile shows a
    // placeholder until its picture is published and the tile is drawn again.
    QPointer<ImageGridView> self(this);
    // The callbacks carry a copy of the id and a guarded pointer, since they may run after the
    // item or the grid is gone.
    const ItemID id = item.id();
    const std::optional<int> available = item.availableDisplayLimit(
        limit, /*needsImmediatePreview=*/false, /*allowDecode=*/true,
        [self, id] {
            if (self)
                self->markTile(id);
        },
        urgency);
    const QSizeF pixels = item.imageSize();
    // A small picture cannot reach the limit, so its own longest side is enough: 300 for a 300 by
    // 200 picture under a limit of 512. Waiting for the full limit would keep its placeholder
    // forever.
    const int wanted = std::min(limit, int(std::max(pixels.width(), pixels.height())));
    if (!available || *available < wanted)
        return nullptr;
    // A tier the queue could not decode stays recorded, so it is neither decoded here nor asked
    // for again at every draw.
    if (item.failedLimit() == wanted)
        return nullptr;
    const ImageRef cropped = item.croppedImage(*available);
    // The grid keeps only its own thumbnail, never the item's decoded tiers: the making holds
    // the picture it needs.
    item.releaseDisplayImages();
    if (!cropped)
        return nullptr;

    // Framing and scaling happen on the decoding queue as well; the tile is drawn again when the
    // thumbnail is in.
    const ThumbnailMaking making{
        cropped, item.framing(), item.crop() == QRectF(0, 0, 1, 1), target, box, pixelScale};
    // Taken now and compared on arrival, so a thumbnail for a tile size since given up is not
    // cached.
    const quint64 generation = m_thumbnailGeneration;
    // The closure needs its own job to recognise itself, but the job exists only after add()
    // returns, so it is passed through this shared slot. The slot is weak because a strong
    // reference would make the job keep itself alive through its closure.
    auto job = std::make_shared<std::weak_ptr<DecodeJob>>();
    DecodeJobRef added = DecodingQueue::shared().add(
        [making, self, id, generation, job](const DecodeJob&) -> DecodingQueue::Publish {
            const std::pair<ImageRef, qint64> made = making.make();
            return [made, self, id, generation, job] {
                if (!self)
                    return;
                // Just the job still registered for this id may publish. One that was cleared or
                // replaced leaves without touching the newer entry.
                const DecodeJobRef current = job->lock();
                if (!current || self->m_thumbnailJobs.value(id) != current)
                    return;
                self->m_thumbnailJobs.remove(id);
                // A failed making clears its entry but does not mark the tile, so a failure does
                // not start a loop of repaints.
                if (generation != self->m_thumbnailGeneration || !made.first)
                    return;
                self->cacheThumbnail(made.first, id, made.second);
                self->markTile(id);
            };
        },
        {urgency, size_t(std::max<qint64>(0, cropped->cost()))});
    *job = added;
    // Registering the job is what stops further draws from queueing the same thumbnail, and
    // publishing compares against this entry, so it has to be in place before the result arrives.
    m_thumbnailJobs.insert(id, added);
    return nullptr;
}

// MARK: drawing

void ImageGridView::draw(QPainter& painter, const QRectF& dirtyRect)
{
    painter.fillRect(dirtyRect, QColor::fromRgbF(0.075f, 0.075f, 0.075f, 1));
    if (items.empty()) {
        const QString text = QStringLiteral("No images \u2014 add some to the board");
        const QFont font = Fonts::system(13);
        const QFontMetricsF metrics(font);
        const QSizeF size(metrics.horizontalAdvance(text), metrics.height());
        painter.setFont(font);
        painter.setPen(Appearance::color(Appearance::NamedColor::secondaryLabel));
        painter.drawText(
            QRectF(QPointF((bounds().width() - size.width()) / 2, (bounds().height() - size.height()) / 2),
                size),
            Qt::AlignCenter, text);
        return;
    }
    std::optional<ItemID> dragged;
    // A press alone does not dim the tile; that starts once the pointer has passed the drag
    // threshold.
    if (const auto* dragging = std::get_if<Dragging>(&m_dragState))
        dragged = dragging->id;
    // Widened so that tiles just outside the dirty area redraw the outlines that reach into it.
    const QRectF paintArea = dirtyRect.intersected(bounds()).adjusted(-4, -4, 4, 4);
    const QColor accent = Appearance::color(Appearance::NamedColor::controlAccent);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Cell& cell : m_cells) {
        const QRectF r = cell.rect;
        if (!r.intersects(paintArea))
            continue;
        QPainterPath path;
        path.addRoundedRect(r, 6, 6);
        const bool selected = selectedIDs.contains(cell.item->id());
        if (selected) {
            QColor fill = accent;
            fill.setAlphaF(0.14f);
            painter.fillPath(path, fill);
        }
        // Tiles nearest the middle of what is drawn are decoded first.
        const QPointF offset = r.center() - paintArea.center();
        // The squared distance sorts the same way as the distance and spares a square root.
        const double urgency = QPointF::dotProduct(offset, offset);
        if (const ImageRef image = thumbnail(*cell.item, r.size(), urgency);
            image && !image->size().isEmpty()) {
            const double s = std::min(r.width() / image->width(), r.height() / image->height());
            const QSizeF size(image->width() * s, image->height() * s);
            // Saved and restored so the clip to the rounded tile does not cut the badges and the
            // outline drawn later.
            painter.save();
            painter.setClipPath(path);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(
                QRectF(r.center() - QPointF(size.width() / 2, size.height() / 2), size), image->pixels());
            painter.restore();
        } else if (cell.item->pictureUndecodable()) {
            painter.save();
            painter.setClipPath(path);
            UndecodableCard::draw(painter, r);
            painter.restore();
        } else {
            painter.fillPath(path, QColor::fromRgbF(1, 1, 1, 0.06f));
        }
        if (cell.item->supportsPlayback()) {
            const QRectF circle(r.right() - 24, r.top() + 6, 18, 18);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.6f));
            painter.drawEllipse(circle);
            QPainterPath triangle;
            // The triangle reaches 3 points left and 5 right of the centre, which puts its
            // centroid close to the middle of the circle.
            triangle.moveTo(circle.center().x() - 3, circle.top() + 5);
            triangle.lineTo(circle.center().x() - 3, circle.bottom() - 5);
            triangle.lineTo(circle.center().x() + 5, circle.center().y());
            triangle.closeSubpath();
            painter.fillPath(triangle, QColor::fromRgbF(1, 1, 1, 0.95f));
        }
        // Stroked after the picture, which would otherwise cover the inner half of the line.
        if (selected)
            painter.strokePath(path, QPen(accent, 2.5));
        if (currentID == cell.item->id()) {
            const QRectF dot(r.left() + 7, r.top() + 7, 9, 9);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.55f));
            painter.drawEllipse(dot.adjusted(-2, -2, 2, 2));
            painter.setBrush(accent);
            painter.drawEllipse(dot);
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.95f), 1));
            painter.drawEllipse(dot.adjusted(1, 1, -1, -1));
        }
        // Last of all, so the tile being dragged is dimmed together with its badge, dot and
        // outline.
        if (dragged == cell.item->id())
            painter.fillPath(path, QColor::fromRgbF(0, 0, 0, 0.45f));
    }
}

// MARK: pointer

int ImageGridView::targetIndex(QPointF point) const
{
    // The result is an insertion position from 0 to the item count, with the dragged tile still
    // counted in its place. The nearest tile's centre decides: left of it means before, otherwise
    // after, so a point right of the centre of tile 3 gives 4. An empty grid gives 0.
    int result = int(items.size());
    double best = std::numeric_limits<double>::max();
    for (size_t i = 0; i < m_cells.size(); ++i) {
        const QPointF c = m_cells[i].rect.center();
        const double distance = QLineF(point, c).length();
        // A strict comparison, so of two equally near tiles the earlier one is kept.
        if (distance < best) {
            best = distance;
            result = c.x() > point.x() ? int(i) : int(i) + 1;
        }
    }
    return result;
}

void ImageGridView::updateDragFeedback(const ItemID& id, QPointF point, int target)
{
    const std::optional<QRectF> cell = cellRect(id);
    if (!cell)
        return;
    auto* ghost = static_cast<DragGhostView*>(m_dragGhost);
    ghost->setFrame(QRectF(point - QPointF(cell->width() / 2, cell->height() / 2), cell->size()));
    for (const Cell& c : m_cells)
        if (c.item->id() == id) {
            // The picture may still be null while it is being made; later drag events and
            // autoscroll ticks ask again and fill the ghost in.
            const ImageRef image = thumbnail(*c.item, c.rect.size());
            if (image != ghost->image) {
                ghost->image = image;
                ghost->update();
            }
            break;
        }
    ghost->setHidden(false);
    ghost->raise();

    QRectF caret;
    if (!m_cells.empty()) {
        // A position past the last tile has no tile to stand before, so the caret goes to the
        // right of the last one. In a grid of 4 columns, target 4 puts it at the start of the
        // second row, even with the pointer at the end of the first.
        const bool before = target < int(m_cells.size());
        const QRectF reference = before ? m_cells[size_t(target)].rect : m_cells.back().rect;
        // The caret is 2 points wide and centred 5 points from the tile's edge.
        const double x = before ? reference.left() - 5 - 1 : reference.right() + 5 - 1;
        caret = QRectF(x, reference.top(), 2, reference.height());
    }
    m_dragCaret->setHidden(caret.isEmpty());
    if (!caret.isEmpty()) {
        m_dragCaret->setFrame(caret);
        // Raised after the ghost, so the insertion mark stays visible above it.
        m_dragCaret->raise();
    }
}

void ImageGridView::mouseDown(const PointerEvent& event)
{
    // A press takes over from whatever was moving, so the tile under the pointer does not slide
    // away before the release.
    scrollTargetY.reset();
    m_autoscrollHeldSince.reset();
    m_autoscrollRemainder = 0;
    m_ticker.stop();
    m_lastDragWindowPoint = event.locationInWindow;
    m_dragGhost->setHidden(true);
    m_dragCaret->setHidden(true);
    for (const Cell& cell : m_cells)
        if (cell.rect.contains(event.location)) {
            // Not a selection yet: the release decides between a click and a drop.
            m_dragState = Pressed{cell.item->id(), event.location};
            return;
        }
}

void ImageGridView::mouseDragged(const PointerEvent& event)
{
    // Kept in window coordinates, because during autoscroll the grid moves under a pointer that
    // stands still and the grid point has to be worked out again on each tick.
    m_lastDragWindowPoint = event.locationInWindow;
    const QPointF p = event.location;
    const int target = targetIndex(p);
    ItemID id;
    if (const auto* pressed = std::get_if<Pressed>(&m_dragState)) {
        if (QLineF(pressed->start, p).length() <= dragThreshold)
            return;
        // The id is copied before the state is assigned, since the pointer looks into the variant
        // that the next line overwrites.
        id = pressed->id;
        m_dragState = Dragging{id, target};
        // Called after the state has changed, so a callback finds the drag already under way.
        if (onDragBegin)
            onDragBegin(id);
        markTile(id);
    } else if (const auto* dragging = std::get_if<Dragging>(&m_dragState)) {
        id = dragging->id;
        m_dragState = Dragging{id, target};
    } else {
        return;
    }
    updateDragFeedback(id, p, target);
    refreshAutoscroll();
}

void ImageGridView::mouseUp(const PointerEvent& event)
{
    scrollTargetY.reset();
    m_autoscrollHeldSince.reset();
    m_autoscrollRemainder = 0;
    m_lastDragWindowPoint.reset();
    m_dragGhost->setHidden(true);
    m_dragCaret->setHidden(true);
    static_cast<DragGhostView*>(m_dragGhost)->image.reset();
    // The grid is idle before any callback runs, so onReorder or onSelect may change the items or
    // reload without meeting a half-finished drag.
    const DragState old = std::exchange(m_dragState, Idle{});
    if (const auto* dragging = std::get_if<Dragging>(&old)) {
        markTile(dragging->id);
        // The position passed on was computed with the dragged tile still in the list; the
        // receiver has to allow for its removal.
        if (dragging->target && onReorder)
            onReorder(dragging->id, *dragging->target);
    } else if (const auto* pressed = std::get_if<Pressed>(&old)) {
        if (onSelect)
            onSelect(pressed->id, event.modifierFlags);
    }
    m_ticker.stop();
}

void ImageGridView::otherMouseDown(const PointerEvent& event)
{
    // Other buttons than the middle one stop the motion too, though they start nothing.
    scrollTargetY.reset();
    m_autoscrollHeldSince.reset();
    m_autoscrollRemainder = 0;
    m_ticker.stop();
    ScrollView* scroll = enclosingScrollView();
    if (event.button != MouseButton::middle || !scroll)
        return;
    m_middleDragStart = MiddleDrag{event.locationInWindow, scroll->offset()};
    setCursor(Qt::ClosedHandCursor);
}

void ImageGridView::otherMouseDragged(const PointerEvent& event)
{
    ScrollView* scroll = enclosingScrollView();
    if (event.button != MouseButton::middle || !m_middleDragStart || !scroll)
        return;
    // Window y grows upward and the grid's downward, so the content follows the hand.
    const double dy = event.locationInWindow.y() - m_middleDragStart->point.y();
    // Measured from the start of the drag rather than added up event by event, so a pull past
    // either end does not shift the grip. From an offset of 300, moving 50 points up gives 350.
    applyScroll(m_middleDragStart->origin + dy);
}

void ImageGridView::otherMouseUp(const PointerEvent& event)
{
    if (event.button != MouseButton::middle)
        return;
    m_middleDragStart.reset();
    setCursor(Qt::ArrowCursor);
}

void ImageGridView::scrollWheel(const ScrollEvent& event)
{
    if (scrollTargetY) {
        // The wheel wins over an animated scroll, whose next tick would otherwise drag the view
        // back.
        scrollTargetY.reset();
        if (!isAutoscrolling())
            m_ticker.stop();
    }
    if (ScrollView* scroll = enclosingScrollView())
        scroll->scrollWheel(event);
}

// MARK: autoscroll and the ticker

bool ImageGridView::isAutoscrolling() const
{
    ScrollView* scroll = enclosingScrollView();
    if (!std::holds_alternative<Dragging>(m_dragState) || !m_lastDragWindowPoint || !scroll)
        return false;
    // Tests where the pointer is now, not whether the grid can still scroll in that direction.
    return GridAutoscroll::depth(convertFromWindow(*m_lastDragWindowPoint).y(), scroll->visibleRect()) != 0;
}

void ImageGridView::refreshAutoscroll()
{
    ScrollView* scroll = enclosingScrollView();
    if (std::holds_alternative<Dragging>(m_dragState) && m_lastDragWindowPoint && scroll) {
        const QRectF visible = scroll->visibleRect();
        const double depth = GridAutoscroll::depth(convertFromWindow(*m_lastDragWindowPoint).y(), visible);
        if (bounds().height() - visible.height() > 0.5 && depth != 0) {
            // The start is set once on entering the zone; resetting it at each move would restart
            // the ramp and hold the speed near zero.
            if (!m_autoscrollHeldSince)
                m_autoscrollHeldSince = m_ticker.clock();
            startTicker();
            return;
        }
    }
    // Outside the zone, or with nothing to scroll, the ramp and the collected fraction start over.
    m_autoscrollHeldSince.reset();
    m_autoscrollRemainder = 0;
    if (!scrollTargetY && !isAutoscrolling())
        m_ticker.stop();
}

bool ImageGridView::tickAutoscroll(double dt)
{
    ScrollView* scroll = enclosingScrollView();
    const auto* dragging = std::get_if<Dragging>(&m_dragState);
    if (!dragging || !m_lastDragWindowPoint || !scroll)
        return false;
    const QRectF visible = scroll->visibleRect();
    const double maxOffset = bounds().height() - visible.height();
    // The returned value tells tick() whether autoscroll still needs the ticker.
    if (maxOffset <= 0.5)
        return false;
    const double depth = GridAutoscroll::depth(convertFromWindow(*m_lastDragWindowPoint).y(), visible);
    // At the end of the content autoscroll gives up, which lets the ticker stop. A later drag
    // event in the zone starts it again through refreshAutoscroll().
    if (depth == 0 || (depth < 0 && visible.top() <= 0.01)
        || (depth > 0 && visible.top() >= maxOffset - 0.01)) {
        m_autoscrollHeldSince.reset();
        m_autoscrollRemainder = 0;
        return false;
    }
    const double now = m_ticker.clock();
    if (!m_autoscrollHeldSince)
        m_autoscrollHeldSince = now;
    // Whole points are scrolled and the fraction is kept for the next tick. At 340 points per
    // second and a dt of 0.01, 3.4 are due: 3 are scrolled and 0.4 remains. Truncation toward zero
    // treats upward movement alike, with -3.4 giving -3.
    m_autoscrollRemainder += dt * GridAutoscroll::velocity(depth, now - *m_autoscrollHeldSince);
    const double step = std::trunc(m_autoscrollRemainder);
    if (std::abs(step) >= 1) {
        applyScroll(visible.top() + step);
        m_autoscrollRemainder -= step;
    }
    // Converted again after the scroll, since the same window point now lies over another part of
    // the grid.
    const QPointF point = convertFromWindow(*m_lastDragWindowPoint);
    const int target = targetIndex(point);
    // Copied first, because assigning the state below replaces what dragging points to.
    const ItemID id = dragging->id;
    if (dragging->target != target)
        m_dragState = Dragging{id, target};
    updateDragFeedback(id, point, target);
    return true;
}

void ImageGridView::tick(double dt)
{
    const bool autoscrolling = std::holds_alternative<Dragging>(m_dragState) && tickAutoscroll(dt);
    if (scrollTargetY) {
        ScrollView* scroll = enclosingScrollView();
        const double current = scroll ? scroll->offset() : 0;
        const double target = *scrollTargetY;
        if (std::abs(target - current) > 0.5) {
            // Covers a share of the remaining distance that depends on the elapsed time, so the
            // motion is equally fast at any tick rate. At 1/60 s the share is about 35 percent:
            // 100 points away moves 35, then about 23.
            applyScroll(current + (1 - std::exp(-26 * dt)) * (target - current));
            return;
        }
        // The last half point is taken in one step, as the easing alone would approach the target
        // without reaching it.
        applyScroll(target);
        scrollTargetY.reset();
    }
    if (!autoscrolling)
        m_ticker.stop();
}

void ImageGridView::startTicker()
{
    // The callback is installed once and kept across stops; its guarded pointer makes a late tick
    // harmless.
    if (!m_ticker.onTick) {
        QPointer<ImageGridView> self(this);
        m_ticker.onTick = [self](double dt) {
            if (self)
                self->tick(dt);
        };
    }
    m_ticker.start();
}

bool ImageGridView::ghostIsVisibleForTesting() const
{
    return !m_dragGhost->isHidden();
}

QRectF ImageGridView::caretFrameForTesting() const
{
    // A hidden caret keeps its last frame, so an empty rectangle is returned in its place.
    return m_dragCaret->isHidden() ? QRectF() : m_dragCaret->frame();
}

} // namespace mosaro
