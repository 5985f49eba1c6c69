#include "board/BoardItem.h"

#include "board/AnimatedImage.h"
#include "board/Geometry.h"
#include "board/ImageCodec.h"
#include "board/ImageEffects.h"
#include "board/NoteStyle.h"
#include "board/Renderer.h"
#include "platform/ConcurrentWork.h"
#include "platform/DecodingQueue.h"
#include "platform/ImageSource.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace mosaro {

BoardItem::BoardItem(ItemKind kind)
    : m_id(QUuid::createUuid())
    , m_kind(kind)
    , m_previewID(QUuid::createUuid())
    , m_fontSize(NoteStyle::defaultFontSize)
{
}

BoardItem::~BoardItem()
{
    if (m_pendingDecode)
        m_pendingDecode->cancel();
    previews().removeObject(m_previewID);
}

BoardItemPtr BoardItem::copy() const
{
    auto c = BoardItem::make(m_kind);
    c->setID(m_id);
    c->setCenter(m_center);
    c->setSize(m_size);
    c->setRotation(m_rotation);
    c->setCardRotation(m_cardRotation);
    c->setOpacity(m_opacity);
    c->setGrayscale(m_grayscale);
    c->setBilinear(m_bilinear);
    c->setFlipX(m_flipX);
    c->setName(m_name);
    c->setImage(m_image);
    c->setAnimation(m_animation);
    c->setFrameIndex(m_frameIndex);
    c->setPlaybackSpeed(m_playbackSpeed);
    c->setOriginalData(m_originalData);
    c->setOriginalUTI(m_originalUTI);
    c->setSourcePath(m_sourcePath);
    c->setCrop(m_crop);
    c->setContentZoom(m_contentZoom);
    c->setContentScale(m_contentScale);
    c->setContentOffset(m_contentOffset);
    c->setFocusZoom(m_focusZoom);
    c->setFocusRotation(m_focusRotation);
    c->setFocusPan(m_focusPan);
    c->setFocusFlipX(m_focusFlipX);
    c->setFocusFlipAxis(m_focusFlipAxis);
    c->setFocusInitialized(m_focusInitialized);
    c->setText(m_text);
    c->setFontSize(m_fontSize);
    c->setNoteAlignment(m_noteAlignment);
    c->setStrokes(m_strokes);
    c->setStrokeColor(m_strokeColor);
    c->setStrokeWidth(m_strokeWidth);
    return c;
}

void BoardItem::setCenter(QPointF center)
{
    m_center = center;
    m_boundsCache.reset();
}

void BoardItem::setSize(QSizeF size)
{
    m_size = size;
    m_boundsCache.reset();
}

void BoardItem::setCardRotation(double rotation)
{
    m_cardRotation = rotation;
    m_boundsCache.reset();
}

void BoardItem::setImage(ImageRef image)
{
    m_image = std::move(image);
    pictureDidChange();
}

void BoardItem::setAnimation(AnimationRef animation)
{
    m_animation = std::move(animation);
    pictureDidChange();
}

void BoardItem::setFrameIndex(qint64 index)
{
    if (index == m_frameIndex)
        return;
    m_frameIndex = index;
    pictureDidChange();
}

void BoardItem::setOriginalData(std::optional<QByteArray> data)
{
    m_originalData = std::move(data);
    pictureDidChange();
}

void BoardItem::setCrop(QRectF crop)
{
    m_crop = crop;
    cropDidChange();
}

void BoardItem::pictureDidChange()
{
    previews().removeObject(m_previewID);
    releaseDisplayImages();
}

void BoardItem::cropDidChange()
{
    m_cachedCrop.reset();
    m_cachedGrayscaleCrop.reset();
    m_frameRenderImage.reset();
    m_frameRenderKey.reset();
}

QRectF BoardItem::bounds() const
{
    if (m_boundsCache)
        return *m_boundsCache;
    QRectF r = Geometry::rectCentered(m_center, m_size);
    // At exactly 0 the unturned rectangle is exact; any other value, NaN included, is turned.
    if (m_cardRotation != 0)
        r = Geometry::rectTransformed(r, m_cardRotation);
    m_boundsCache = r;
    return r;
}

bool BoardItem::hitTest(QPointF point, double tolerance) const
{
    const double dx = point.x() - m_center.x();
    const double dy = point.y() - m_center.y();
    const double c = std::cos(m_cardRotation);
    const double s = std::sin(m_cardRotation);
    const double u = c * dx + s * dy;
    const double v = c * dy - s * dx;
    return std::abs(u) <= m_size.width() / 2 + tolerance && std::abs(v) <= m_size.height() / 2 + tolerance;
}

bool BoardItem::contentPannable() const
{
    if (m_kind != ItemKind::image)
        return false;
    return std::abs(m_contentScale.width() * m_contentZoom - 1) > transformEpsilon
        || std::abs(m_contentScale.height() * m_contentZoom - 1) > transformEpsilon;
}

bool BoardItem::hasImageTransformChanges() const
{
    if (m_kind != ItemKind::image)
        return false;
    return std::abs(m_contentZoom - 1) > transformEpsilon || std::abs(m_contentScale.width() - 1) > transformEpsilon
        || std::abs(m_contentScale.height() - 1) > transformEpsilon
        || std::abs(m_contentOffset.x()) > transformEpsilon || std::abs(m_contentOffset.y()) > transformEpsilon
        || std::abs(m_rotation) > transformEpsilon || std::abs(m_cardRotation) > transformEpsilon || m_flipX;
}

bool BoardItem::hasFocusTransformChanges() const
{
    if (m_kind != ItemKind::image)
        return false;
    return std::abs(m_focusZoom - 1) > transformEpsilon || std::abs(m_focusPan.x()) > transformEpsilon
        || std::abs(m_focusPan.y()) > transformEpsilon || std::abs(m_focusRotation) > transformEpsilon
        || m_focusFlipX;
}

void BoardItem::clampContentOffset()
{
    auto clampAxis = [this](double scale, double extent, double offset) {
        const double scaled = std::abs(m_contentZoom * scale * extent);
        const double limit = std::max(0.0, (scaled - extent) / 2);
        return std::clamp(offset, -limit, limit);
    };
    setContentOffset(QPointF(clampAxis(m_contentScale.width(), m_size.width(), m_contentOffset.x()),
                             clampAxis(m_contentScale.height(), m_size.height(), m_contentOffset.y())));
}

void BoardItem::resetImageTransform()
{
    if (std::abs(m_contentScale.width() - 1) > transformEpsilon
        || std::abs(m_contentScale.height() - 1) > transformEpsilon)
        setSize(QSizeF(m_size.width() * m_contentScale.width(), m_size.height() * m_contentScale.height()));
    m_contentZoom = 1;
    m_contentScale = QSizeF(1, 1);
    m_contentOffset = QPointF(0, 0);
    m_rotation = 0;
    setCardRotation(0);
    m_flipX = false;
    m_boundsCache.reset();
    syncFocusFromBoard();
}

void BoardItem::syncFocusFromBoard()
{
    if (m_kind != ItemKind::image)
        return;
    m_focusZoom = 1;
    m_focusPan = QPointF(0, 0);
    m_focusRotation = 0;
    m_focusFlipX = false;
    m_focusFlipAxis = 0;
    m_focusInitialized = true;
}

} // namespace mosaro

// ---- Display tiers ---------------------------------------------------------------------------

namespace mosaro {

namespace {

int longestSide(const ImageRef& image)
{
    return image ? std::max(image->width(), image->height()) : 0;
}

bool near(double a, double b)
{
    return std::abs(a - b) <= BoardItem::transformEpsilon;
}

} // namespace

BoardItem::PreviewCache& BoardItem::previews()
{
    // Never destroyed: items held by other static objects still remove their entries at exit.
    static PreviewCache* cache = new PreviewCache(previewCacheCostLimit);
    return *cache;
}

QSizeF BoardItem::imageSize() const
{
    if (m_animation)
        return QSizeF(m_animation->pixelSize());
    if (m_image)
        return QSizeF(m_image->size());
    return m_size;
}

bool BoardItem::supportsPlayback() const
{
    return m_animation && m_animation->frameCount() > 1;
}

ImageRef BoardItem::currentImage() const
{
    if (m_animation) {
        if (ImageRef frame = m_animation->frame(m_frameIndex))
            return frame;
    }
    return m_image;
}

std::optional<int> BoardItem::previewPixelLimit() const
{
    if (std::optional<ImageRef> preview = previews().object(m_previewID))
        return longestSide(*preview);
    return std::nullopt;
}

int BoardItem::interactivePixelLimit() const
{
    if (m_decodedLimit)
        return *m_decodedLimit;
    if (m_displaySource)
        return longestSide(m_displaySource);
    if (std::optional<int> preview = previewPixelLimit())
        return *preview;
    return immediatePreviewTier;
}

int BoardItem::displayPixelLimit(double pixelsPerPoint) const
{
    const QSizeF wh = imageSize();
    const double longest = std::max(wh.width(), wh.height());
    const double density = pixelsPerPoint * std::max(0.05, m_contentZoom);
    const double rx = density * m_contentScale.width() * m_size.width() / std::max(0.001, m_crop.width() * wh.width());
    const double ry = density * m_contentScale.height() * m_size.height() / std::max(0.001, m_crop.height() * wh.height());
    const double needed = std::max(rx, ry) * longest;
    double b;
    if (needed >= immediatePreviewTier)
        b = std::min(needed, longest);
    else
        b = longest > immediatePreviewTier ? immediatePreviewTier : longest;
    const double step = b >= 1024 ? 256 : 64;
    const double tier = std::min(std::ceil(b / step) * step, longest);
    // Not-a-number and absurd sizes come from corrupt geometry; they ask for the preview tier.
    if (!std::isfinite(tier) || tier > std::numeric_limits<int>::max())
        return immediatePreviewTier;
    return int(tier);
}

bool BoardItem::drawsWithoutTiers() const
{
    const QSizeF wh = imageSize();
    return (m_animation && m_animation->frameCount() >= 2) || !m_originalData
           || wh.width() * wh.height() < double(passThroughPixels);
}

bool BoardItem::previewIsQuick() const
{
    return m_originalData && ImageCodec::reducesQuickly(*m_originalData, imageSize());
}

std::optional<int> BoardItem::availableDisplayLimit(int request, bool needsImmediatePreview, bool allowDecode,
                                                    std::function<void()> redraw, double urgency)
{
    if (drawsWithoutTiers())
        return request;
    const QSizeF wh = imageSize();

    const int longest = int(std::max(wh.width(), wh.height()));
    const int target = std::min(request, longest);

    if (allowDecode && m_pendingLimit != target) {
        if (m_pendingDecode)
            m_pendingDecode->cancel();
        m_pendingDecode.reset();
        m_pendingLimit.reset();
    }
    if (!m_displaySource) {
        if (std::optional<ImageRef> preview = previews().object(m_previewID)) {
            m_displaySource = *preview;
            m_decodedLimit = longestSide(*preview);
        }
    }
    // A preview that would hold up the main thread (a large PNG, WebP or TIFF) waits for the
    // decoding queue like any other tier.
    if (!m_displaySource && allowDecode && needsImmediatePreview && previewIsQuick())
        croppedImage(immediatePreviewTier);

    std::optional<int> result;
    if (m_displaySource) {
        const int current = m_decodedLimit.value_or(longest);
        if (current == target || m_failedLimit == target)
            return target;
        if (current >= target && current <= largestPreviewTier)
            return current;
        result = current;
    } else {
        if (m_failedLimit == target)
            return target;
    }

    if (allowDecode && !m_pendingDecode) {
        const QByteArray bytes = *m_originalData;
        std::weak_ptr<BoardItem> weakItem = weak_from_this();
        auto job = std::make_shared<std::weak_ptr<DecodeJob>>();
        // A decode holds the whole picture's pixels at most (formats that cannot decode scaled).
        const double pixels = wh.width() * wh.height();
        const size_t memoryCost = pixels > 0 ? size_t(std::min(pixels, 1e12)) * 4 : 0;
        m_pendingDecode = DecodingQueue::shared().add(
            [bytes, target, longest, weakItem, job, redraw = std::move(redraw)](const DecodeJob& self) -> DecodingQueue::Publish {
                if (self.isCancelled())
                    return {};
                ImageRef picture;
                {
                    const ImageSource source(bytes);
                    if (target < longest)
                        picture = ImageCodec::thumbnail(source, 0, target);
                    else
                        picture = Image::fromPixels(source.image(0));
                }
                if (self.isCancelled())
                    return {};
                return [picture, target, longest, weakItem, job, redraw] {
                    const BoardItemPtr item = weakItem.lock();
                    const std::shared_ptr<DecodeJob> current = job->lock();
                    // Only the item's current request publishes; a replaced one is ignored.
                    if (!item || !current || item->m_pendingDecode != current)
                        return;
                    item->publishDecode(picture, target, longest);
                    if (redraw)
                        redraw();
                };
            },
            {urgency, memoryCost});
        *job = m_pendingDecode;
        m_pendingLimit = target;
    }
    return result;
}

void BoardItem::prepareImmediatePreviews(const std::vector<BoardItemPtr>& items)
{
    std::vector<BoardItem*> waiting;
    for (const BoardItemPtr& item : items) {
        if (!item->drawsWithoutTiers() && !item->m_displaySource && !item->previewPixelLimit()
            && item->previewIsQuick())
            waiting.push_back(item.get());
    }
    std::vector<ImageRef> made(waiting.size());
    forEachConcurrently(waiting.size(), [&](std::size_t i) {
        made[i] = ImageCodec::thumbnail(ImageSource(*waiting[i]->m_originalData), 0, immediatePreviewTier);
    });
    // The cache is the main thread's; a preview that failed is left to the draw, which records it.
    for (std::size_t i = 0; i < waiting.size(); ++i)
        if (made[i])
            previews().setObject(waiting[i]->m_previewID, made[i], made[i]->cost());
}

void BoardItem::publishDecode(ImageRef picture, int target, int longest)
{
    releaseDisplayImages();
    if (picture) {
        m_displaySource = picture;
        if (target < longest)
            m_decodedLimit = target;
        if (target <= largestPreviewTier)
            previews().setObject(m_previewID, picture, picture->cost());
    } else {
        m_failedLimit = target;
    }
}

ImageRef BoardItem::makeDisplaySource(std::optional<int> tier) const
{
    const bool animated = m_animation && m_animation->frameCount() >= 2;
    ImageRef made;
    if (tier) {
        const int m = *tier;
        if (m <= largestPreviewTier) {
            if (std::optional<ImageRef> preview = previews().object(m_previewID); preview && longestSide(*preview) >= m)
                made = *preview;
        }
        if (!made && m_animation)
            made = m_animation->displayFrame(m_frameIndex, m);
        if (!made && m_originalData)
            made = ImageCodec::thumbnail(ImageSource(*m_originalData), 0, m);
        // A picture that is a handle on file bytes is reduced from its bytes, never decoded whole.
        if (!made && !m_animation && !m_originalData && m_image && !m_image->holdsPixels())
            made = ImageCodec::thumbnail(ImageSource(m_image->data()), 0, m);
    }
    if (!made) {
        ImageRef bitmap = m_animation ? m_animation->frame(m_frameIndex) : nullptr;
        if (!bitmap)
            bitmap = m_image;
        // A handle on file bytes is decoded here, so that a display source always holds pixels
        // and a handle whose bytes do not decode counts as no picture.
        if (bitmap && !bitmap->holdsPixels())
            bitmap = Image::fromPixels(bitmap->pixels());
        if (bitmap && tier) {
            if (ImageRef reduced = ImageCodec::downsample(bitmap, *tier))
                bitmap = reduced;
        }
        made = bitmap;
    }
    if (made && tier && *tier <= largestPreviewTier && !animated)
        previews().setObject(m_previewID, made, made->cost());
    return made;
}

ImageRef BoardItem::croppedImage(std::optional<int> maxPixel)
{
    const QSizeF wh = imageSize();
    const int longest = int(std::max(wh.width(), wh.height()));
    const bool reduced = maxPixel && longest > *maxPixel;
    const std::optional<int> tier = reduced ? maxPixel : std::nullopt;
    // The tier a failed background decode would have recorded for this request.
    const int requestTier = reduced ? *maxPixel : longest;
    const bool failedTier = m_failedLimit == requestTier;

    if (m_decodedLimit != tier) {
        if (failedTier && m_displaySource) {
            // The background decode of this tier failed: make it here, and keep drawing what is
            // held when that fails too.
            if (m_unmakeableLimit != requestTier) {
                if (ImageRef made = makeDisplaySource(tier)) {
                    releaseDisplayTier();
                    m_decodedLimit = tier;
                    m_displaySource = made;
                } else {
                    m_unmakeableLimit = requestTier;
                }
            }
        } else {
            releaseDisplayTier();
            m_decodedLimit = tier;
        }
    }

    if (ImageRef cached = m_grayscale ? m_cachedGrayscaleCrop : m_cachedCrop)
        return cached;

    if (!m_displaySource) {
        if (failedTier && m_unmakeableLimit == requestTier)
            return nullptr;
        m_displaySource = makeDisplaySource(tier);
        if (!m_displaySource) {
            if (failedTier)
                m_unmakeableLimit = requestTier;
            return nullptr;
        }
    }

    ImageRef picture = m_displaySource;
    if (m_grayscale) {
        if (ImageRef grey = grayscaleImage())
            picture = grey;
    }

    const int w = picture->width();
    const int h = picture->height();
    const QRectF area(m_crop.x() * w, m_crop.y() * h, std::max(m_crop.width() * w, 1.0), std::max(m_crop.height() * h, 1.0));
    const QRect cut(QPoint(int(std::floor(area.left())), int(std::floor(area.top()))),
                    QPoint(int(std::ceil(area.right())) - 1, int(std::ceil(area.bottom())) - 1));
    if (cut != QRect(0, 0, w, h) && std::isfinite(area.width()) && std::isfinite(area.height())) {
        // Qt fills the part of a copy outside the picture with transparency; a crop reaching out
        // of the unit square keeps only what overlaps the picture.
        const QRect inside = cut.intersected(QRect(0, 0, w, h));
        if (!inside.isEmpty()) {
            const QImage pixels = picture->pixels().copy(inside);
            if (ImageRef cropped = Image::fromPixels(pixels))
                picture = cropped;
        }
    }
    (m_grayscale ? m_cachedGrayscaleCrop : m_cachedCrop) = picture;
    return picture;
}

ImageRef BoardItem::grayscaleImage()
{
    if (m_grayscaleCache)
        return m_grayscaleCache;
    ImageRef source = m_displaySource;
    if (!source && m_animation)
        source = m_animation->frame(m_frameIndex);
    if (!source)
        source = m_image;
    m_grayscaleCache = ImageEffects::grayscale(source);
    return m_grayscaleCache;
}

ImageRef BoardItem::focusSourceImage(std::optional<int> maxPixel, int outputLimit)
{
    ImageRef picture = croppedImage(maxPixel);
    if (!picture)
        return nullptr;
    if (near(m_contentScale.width(), 1) && near(m_contentScale.height(), 1) && near(m_contentZoom, 1)
        && near(m_contentOffset.x(), 0) && near(m_contentOffset.y(), 0) && near(m_rotation, 0) && !m_flipX)
        return picture;

    const FrameRenderKey key{outputLimit, picture.get(), m_size,     m_contentScale, m_contentZoom,
                             m_contentOffset, m_rotation, m_flipX, m_bilinear};
    if (m_frameRenderKey == key && m_frameRenderImage)
        return m_frameRenderImage;

    const QSizeF card(std::max(1.0, m_size.width()), std::max(1.0, m_size.height()));
    const double zoom = std::max(0.05, m_contentZoom);
    const QSizeF drawn(std::max(0.001, zoom * card.width() * m_contentScale.width()),
                       std::max(0.001, zoom * card.height() * m_contentScale.height()));
    double density = std::max(picture->width() / drawn.width(), picture->height() / drawn.height());
    if (std::max(card.width(), card.height()) * density > outputLimit)
        density = outputLimit / std::max(card.width(), card.height());
    const QSize output(std::max(1, int(std::lround(card.width() * density))), std::max(1, int(std::lround(card.height() * density))));
    if (!std::isfinite(density) || !ImageSource::acceptsPixelSize(output))
        return picture;
    QImage canvas(output, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return picture;
    canvas.fill(Qt::transparent);
    const QImage pixels = picture->pixels();
    {
        QPainter painter(&canvas);
        painter.translate(output.width() / 2.0, output.height() / 2.0);
        painter.scale(output.width() / card.width(), output.height() / card.height());
        painter.setClipRect(QRectF(-card.width() / 2, -card.height() / 2, card.width(), card.height()));
        painter.rotate(m_rotation * 180 / M_PI);
        if (m_flipX)
            painter.scale(-1, 1);
        const QRectF target(m_contentOffset.x() - drawn.width() / 2, m_contentOffset.y() - drawn.height() / 2, drawn.width(),
                            drawn.height());
        const bool smooth = Renderer::imageInterpolation(painter, pixels.size(), drawn, m_bilinear, true)
            == Renderer::Interpolation::high;
        painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        painter.drawImage(target, pixels);
    }
    ImageRef framed = Image::fromPixels(canvas);
    if (!framed)
        return picture;
    m_frameRenderKey = key;
    m_frameRenderImage = framed;
    return framed;
}

void BoardItem::releaseDisplayTier()
{
    if (m_pendingDecode)
        m_pendingDecode->cancel();
    m_pendingDecode.reset();
    m_pendingLimit.reset();
    m_decodedLimit.reset();
    m_displaySource.reset();
    m_grayscaleCache.reset();
    m_cachedCrop.reset();
    m_cachedGrayscaleCrop.reset();
    m_frameRenderKey.reset();
    m_frameRenderImage.reset();
}

void BoardItem::dropGrayscaleCache()
{
    m_grayscaleCache.reset();
    m_cachedGrayscaleCrop.reset();
}

void BoardItem::releaseDisplayImages()
{
    releaseDisplayTier();
    m_failedLimit.reset();
    m_unmakeableLimit.reset();
}

void BoardItem::releaseOffscreenDetail()
{
    if (m_displaySource || m_pendingDecode)
        releaseDisplayImages();
}

} // namespace mosaro
