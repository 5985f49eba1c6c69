#include "board/BoardItem.h"

#include "board/AnimatedImage.h"
#include "board/Geometry.h"
#include "board/ImageCodec.h"
#include "board/ImageEffects.h"
#include "board/NoteStyle.h"
#include "board/PictureFraming.h"
#include "board/PicturePlacement.h"
#include "platform/DecodingQueue.h"
#include "platform/ImageSource.h"

#include <algorithm>
#include <cmath>

namespace mosaro {

// The identity of one picture as written to an item: copies share it until their own picture is
// written. Its preview entry goes when the last item or snapshot copy holding it goes.
struct BoardItem::PictureIdentity
{
    QUuid previewID = QUuid::createUuid();
    // What the items showing this picture have decoded, while one of them holds it.
    std::weak_ptr<DisplayState> display;
    // Whether the picture's data is known not to decode; found out by a decode for a view, and
    // kept while the picture stays what it is.
    enum class Decoding { unknown, fails };
    Decoding decoding = Decoding::unknown;

    ~PictureIdentity() { previews().removeObject(previewID); }
};

// What is decoded for one picture: the display tier and its source, the grey version, the pending
// background decode and the failure records. Shared by the items that show the same picture.
struct BoardItem::DisplayState
{
    std::optional<int> decodedLimit;
    ImageRef displaySource;
    ImageRef grayscaleCache;
    std::shared_ptr<DecodeJob> pendingDecode;
    std::optional<int> pendingLimit;
    std::optional<int> failedLimit;
    // The failed tier whose synchronous make failed as well: not tried again until the picture
    // changes.
    std::optional<int> unmakeableLimit;

    ~DisplayState()
    {
        if (pendingDecode)
            pendingDecode->cancel();
    }

    // Drops the tier and everything made from it, keeping the failure records.
    void releaseTier()
    {
        if (pendingDecode)
            pendingDecode->cancel();
        pendingDecode.reset();
        pendingLimit.reset();
        decodedLimit.reset();
        displaySource.reset();
        grayscaleCache.reset();
    }

    void publish(ImageRef picture, int target, int longest, const QUuid& previewID)
    {
        releaseTier();
        failedLimit.reset();
        unmakeableLimit.reset();
        if (picture) {
            displaySource = picture;
            if (target < longest)
                decodedLimit = target;
            if (target <= largestPreviewTier)
                previews().setObject(previewID, picture, picture->cost());
        } else {
            failedLimit = target;
        }
    }
};

BoardItem::BoardItem(ItemKind kind)
    : m_id(QUuid::createUuid())
    , m_kind(kind)
    , m_picture(std::make_shared<PictureIdentity>())
    , m_fontSize(NoteStyle::defaultFontSize)
{
}

BoardItem::~BoardItem() = default;

BoardItemPtr BoardItem::copy() const
{
    auto c = copyFields();
    c->m_display = m_display ? m_display : m_picture->display.lock();
    return c;
}

BoardItemPtr BoardItem::snapshotCopy() const
{
    if (BoardItemPtr kept = m_snapshotCopy.lock())
        return kept;
    BoardItemPtr c = copyFields();
    m_snapshotCopy = c;
    return c;
}

std::shared_ptr<BoardItem::DisplayState> BoardItem::displayReplacing(const BoardItem* current) const
{
    // The item replaced knows best what its picture has decoded; another item may show the same
    // picture at another tier.
    if (current && current->m_picture == m_picture && current->m_display)
        return current->m_display;
    return m_picture->display.lock();
}

BoardItemPtr BoardItem::restoredCopy(const BoardItem* current) const
{
    BoardItemPtr c = copyFields();
    c->m_display = displayReplacing(current);
    // This is the snapshot's copy, unchanged: the next snapshot can keep it as it is.
    c->m_snapshotCopy = std::const_pointer_cast<BoardItem>(shared_from_this());
    return c;
}

bool BoardItem::unchangedSince(const BoardItem& copy) const
{
    return m_snapshotCopy.lock().get() == &copy;
}

void BoardItem::enterHistory()
{
    // The snapshot copy stays: this item's fields are those it was taken from until they are
    // written, and nothing writes an item held by the history.
    releaseDisplayImages();
}

void BoardItem::leaveHistory(const BoardItem* current)
{
    m_display = displayReplacing(current);
}

BoardItem::BoardItem(CopyTag, const BoardItem& source)
    : m_id(source.m_id)
    , m_kind(source.m_kind)
    , m_center(source.m_center)
    , m_size(source.m_size)
    , m_rotation(source.m_rotation)
    , m_cardRotation(source.m_cardRotation)
    , m_opacity(source.m_opacity)
    , m_grayscale(source.m_grayscale)
    , m_bilinear(source.m_bilinear)
    , m_flipX(source.m_flipX)
    , m_name(source.m_name)
    , m_image(source.m_image)
    , m_animation(source.m_animation)
    , m_frameIndex(source.m_frameIndex)
    , m_playbackSpeed(source.m_playbackSpeed)
    , m_picture(source.m_picture)
    , m_originalData(source.m_originalData)
    , m_originalUTI(source.m_originalUTI)
    , m_damagedImageString(source.m_damagedImageString)
    , m_sourcePath(source.m_sourcePath)
    , m_crop(source.m_crop)
    , m_contentZoom(source.m_contentZoom)
    , m_contentScale(source.m_contentScale)
    , m_contentOffset(source.m_contentOffset)
    , m_focusZoom(source.m_focusZoom)
    , m_focusRotation(source.m_focusRotation)
    , m_focusPan(source.m_focusPan)
    , m_focusFlipX(source.m_focusFlipX)
    , m_focusFlipAxis(source.m_focusFlipAxis)
    , m_focusInitialized(source.m_focusInitialized)
    , m_text(source.m_text)
    , m_fontSize(source.m_fontSize)
    , m_noteAlignment(source.m_noteAlignment)
    , m_strokes(source.m_strokes)
    , m_strokeColor(source.m_strokeColor)
    , m_strokeWidth(source.m_strokeWidth)
{
}

BoardItemPtr BoardItem::copyFields() const
{
    // Every stored field and the picture's identity; bounds, crops and decoded state start empty.
    return std::make_shared<BoardItem>(CopyTag{}, *this);
}

void BoardItem::setCenter(QPointF center)
{
    written();
    m_center = center;
    m_boundsCache.reset();
}

void BoardItem::setSize(QSizeF size)
{
    written();
    m_size = size;
    m_boundsCache.reset();
}

void BoardItem::setCardRotation(double rotation)
{
    written();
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
    written();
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
    written();
    m_crop = crop;
    cropDidChange();
}

void BoardItem::pictureDidChange()
{
    written();
    // A picture other items or snapshot copies still show keeps its identity and what is decoded
    // for it; this item starts a new one.
    if (m_picture.use_count() > 1) {
        m_picture = std::make_shared<PictureIdentity>();
    } else {
        previews().removeObject(m_picture->previewID);
        m_picture->decoding = PictureIdentity::Decoding::unknown;
    }
    releaseDisplayImages();
}

void BoardItem::cropDidChange()
{
    m_cropSource.reset();
    m_cachedCrop.reset();
    m_cachedGrayscaleCrop.reset();
    m_frameRenderImage.reset();
    m_frameRenderKey.reset();
    m_pendingFrameRender.reset();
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
    return std::abs(m_contentZoom - 1) > transformEpsilon
        || std::abs(m_contentScale.width() - 1) > transformEpsilon
        || std::abs(m_contentScale.height() - 1) > transformEpsilon
        || std::abs(m_contentOffset.x()) > transformEpsilon
        || std::abs(m_contentOffset.y()) > transformEpsilon || std::abs(m_rotation) > transformEpsilon
        || std::abs(m_cardRotation) > transformEpsilon || m_flipX;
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
    setContentOffset(PicturePlacement::limitedOffset(
        m_size, m_contentScale, m_contentZoom, m_rotation, m_flipX, m_contentOffset));
}

void BoardItem::clampStoredContentOffset()
{
    setContentOffset(PicturePlacement::limitedStoredOffset(
        m_size, m_contentScale, m_contentZoom, m_rotation, m_flipX, m_contentOffset));
}

void BoardItem::resetImageTransform()
{
    written();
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
    written();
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

} // namespace

BoardItem::PreviewCache& BoardItem::previews()
{
    // Never destroyed: items held by other static objects still remove their entries at exit.
    static PreviewCache* cache = new PreviewCache(previewCacheCostLimit);
    return *cache;
}

const QUuid& BoardItem::previewID() const
{
    return m_picture->previewID;
}

BoardItem::DisplayState& BoardItem::display()
{
    if (!m_display) {
        m_display = m_picture->display.lock();
        if (!m_display) {
            m_display = std::make_shared<DisplayState>();
            m_picture->display = m_display;
        }
    }
    return *m_display;
}

BoardItem::DisplayState& BoardItem::ownDisplay()
{
    DisplayState& shared = display();
    if (m_display.use_count() == 1)
        return shared;
    // Keeps drawing what is held, and leaves the pending decode to the items that asked for it.
    auto own = std::make_shared<DisplayState>();
    own->decodedLimit = shared.decodedLimit;
    own->displaySource = shared.displaySource;
    own->grayscaleCache = shared.grayscaleCache;
    own->failedLimit = shared.failedLimit;
    own->unmakeableLimit = shared.unmakeableLimit;
    m_display = own;
    m_picture->display = own;
    return *own;
}

std::optional<int> BoardItem::decodedLimit() const
{
    return m_display ? m_display->decodedLimit : std::nullopt;
}

const ImageRef& BoardItem::displaySource() const
{
    static const ImageRef none;
    return m_display ? m_display->displaySource : none;
}

std::optional<int> BoardItem::pendingLimit() const
{
    return m_display ? m_display->pendingLimit : std::nullopt;
}

std::optional<int> BoardItem::failedLimit() const
{
    return m_display ? m_display->failedLimit : std::nullopt;
}

const std::shared_ptr<DecodeJob>& BoardItem::pendingDecode() const
{
    static const std::shared_ptr<DecodeJob> none;
    return m_display ? m_display->pendingDecode : none;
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
    if (std::optional<ImageRef> preview = previews().object(previewID()))
        return longestSide(*preview);
    return std::nullopt;
}

int BoardItem::interactivePixelLimit() const
{
    if (std::optional<int> decoded = decodedLimit())
        return *decoded;
    if (const ImageRef& source = displaySource())
        return longestSide(source);
    if (std::optional<int> preview = previewPixelLimit())
        return *preview;
    return immediatePreviewTier;
}

int BoardItem::displayPixelLimit(double pixelsPerPoint) const
{
    const QSizeF wh = imageSize();
    const double longest = std::max(wh.width(), wh.height());
    const double density = pixelsPerPoint * std::max(0.05, m_contentZoom);
    const double rx
        = density * m_contentScale.width() * m_size.width() / std::max(0.001, m_crop.width() * wh.width());
    const double ry = density * m_contentScale.height() * m_size.height()
        / std::max(0.001, m_crop.height() * wh.height());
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
    // Frames of an animation are drawn as they come; an item with nothing to decode shows the
    // placeholder card.
    return (m_animation && m_animation->frameCount() >= 2) || (!m_originalData && !m_image);
}

bool BoardItem::pictureUndecodable() const
{
    if (m_kind != ItemKind::image)
        return false;
    if (m_picture->decoding == PictureIdentity::Decoding::fails)
        return true;
    // Bytes no decoder here reads, or an image string that is not base64: no picture at all.
    return !m_image && !m_animation && (m_originalData || m_damagedImageString);
}

std::optional<int> BoardItem::availableDisplayLimit(
    int request, bool needsImmediatePreview, bool allowDecode, std::function<void()> redraw, double urgency)
{
    // Nothing to wait for: the view draws the card that says so.
    if (pictureUndecodable())
        return std::nullopt;
    if (drawsWithoutTiers())
        return request;
    const QSizeF wh = imageSize();

    const int longest = int(std::max(wh.width(), wh.height()));
    const int target = std::min(request, longest);
    DisplayState* d = &display();

    if (!d->displaySource) {
        if (std::optional<ImageRef> preview = previews().object(previewID())) {
            d->displaySource = *preview;
            // A preview as large as the picture is the whole of it, which is held under no limit
            // as a published one is; under its side, drawing it would decode the picture again.
            if (const int side = longestSide(*preview); side < longest)
                d->decodedLimit = side;
            else
                d->decodedLimit.reset();
        } else if (m_image && m_image->holdsPixels() && !m_originalData) {
            // A picture that holds its pixels is its own full tier; only its reductions are made
            // on the decoding queue.
            d->displaySource = m_image;
            d->decodedLimit.reset();
        }
    }
    // With nothing to draw, a caller that wants something at once gets the small preview first:
    // it decodes in a fraction of the time of the tier, which is queued once the preview is in.
    // A picture that failed to decode once goes straight for the tier asked for.
    int wanted = target;
    if (needsImmediatePreview && !d->displaySource && !d->failedLimit && target > immediatePreviewTier)
        wanted = immediatePreviewTier;

    if (allowDecode && d->pendingLimit != wanted) {
        // Another item showing the picture at another size keeps its decode.
        if (d->pendingDecode)
            d = &ownDisplay();
        if (d->pendingDecode)
            d->pendingDecode->cancel();
        d->pendingDecode.reset();
        d->pendingLimit.reset();
    }

    std::optional<int> result;
    if (d->displaySource) {
        const int current = d->decodedLimit.value_or(longest);
        if (current == target)
            return target;
        // A tier that could not be made is not asked for again; what is held is drawn instead.
        if (d->failedLimit == target)
            return current;
        if (current >= target && current <= largestPreviewTier)
            return current;
        result = current;
    }

    if (allowDecode && !d->pendingDecode && d->failedLimit != wanted)
        queueDecode(wanted, longest, std::move(redraw), urgency);
    return result;
}

void BoardItem::queueDecode(int target, int longest, std::function<void()> redraw, double urgency)
{
    // What this decode publishes replaces the tier: items that share it and draw at another size
    // would otherwise take turns decoding.
    DisplayState& d = ownDisplay();
    // The picture is made from the file bytes; when they give nothing, from the picture itself
    // (one that holds its pixels, or a handle on other bytes).
    const std::optional<QByteArray> bytes = m_originalData;
    const ImageRef image = m_image;
    // The result belongs to the picture, not to this item object: an undo that replaced the item
    // by a copy in the meantime still gets it.
    std::weak_ptr<DisplayState> weakDisplay = m_display;
    std::weak_ptr<PictureIdentity> weakPicture = m_picture;
    const QUuid preview = previewID();
    auto job = std::make_shared<std::weak_ptr<DecodeJob>>();
    // A decode holds the whole picture at most (formats that cannot decode scaled), and an SVG's
    // the pictures it embeds as well.
    const size_t memoryCost = ImageCodec::decodeMemoryCost(
        bytes.value_or(QByteArray()), imageSize(), image ? image->embeddedPixelCount() : 0);
    d.pendingDecode = DecodingQueue::shared().add(
        [bytes, image, target, longest, weakDisplay, weakPicture, preview, job, redraw = std::move(redraw)](
            const DecodeJob& self) -> DecodingQueue::Publish {
            if (self.isCancelled())
                return {};
            ImageCodec::DisplayDecode made;
            if (bytes)
                made = ImageCodec::displayTier(*bytes, target, longest);
            if (!made.picture && image && !self.isCancelled()) {
                // The picture itself stands in for bytes that give none; it alone then decides.
                ImageCodec::DisplayDecode own;
                if (image->holdsPixels())
                    own.picture = target < longest ? ImageCodec::downsample(image, target) : image;
                else if (!bytes || image->data() != *bytes)
                    own = ImageCodec::displayTier(image->data(), target, longest);
                else
                    own = made;
                made = own;
            }
            if (self.isCancelled())
                return {};
            return [made, target, longest, weakDisplay, weakPicture, preview, job, redraw] {
                const std::shared_ptr<DisplayState> state = weakDisplay.lock();
                const std::shared_ptr<DecodeJob> current = job->lock();
                // Only the picture's current request publishes; a replaced one is ignored.
                if (!state || !current || state->pendingDecode != current)
                    return;
                if (const std::shared_ptr<PictureIdentity> picture = weakPicture.lock()) {
                    if (made.undecodable)
                        picture->decoding = PictureIdentity::Decoding::fails;
                }
                state->publish(made.picture, target, longest, preview);
                if (redraw)
                    redraw();
            };
        },
        {urgency, memoryCost});
    *job = d.pendingDecode;
    d.pendingLimit = target;
}

ImageRef BoardItem::makeDisplaySource(std::optional<int> tier) const
{
    const bool animated = m_animation && m_animation->frameCount() >= 2;
    ImageRef made;
    if (tier) {
        const int m = *tier;
        if (m <= largestPreviewTier) {
            if (std::optional<ImageRef> preview = previews().object(previewID());
                preview && longestSide(*preview) >= m)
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
        previews().setObject(previewID(), made, made->cost());
    return made;
}

ImageRef BoardItem::croppedImage(std::optional<int> maxPixel)
{
    // Nothing is tried again on the calling thread for data known not to decode.
    if (pictureUndecodable())
        return nullptr;
    const QSizeF wh = imageSize();
    const int longest = int(std::max(wh.width(), wh.height()));
    const bool reduced = maxPixel && longest > *maxPixel;
    const std::optional<int> tier = reduced ? maxPixel : std::nullopt;
    // The tier a failed background decode would have recorded for this request.
    const int requestTier = reduced ? *maxPixel : longest;
    DisplayState* shared = &display();
    const bool failedTier = shared->failedLimit == requestTier;
    // A new tier is made in a state of this item's own when others share the one it has.
    DisplayState& d = shared->decodedLimit != tier ? ownDisplay() : *shared;

    if (d.decodedLimit != tier) {
        if (failedTier && d.displaySource) {
            // The background decode of this tier failed: make it here, and keep drawing what is
            // held when that fails too.
            if (d.unmakeableLimit != requestTier) {
                if (ImageRef made = makeDisplaySource(tier)) {
                    releaseDisplayTier();
                    d.decodedLimit = tier;
                    d.displaySource = made;
                } else {
                    d.unmakeableLimit = requestTier;
                }
            }
        } else {
            releaseDisplayTier();
            d.decodedLimit = tier;
        }
    }

    // Crops cut from another source (another item sharing the picture changed its tier) are stale.
    if (m_cropSource != d.displaySource) {
        m_cachedCrop.reset();
        m_cachedGrayscaleCrop.reset();
    }
    if (ImageRef cached = m_grayscale ? m_cachedGrayscaleCrop : m_cachedCrop)
        return cached;

    if (!d.displaySource) {
        if (failedTier && d.unmakeableLimit == requestTier)
            return nullptr;
        d.displaySource = makeDisplaySource(tier);
        if (!d.displaySource) {
            if (failedTier)
                d.unmakeableLimit = requestTier;
            // Every source was tried (the frame, the bytes, the picture): none gives one. A card
            // that never had a picture is left as it is.
            if (m_kind == ItemKind::image && (m_image || m_animation || m_originalData))
                m_picture->decoding = PictureIdentity::Decoding::fails;
            return nullptr;
        }
    }

    m_cropSource = d.displaySource;
    ImageRef picture = d.displaySource;
    if (m_grayscale) {
        if (ImageRef grey = grayscaleImage())
            picture = grey;
    }

    const int w = picture->width();
    const int h = picture->height();
    const QRectF area(m_crop.x() * w, m_crop.y() * h, std::max(m_crop.width() * w, 1.0),
        std::max(m_crop.height() * h, 1.0));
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
    DisplayState& d = display();
    if (d.grayscaleCache)
        return d.grayscaleCache;
    ImageRef source = d.displaySource;
    if (!source && m_animation)
        source = m_animation->frame(m_frameIndex);
    if (!source)
        source = m_image;
    d.grayscaleCache = ImageEffects::grayscale(source);
    return d.grayscaleCache;
}

PictureFraming BoardItem::framing() const
{
    return PictureFraming{
        m_size, m_contentScale, m_contentZoom, m_contentOffset, m_rotation, m_flipX, m_bilinear};
}

std::optional<BoardItem::FrameRenderKey> BoardItem::frameRenderKey(
    const ImageRef& picture, int outputLimit) const
{
    if (!picture || framing().untouched())
        return std::nullopt;
    return FrameRenderKey{outputLimit, picture.get(), m_size, m_contentScale, m_contentZoom, m_contentOffset,
        m_rotation, m_flipX, m_bilinear};
}

ImageRef BoardItem::focusSourceImage(std::optional<int> maxPixel, int outputLimit)
{
    ImageRef picture = croppedImage(maxPixel);
    const std::optional<FrameRenderKey> key = frameRenderKey(picture, outputLimit);
    if (!key)
        return picture;
    if (m_frameRenderKey == key && m_frameRenderImage)
        return m_frameRenderImage;
    ImageRef framed = framing().render(picture, outputLimit);
    if (framed == picture)
        return picture;
    m_frameRenderKey = key;
    m_frameRenderImage = framed;
    return framed;
}

ImageRef BoardItem::focusSourceForView(int maxPixel, int outputLimit, std::function<void()> redraw)
{
    ImageRef picture = croppedImage(maxPixel);
    const std::optional<FrameRenderKey> found = frameRenderKey(picture, outputLimit);
    if (!found)
        return picture;
    const FrameRenderKey& key = *found;
    if (m_frameRenderKey == key && m_frameRenderImage)
        return m_frameRenderImage;
    // Until the framing for the new key is in, the one made before is shown.
    if (m_pendingFrameRender && m_pendingFrameRender->key == key)
        return m_frameRenderImage;
    auto pending = std::make_shared<PendingFrameRender>();
    pending->key = key;
    std::weak_ptr<PendingFrameRender> weakPending = pending;
    std::weak_ptr<BoardItem> weakItem = weak_from_this();
    pending->job = DecodingQueue::shared().add(
        [picture, frame = framing(), outputLimit, weakItem, weakPending, redraw = std::move(redraw)](
            const DecodeJob&) -> DecodingQueue::Publish {
            const ImageRef framed = frame.render(picture, outputLimit);
            return [framed, picture, weakItem, weakPending, redraw] {
                const BoardItemPtr item = weakItem.lock();
                const std::shared_ptr<PendingFrameRender> current = weakPending.lock();
                if (!item || !current || item->m_pendingFrameRender != current)
                    return;
                item->m_pendingFrameRender.reset();
                item->m_frameRenderKey = current->key;
                item->m_frameRenderImage = framed ? framed : picture;
                if (redraw)
                    redraw();
            };
        },
        {0, size_t(std::max<qint64>(0, picture->cost()))});
    m_pendingFrameRender = pending;
    return m_frameRenderImage;
}

void BoardItem::releaseDisplayTier()
{
    if (m_display)
        m_display->releaseTier();
    m_cropSource.reset();
    m_cachedCrop.reset();
    m_cachedGrayscaleCrop.reset();
    m_frameRenderKey.reset();
    m_frameRenderImage.reset();
    m_pendingFrameRender.reset();
}

void BoardItem::dropGrayscaleCache()
{
    if (m_display)
        m_display->grayscaleCache.reset();
    m_cachedGrayscaleCrop.reset();
}

void BoardItem::releaseDisplayImages()
{
    // Letting go of the decoded state frees it, and cancels its decode, unless another item
    // showing the same picture still holds it; that item keeps drawing what it has.
    m_display.reset();
    m_cropSource.reset();
    m_cachedCrop.reset();
    m_cachedGrayscaleCrop.reset();
    m_frameRenderKey.reset();
    m_frameRenderImage.reset();
    m_pendingFrameRender.reset();
}

void BoardItem::releaseOffscreenDetail()
{
    if (displaySource() || pendingDecode())
        releaseDisplayImages();
}

} // namespace mosaro
