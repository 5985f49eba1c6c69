#include "board/Renderer.h"

#include "board/NoteLayoutCache.h"
#include "board/NoteStyle.h"
#include "board/NoteTextLayout.h"
#include "board/PicturePlacement.h"
#include "board/UndecodableCard.h"
#include "platform/Appearance.h"
#include "platform/CostCache.h"
#include "platform/DecodingQueue.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <functional>
#include <time.h>
#include <unordered_map>

namespace mosaro {
namespace Renderer {

namespace {

struct PrescaleKey
{
    const Image* image;
    int width;
    int height;
    bool operator==(const PrescaleKey&) const = default;
};

struct PrescaleKeyHash
{
    size_t operator()(const PrescaleKey& k) const
    {
        return std::hash<const void*>()(k.image) ^ (size_t(k.width) * 0x9E3779B1u) ^ (size_t(k.height) << 20);
    }
};

// The source is held weakly: a freed picture whose address is reused must not hit its entry.
struct PrescaleEntry
{
    std::weak_ptr<const Image> source;
    QImage image;
};

CostCache<PrescaleKey, PrescaleEntry, PrescaleKeyHash>& prescaleCache()
{
    static CostCache<PrescaleKey, PrescaleEntry, PrescaleKeyHash> cache(prescaleCacheCostLimit);
    return cache;
}

// A pre-scaling queued for a view and not published yet; the job is kept so that it publishes.
struct PendingPrescale
{
    std::weak_ptr<const Image> source;
    DecodeJobRef job;
};

// Main thread only.
std::unordered_map<PrescaleKey, PendingPrescale, PrescaleKeyHash>& pendingPrescales()
{
    static std::unordered_map<PrescaleKey, PendingPrescale, PrescaleKeyHash> pending;
    return pending;
}

QRectF cardRect(const BoardItem& item)
{
    const QSizeF s = item.size();
    return QRectF(-s.width() / 2, -s.height() / 2, s.width(), s.height());
}

double noteMargin(const BoardItem& item)
{
    return NoteStyle::noteScale(item.fontSize()) * NoteStyle::margin;
}

// Letters this small cannot be read: in a view's frame the note is drawn small, as a faint card
// over its text area in the text colour, and a board of thousands of far-away notes never lays out
// their text. An export or a check's render draws the letters whatever their size.
bool drawnSmall(const BoardItem& item, const QPainter& painter)
{
    if (item.kind() != ItemKind::note || !FrameBudget::active())
        return false;
    const double pixelsPerPoint = std::sqrt(std::abs(painter.deviceTransform().determinant()));
    return item.fontSize() * pixelsPerPoint < tinyNoteFontPixels;
}

// The card's own frame (moved to its centre and turned by its card rotation) worked out by hand,
// so that a card drawn small is placed without changing the painter's transform.
struct CardFrame
{
    explicit CardFrame(const BoardItem& item)
        : center(item.center())
        , upright(item.cardRotation() == 0)
    {
        if (!upright) {
            cosine = std::cos(item.cardRotation());
            sine = std::sin(item.cardRotation());
        }
    }
    QPointF map(double x, double y) const
    {
        return center + QPointF(x * cosine - y * sine, x * sine + y * cosine);
    }
    void addRect(QPainterPath& path, const QRectF& r) const
    {
        path.moveTo(map(r.left(), r.top()));
        path.lineTo(map(r.right(), r.top()));
        path.lineTo(map(r.right(), r.bottom()));
        path.lineTo(map(r.left(), r.bottom()));
        path.closeSubpath();
    }

    QPointF center;
    bool upright;
    double cosine = 1;
    double sine = 0;
};

// One path reused for every card drawn small; cards are drawn on one thread at a time.
QPainterPath& reusedPath()
{
    thread_local QPainterPath path;
    path.clear();
    return path;
}

// The faint card a note too small to read shows over its text area, at an opacity.
QColor smallNoteFill(double opacity)
{
    static const QColor textColor = NoteStyle::defaultTextColor.color();
    QColor fill = textColor;
    fill.setAlphaF(float(tinyNoteFillAlpha * opacity));
    return fill;
}

// The item's opacity as the painter takes it.
double cardOpacity(const BoardItem& item)
{
    return item.opacity() > 0 ? std::min(item.opacity(), 1.0) : 0.0;
}

// A note drawn small, in the painter's own coordinates: its corners are worked out here and its
// opacity goes into its colours, so on a board of thousands of far-away notes each costs a fill
// and the painter's state stays as it is. It looks as the card drawn in its own frame would.
void drawSmallNote(const BoardItem& item, QPainter& painter, bool drawSelection, double zoom)
{
    // A card sets its own opacity and antialiasing; the canvas already draws with these.
    const qreal painterOpacity = painter.opacity();
    const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
    if (painterOpacity != 1)
        painter.setOpacity(1);
    if (!antialiased)
        painter.setRenderHint(QPainter::Antialiasing, true);

    const double opacity = cardOpacity(item);
    const CardFrame frame(item);
    const QRectF card = cardRect(item);
    const double m = noteMargin(item);
    const QRectF textArea = card.adjusted(m, m, -m, -m);
    if (!item.text().isEmpty() && textArea.isValid()) {
        const QColor fill = smallNoteFill(opacity);
        if (frame.upright) {
            painter.fillRect(textArea.translated(frame.center), fill);
        } else {
            QPainterPath& path = reusedPath();
            frame.addRect(path, textArea);
            painter.fillPath(path, fill);
        }
    }
    if (drawSelection) {
        // The outline's stroke, 1.5 view points wide about the card grown by half a view point,
        // filled as the ring between its outer and inner edges: a stroked path would cost the
        // stroker's work on every card and twice the time.
        const double z = std::max(0.001, zoom);
        const double outer = (0.5 + selectionLineWidth / 2) / z;
        const double inner = (0.5 - selectionLineWidth / 2) / z;
        QPainterPath& path = reusedPath();
        frame.addRect(path, card.adjusted(-outer, -outer, outer, outer));
        const QRectF hole = card.adjusted(-inner, -inner, inner, inner);
        if (hole.isValid())
            frame.addRect(path, hole);
        QColor color = selectionColor();
        color.setAlphaF(float(color.alphaF() * opacity));
        painter.fillPath(path, color);
    }
    if (!antialiased)
        painter.setRenderHint(QPainter::Antialiasing, false);
    if (painterOpacity != 1)
        painter.setOpacity(painterOpacity);
}

double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The note's laid-out text reaching down to `height`, made now unless the frame's layout budget
// is spent.
std::shared_ptr<const NoteTextLayout> noteLayout(const NoteText& text, double width, double height)
{
    if (std::shared_ptr<const NoteTextLayout> held = NoteLayoutCache::cached(text, width, height))
        return held;
    FrameBudget* budget = FrameBudget::active();
    if (!budget)
        return NoteLayoutCache::layout(text, width, height);
    if (!budget->allowsLayout())
        return nullptr;
    const double start = threadSeconds();
    std::shared_ptr<const NoteTextLayout> made = NoteLayoutCache::layout(text, width, height);
    budget->spend(threadSeconds() - start);
    return made;
}

// How far down the text area the painter can show, from the area's top: the card's bottom, or the
// bottom of the device (and of the clip) above it. The lines below are cut off anyway, and a note
// holding megabytes then costs no more than the lines in sight.
double shownTextHeight(const QPainter& painter, const QRectF& card, const QRectF& textArea)
{
    double bottom = card.bottom();
    if (const QPaintDevice* device = painter.device()) {
        bool invertible = false;
        const QTransform toCard = painter.deviceTransform().inverted(&invertible);
        if (invertible) {
            const QRectF deviceRect(0, 0, device->width(), device->height());
            bottom = std::min(bottom, toCard.mapRect(deviceRect).bottom());
        }
    }
    if (painter.hasClipping())
        bottom = std::min(bottom, painter.clipBoundingRect().bottom());
    return std::max(0.0, bottom - textArea.top());
}

void drawNote(const BoardItem& item, QPainter& painter, const QRectF& card)
{
    if (item.text().isEmpty())
        return;
    const double m = noteMargin(item);
    const QRectF textArea = card.adjusted(m, m, -m, -m);
    const NoteText text = NoteStyle::attributedText(item);
    const std::shared_ptr<const NoteTextLayout> layout
        = noteLayout(text, std::max(1.0, card.width() - 2 * m), shownTextHeight(painter, card, textArea));
    if (!layout) {
        // Until its text is laid out, the note shows as it does from afar.
        if (textArea.isValid())
            painter.fillRect(textArea, smallNoteFill(1));
        return;
    }
    painter.save();
    painter.setClipRect(card, Qt::IntersectClip);
    layout->draw(painter, textArea.topLeft());
    painter.restore();
}

// With `redraw`, a pre-scaling that is not cached yet is made on the decoding queue (a view
// draws); without, it is made here, and kept when `cachePrescaled` is on.
void drawPicture(const BoardItem& item, QPainter& painter, const QRectF& card, const ImageRef& picture,
    bool smoothReduction, bool cachePrescaled, const std::function<void()>& redraw = {})
{
    const QRectF target = PicturePlacement::drawnRect(
        card.size(), item.contentScale(), item.contentZoom(), item.contentOffset());
    const QSizeF drawn = target.size();

    painter.save();
    // Clipping costs a path clip on a turned card; an untouched picture needs none.
    const bool turned = std::abs(item.rotation()) > 1e-9;
    if (turned || !card.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(target.normalized()))
        painter.setClipRect(card, Qt::IntersectClip);
    painter.setWorldTransform(PicturePlacement::pictureToCard(item.rotation(), item.flipX()), true);

    // A mirror changes no lengths, so the interpolation and the pre-scaled size do not depend on it.
    const QTransform device = painter.deviceTransform();
    const Interpolation interpolation
        = imageInterpolation(device, picture->size(), drawn, item.bilinear(), smoothReduction);

    QImage pixels;
    if (interpolation == Interpolation::high) {
        const QSizeF deviceSize(std::hypot(device.m11(), device.m12()) * std::abs(drawn.width()),
            std::hypot(device.m21(), device.m22()) * std::abs(drawn.height()));
        pixels = redraw ? prescaledForView(picture, deviceSize, redraw)
                        : prescaled(picture, deviceSize, cachePrescaled);
    } else {
        pixels = picture->pixels();
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, interpolation == Interpolation::high);
    // A smoothed picture drawn with antialiased edges takes the raster engine's slowest path, some
    // twenty times slower; edges that are not turned gain nothing from antialiasing, so only a
    // turned picture pays for it.
    const QTransform& drawnTransform = painter.deviceTransform();
    if (drawnTransform.m12() == 0 && drawnTransform.m21() == 0)
        painter.setRenderHint(QPainter::Antialiasing, false);
    if (!pixels.isNull())
        painter.drawImage(target, pixels);
    painter.restore();
}

template <class DrawImageItem>
void drawCard(
    BoardItem& item, QPainter& painter, bool drawSelection, double zoom, DrawImageItem drawImageItem)
{
    if (drawnSmall(item, painter)) {
        drawSmallNote(item, painter, drawSelection, zoom);
        return;
    }
    // A full save and restore copies the painter's whole state (pen, brush, font, clip) and costs
    // more than a far-away card itself on a board of thousands; a card changes only its transform,
    // opacity and antialiasing, and puts those back by hand. Pictures, note text and the outline
    // save what else they change.
    const QTransform world = painter.worldTransform();
    const qreal opacity = painter.opacity();
    const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setWorldTransform(PicturePlacement::cardToBoard(item), true);
    painter.setOpacity(item.opacity());
    const QRectF card = cardRect(item);

    switch (item.kind()) {
    case ItemKind::image:
        drawImageItem(card);
        break;
    case ItemKind::note:
        drawNote(item, painter, card);
        break;
    case ItemKind::drawing:
        break;
    }

    if (drawSelection) {
        const double z = std::max(0.001, zoom);
        QPen pen(selectionColor(), selectionLineWidth / z);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.save();
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const double grow = 0.5 / z;
        painter.drawRect(card.adjusted(-grow, -grow, grow, grow));
        painter.restore();
    }
    painter.setWorldTransform(world);
    painter.setOpacity(opacity);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
}

thread_local FrameBudget* activeBudget = nullptr;

} // namespace

FrameBudget::FrameBudget(double seconds, std::function<void()> more)
    : m_seconds(seconds)
    , m_more(std::move(more))
    , m_outer(activeBudget)
{
    activeBudget = this;
}

FrameBudget::~FrameBudget()
{
    activeBudget = m_outer;
}

FrameBudget* FrameBudget::active()
{
    return activeBudget;
}

bool FrameBudget::allowsLayout()
{
    // Every frame lays out at least one note, so each frame gets further.
    if (m_spent < m_seconds || m_made == 0)
        return true;
    if (!m_told) {
        m_told = true;
        if (m_more)
            m_more();
    }
    return false;
}

QColor placeholderColor()
{
    QColor color = Appearance::color(Appearance::NamedColor::secondaryLabel);
    color.setAlphaF(placeholderAlpha);
    return color;
}

QColor selectionColor()
{
    return Appearance::color(Appearance::NamedColor::controlAccent);
}

void drawItem(BoardItem& item, QPainter& painter, bool drawSelection, double zoom,
    std::optional<int> displayPixelLimit, bool imagePending, bool smoothReduction,
    const std::function<void()>& redraw)
{
    // A picture that cannot be decoded has nothing to draw and would be invisible; its card says
    // so, so that it can still be found and moved, and is not taken for one still loading.
    drawCard(item, painter, drawSelection, zoom, [&](const QRectF& card) {
        if (item.pictureUndecodable()) {
            UndecodableCard::draw(painter, card, zoom);
        } else if (imagePending) {
            painter.fillRect(card, placeholderColor());
        } else {
            drawImage(item, painter, displayPixelLimit, smoothReduction, redraw);
            // Making the picture found that nothing gives one (a frame and the file both fail).
            if (item.pictureUndecodable())
                UndecodableCard::draw(painter, card, zoom);
        }
    });
}

void drawItem(BoardItem& item, QPainter& painter, const ImageRef& picture, bool smoothReduction)
{
    drawCard(item, painter, false, 1, [&](const QRectF& card) {
        if (picture)
            drawPicture(item, painter, card, picture, smoothReduction, false);
    });
}

void drawImage(BoardItem& item, QPainter& painter, std::optional<int> maxPixel, bool smoothReduction,
    const std::function<void()>& redraw)
{
    const ImageRef picture = item.croppedImage(maxPixel);
    if (!picture)
        return;
    drawPicture(item, painter, cardRect(item), picture, smoothReduction, true, redraw);
}

Interpolation imageInterpolation(
    const QTransform& transform, QSize source, QSizeF size, bool bilinear, bool smoothReduction)
{
    if (!smoothReduction || bilinear)
        return bilinear ? Interpolation::high : Interpolation::none;
    const double deviceWidth
        = std::hypot(transform.m11(), transform.m12()) * std::abs(size.width()) + 0.000001;
    const double deviceHeight
        = std::hypot(transform.m21(), transform.m22()) * std::abs(size.height()) + 0.000001;
    if (source.width() > deviceWidth || source.height() > deviceHeight)
        return Interpolation::high;
    return Interpolation::none;
}

Interpolation imageInterpolation(
    const QPainter& painter, QSize source, QSizeF size, bool bilinear, bool smoothReduction)
{
    return imageInterpolation(painter.deviceTransform(), source, size, bilinear, smoothReduction);
}

std::optional<QSize> prescaledSize(QSize source, QSizeF deviceSize)
{
    if (source.isEmpty() || !(deviceSize.width() > 0) || !(deviceSize.height() > 0))
        return std::nullopt;
    const double ratio = std::min(source.width() / deviceSize.width(), source.height() / deviceSize.height());
    if (!(ratio > 2) || !std::isfinite(ratio))
        return std::nullopt;
    // Halving steps keep the size stable while a view zooms, so one pre-scaled picture serves a
    // whole range of zooms.
    const int halvings = int(std::floor(std::log2(ratio)));
    const double divisor = std::ldexp(1.0, halvings);
    return QSize(std::max(1, int(std::ceil(source.width() / divisor))),
        std::max(1, int(std::ceil(source.height() / divisor))));
}

namespace {

// The pre-scaling a draw of the picture at deviceSize needs (nothing when none) and the cached one,
// if any.
struct PrescaleLookup
{
    std::optional<QSize> size;
    PrescaleKey key{};
    std::optional<QImage> cached;
};

PrescaleLookup lookUpPrescale(const ImageRef& picture, QSizeF deviceSize, bool cache)
{
    PrescaleLookup found;
    found.size = prescaledSize(picture->size(), deviceSize);
    if (!found.size)
        return found;
    found.key = PrescaleKey{picture.get(), found.size->width(), found.size->height()};
    if (cache) {
        if (std::optional<PrescaleEntry> entry = prescaleCache().object(found.key);
            entry && entry->source.lock() == picture)
            found.cached = entry->image;
    }
    return found;
}

} // namespace

QImage prescaled(const ImageRef& picture, QSizeF deviceSize, bool cache)
{
    if (!picture)
        return {};
    const PrescaleLookup found = lookUpPrescale(picture, deviceSize, cache);
    if (!found.size)
        return picture->pixels();
    if (found.cached)
        return *found.cached;
    const std::optional<QSize>& size = found.size;
    const PrescaleKey& key = found.key;
    const QImage pixels = picture->pixels();
    if (pixels.isNull())
        return pixels;
    QImage reduced = pixels.scaled(*size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (cache)
        prescaleCache().setObject(key, PrescaleEntry{picture, reduced}, reduced.sizeInBytes());
    return reduced;
}

QImage prescaledForView(const ImageRef& picture, QSizeF deviceSize, const std::function<void()>& redraw)
{
    if (!picture)
        return {};
    const PrescaleLookup found = lookUpPrescale(picture, deviceSize, true);
    if (!found.size)
        return picture->pixels();
    if (found.cached)
        return *found.cached;
    const PrescaleKey& key = found.key;
    const QSize reducedSize = *found.size;
    auto& pending = pendingPrescales();
    if (auto it = pending.find(key); it != pending.end() && it->second.source.lock() == picture)
        return picture->pixels();
    std::weak_ptr<const Image> source = picture;
    pending[key] = PendingPrescale{source,
        DecodingQueue::shared().add(
            [source, key, reducedSize, redraw](const DecodeJob&) -> DecodingQueue::Publish {
                QImage reduced;
                if (const ImageRef held = source.lock()) {
                    const QImage pixels = held->pixels();
                    if (!pixels.isNull())
                        reduced = pixels.scaled(reducedSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                }
                return [source, key, reduced, redraw] {
                    auto& waiting = pendingPrescales();
                    if (auto it = waiting.find(key);
                        it != waiting.end() && it->second.source.lock() == source.lock())
                        waiting.erase(it);
                    if (reduced.isNull() || source.expired())
                        return;
                    prescaleCache().setObject(key, PrescaleEntry{source, reduced}, reduced.sizeInBytes());
                    if (redraw)
                        redraw();
                };
            },
            {0, size_t(std::max<qint64>(0, picture->cost()))})};
    return picture->pixels();
}

} // namespace Renderer
} // namespace mosaro
