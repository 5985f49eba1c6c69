#pragma once

#include "board/ItemKind.h"
#include "board/RGBA.h"
#include "platform/CostCache.h"

#include <QByteArray>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace mosaro {

class Image;
class AnimatedImage;
using ImageRef = std::shared_ptr<const Image>;
using AnimationRef = std::shared_ptr<AnimatedImage>;

class DecodeJob;
struct PictureFraming;

class BoardItem;
using BoardItemPtr = std::shared_ptr<BoardItem>;
using ItemID = QUuid;

// One card on the board, an image or a note: its geometry, the picture inside the card, the Focus
// view's own transform of the picture, note text and style, animation state and the imported file.
// Writes go through setters because some fields keep derived caches consistent: card geometry
// drops the cached bounds, a new picture drops the preview and display images, a new crop drops
// the cropped images. Items are shared by identity; copies (for undo) keep the id.
//
// What is decoded for a picture lives below the items, with the picture's identity: a copy shares
// its source's identity (and so its preview id and decoded tier) until its own picture is written.
// Undo copies are cheap: an item remembers the copy last taken of it for a snapshot and hands out
// that same copy again until one of its stored fields is written.
class BoardItem : public std::enable_shared_from_this<BoardItem>
{
public:
    explicit BoardItem(ItemKind kind);
    ~BoardItem();
    BoardItem(const BoardItem&) = delete;
    BoardItem& operator=(const BoardItem&) = delete;

    static BoardItemPtr make(ItemKind kind) { return std::make_shared<BoardItem>(kind); }

private:
    struct CopyTag
    {
        explicit CopyTag() = default;
    };

public:
    // Used by the copies below only: the tag cannot be named outside.
    BoardItem(CopyTag, const BoardItem& source);

    // A new item object with the same id and every stored field and no cached bounds or cropped
    // images; the picture, animation and file bytes are shared, not duplicated, and so are the
    // preview id and whatever is already decoded for the picture.
    BoardItemPtr copy() const;
    // The copy an undo snapshot keeps: the same copy object as last time while no stored field of
    // this item was written since, else a new one. It holds no decoded pictures of its own, so
    // the history never keeps pictures alive. Nothing may write to it.
    BoardItemPtr snapshotCopy() const;
    // A copy of a snapshot's copy, to be put into a scene in place of `current` (the scene's
    // item with the same id, if any): it finds what is still decoded for its picture, and a
    // snapshot taken before its next write reuses this snapshot copy.
    BoardItemPtr restoredCopy(const BoardItem* current = nullptr) const;

    // Undo and redo without copies: an item the scene gives up can itself become a step's state,
    // and a step's own item can go back into the scene, when nothing else holds either.
    // True when `copy` is the snapshot copy of this item as it stands: no stored field was
    // written since it was taken.
    bool unchangedSince(const BoardItem& copy) const;
    // This item leaves the scene for the history: it keeps its stored fields and lets go of what
    // is decoded for its picture, so that the history never keeps pictures alive.
    void enterHistory();
    // This item, held by the history until now, goes into a scene in place of `current` (the
    // scene's item with the same id, if any), and finds what is still decoded for its picture.
    void leaveHistory(const BoardItem* current);

    const ItemID& id() const { return m_id; }
    void setID(const ItemID& id)
    {
        written();
        m_id = id;
    }
    ItemKind kind() const { return m_kind; }
    void setKind(ItemKind kind)
    {
        written();
        m_kind = kind;
    }

    QPointF center() const { return m_center; }
    void setCenter(QPointF center);
    QSizeF size() const { return m_size; }
    void setSize(QSizeF size);
    double rotation() const { return m_rotation; }
    void setRotation(double rotation)
    {
        written();
        m_rotation = rotation;
    }
    double cardRotation() const { return m_cardRotation; }
    void setCardRotation(double rotation);

    double opacity() const { return m_opacity; }
    void setOpacity(double opacity)
    {
        written();
        m_opacity = opacity;
    }
    bool grayscale() const { return m_grayscale; }
    void setGrayscale(bool on)
    {
        written();
        m_grayscale = on;
    }
    bool bilinear() const { return m_bilinear; }
    void setBilinear(bool on)
    {
        written();
        m_bilinear = on;
    }
    bool flipX() const { return m_flipX; }
    void setFlipX(bool on)
    {
        written();
        m_flipX = on;
    }
    const QString& name() const { return m_name; }
    void setName(const QString& name)
    {
        written();
        m_name = name;
    }

    const ImageRef& image() const { return m_image; }
    void setImage(ImageRef image);
    const AnimationRef& animation() const { return m_animation; }
    void setAnimation(AnimationRef animation);
    qint64 frameIndex() const { return m_frameIndex; }
    void setFrameIndex(qint64 index);
    double playbackSpeed() const { return m_playbackSpeed; }
    void setPlaybackSpeed(double speed)
    {
        written();
        m_playbackSpeed = speed;
    }

    const std::optional<QByteArray>& originalData() const { return m_originalData; }
    void setOriginalData(std::optional<QByteArray> data);
    // The value of a stored image string that is not base64, kept so that saving writes it back
    // unchanged; such an item has no picture and draws as the placeholder card.
    const std::optional<QByteArray>& damagedImageString() const { return m_damagedImageString; }
    void setDamagedImageString(std::optional<QByteArray> text)
    {
        written();
        m_damagedImageString = std::move(text);
    }
    const std::optional<QString>& originalUTI() const { return m_originalUTI; }
    void setOriginalUTI(std::optional<QString> uti)
    {
        written();
        m_originalUTI = std::move(uti);
    }
    const std::optional<QString>& sourcePath() const { return m_sourcePath; }
    void setSourcePath(std::optional<QString> path)
    {
        written();
        m_sourcePath = std::move(path);
    }

    QRectF crop() const { return m_crop; }
    void setCrop(QRectF crop);
    double contentZoom() const { return m_contentZoom; }
    void setContentZoom(double zoom)
    {
        written();
        m_contentZoom = zoom;
    }
    QSizeF contentScale() const { return m_contentScale; }
    void setContentScale(QSizeF scale)
    {
        written();
        m_contentScale = scale;
    }
    QPointF contentOffset() const { return m_contentOffset; }
    void setContentOffset(QPointF offset)
    {
        written();
        m_contentOffset = offset;
    }

    double focusZoom() const { return m_focusZoom; }
    void setFocusZoom(double zoom)
    {
        written();
        m_focusZoom = zoom;
    }
    double focusRotation() const { return m_focusRotation; }
    void setFocusRotation(double rotation)
    {
        written();
        m_focusRotation = rotation;
    }
    QPointF focusPan() const { return m_focusPan; }
    void setFocusPan(QPointF pan)
    {
        written();
        m_focusPan = pan;
    }
    bool focusFlipX() const { return m_focusFlipX; }
    void setFocusFlipX(bool on)
    {
        written();
        m_focusFlipX = on;
    }
    double focusFlipAxis() const { return m_focusFlipAxis; }
    void setFocusFlipAxis(double axis)
    {
        written();
        m_focusFlipAxis = axis;
    }
    bool focusInitialized() const { return m_focusInitialized; }
    void setFocusInitialized(bool on)
    {
        written();
        m_focusInitialized = on;
    }

    const QString& text() const { return m_text; }
    void setText(const QString& text)
    {
        written();
        m_text = text;
    }
    double fontSize() const { return m_fontSize; }
    void setFontSize(double size)
    {
        written();
        m_fontSize = size;
    }
    qint64 noteAlignment() const { return m_noteAlignment; }
    void setNoteAlignment(qint64 alignment)
    {
        written();
        m_noteAlignment = alignment;
    }

    using Stroke = std::vector<QPointF>;
    const std::vector<Stroke>& strokes() const { return m_strokes; }
    void setStrokes(std::vector<Stroke> strokes)
    {
        written();
        m_strokes = std::move(strokes);
    }
    RGBA strokeColor() const { return m_strokeColor; }
    void setStrokeColor(RGBA color)
    {
        written();
        m_strokeColor = color;
    }
    double strokeWidth() const { return m_strokeWidth; }
    void setStrokeWidth(double width)
    {
        written();
        m_strokeWidth = width;
    }

    static constexpr RGBA defaultStrokeColor{0.98, 0.35, 0.36, 1};

    // The key of this picture's entry in the shared preview cache; copies share it until their
    // picture is written.
    const QUuid& previewID() const;

    // Card geometry: the axis-aligned bounds of the turned card (cached) and the point test
    // against the turned card grown by a tolerance on every side.
    QRectF bounds() const;
    bool hitTest(QPointF point, double tolerance = 0) const;
    bool hasCachedBounds() const { return m_boundsCache.has_value(); }

    // Transforms within this of the identity count as unchanged.
    static constexpr double transformEpsilon = 0.001;

    bool contentPannable() const;
    bool hasImageTransformChanges() const;
    bool hasFocusTransformChanges() const;
    // Keep the picture where the program's own edits can leave it (PicturePlacement::limitedOffset);
    // the stored variant is for an offset read from a board or a copied item.
    void clampContentOffset();
    void clampStoredContentOffset();
    void resetImageTransform();
    void syncFocusFromBoard();

    // Display tiers. A view asks for a tier, a limit on the longest side in pixels of the
    // uncropped picture, and the item supplies a picture of that size from its caches. Whatever
    // its size, a picture is decoded or reduced for a view on the image decoding queue, never
    // while the view draws; the view draws what is held (or a placeholder) until it arrives.
    // Frames of animations are the exception: they are drawn from the animation as they come.
    // All of it runs on the main thread.

    // The tier a view that needs something at once is given first.
    static constexpr int immediatePreviewTier = 320;
    // Pictures made for a tier of at most this size are kept in the shared preview cache and a
    // held tier up to this size is reused for smaller requests.
    static constexpr int largestPreviewTier = 640;
    static constexpr int focusOutputLimit = 4096;
    static constexpr qint64 previewCacheCostLimit = 0x3000000;

    struct UuidHash
    {
        size_t operator()(const QUuid& id) const { return qHash(id); }
    };
    using PreviewCache = CostCache<QUuid, ImageRef, UuidHash>;
    // Reduced pictures of every item of the process, keyed by the picture's previewID.
    static PreviewCache& previews();

    // The content pixel size: the animation's, else the picture's, else the card size.
    QSizeF imageSize() const;
    bool supportsPlayback() const;
    // The animation's full frame at frameIndex when it decodes, else image.
    ImageRef currentImage() const;
    // The longest side of this item's preview-cache entry.
    std::optional<int> previewPixelLimit() const;
    // The decoded tier, else the longest side of the display source or preview, else 320.
    int interactivePixelLimit() const;
    // The tier a view needs at a density of pixels per board point.
    int displayPixelLimit(double pixelsPerPoint) const;
    // The tier that can be drawn now without decoding or reducing anything, or nothing while a
    // background decode is needed; may queue that decode, `urgency` ordering it among the others
    // (lower first). With `needsImmediatePreview`, an item with nothing to draw decodes the 320
    // preview first and the requested tier after it. `redraw` runs on the main thread after a
    // decode published its picture.
    std::optional<int> availableDisplayLimit(int request, bool needsImmediatePreview, bool allowDecode,
        std::function<void()> redraw, double urgency = 0);
    // The cropped (and grey, when grayscale is on) picture at a tier; full size without one. A
    // tier that is not held is made here, on the calling thread: views only ask for the tier
    // availableDisplayLimit gave them.
    ImageRef croppedImage(std::optional<int> maxPixel);
    ImageRef grayscaleImage();
    // Forgets the grey pictures made for grayscale drawing.
    void dropGrayscaleCache();
    // How the picture sits in the card, as a value.
    PictureFraming framing() const;
    // The picture as framed in its card, for the Focus view.
    ImageRef focusSourceImage(std::optional<int> maxPixel, int outputLimit = focusOutputLimit);
    // The same for a view while it draws, at a tier that is held: a picture moved in its card is
    // framed on the image decoding queue, `redraw` runs when it is in, and the framing made
    // before (or nothing) is given meanwhile.
    ImageRef focusSourceForView(int maxPixel, int outputLimit, std::function<void()> redraw);
    // Whether the picture is known not to decode: there are bytes (or a damaged image string)
    // but no picture, a decode for a view found the data damaged, or the picture could not be
    // made at all. Views draw such an item as a card that says so rather than as one that is
    // loading, and nothing is decoded for it again until its picture is written.
    bool pictureUndecodable() const;

    // Drops the decoded tier, the derived images, the pending decode and the failure record.
    // What is known about the data decoding stays.
    void releaseDisplayImages();
    void releaseOffscreenDetail();

    std::optional<int> decodedLimit() const;
    const ImageRef& displaySource() const;
    std::optional<int> pendingLimit() const;
    std::optional<int> failedLimit() const;
    const std::shared_ptr<DecodeJob>& pendingDecode() const;

private:
    // The identity of the picture (image, animation, frame and file bytes as last written) and
    // what is decoded for it; both are defined beside the display tiers.
    struct PictureIdentity;
    struct DisplayState;

    // Any stored field is about to change: the snapshot copy no longer matches.
    void written() { m_snapshotCopy.reset(); }
    // The decoded state to show this item's picture with, in place of `current`.
    std::shared_ptr<DisplayState> displayReplacing(const BoardItem* current) const;
    // A copy of the stored fields that shares the picture identity.
    BoardItemPtr copyFields() const;
    // The decoded state of this item's picture, found or made; the readers above take a missing
    // one as nothing decoded.
    DisplayState& display();
    // The same state, split off first when other items share it: for moving to another tier.
    DisplayState& ownDisplay();

    // Animations, and items without a picture to decode.
    bool drawsWithoutTiers() const;
    // Queues the decode of a tier on the image decoding queue as this picture's pending decode.
    void queueDecode(int target, int longest, std::function<void()> redraw, double urgency);
    // The identity of the framed Focus picture: the output limit, the source picture object and
    // every field that changes how it sits in the card.
    struct FrameRenderKey
    {
        int outputLimit = 0;
        const Image* source = nullptr;
        QSizeF size;
        QSizeF contentScale;
        double contentZoom = 0;
        QPointF contentOffset;
        double rotation = 0;
        bool flipX = false;
        bool bilinear = false;
        bool operator==(const FrameRenderKey&) const = default;
    };

    // The key of the picture's framing; nothing when there is no picture or it sits untouched.
    std::optional<FrameRenderKey> frameRenderKey(const ImageRef& picture, int outputLimit) const;

    // releaseDisplayImages that keeps the failure record: a tier change must not forget that a
    // tier failed, or the next draw queues the same failing decode again.
    void releaseDisplayTier();
    // A new display source for a tier (nothing = full size), made on this thread.
    ImageRef makeDisplaySource(std::optional<int> tier) const;

    // The picture changed: its preview and display images no longer belong to it.
    void pictureDidChange();
    // The crop changed: its cropped images and the Focus frame render no longer belong to it.
    void cropDidChange();

    ItemID m_id;
    ItemKind m_kind;
    QPointF m_center{0, 0};
    QSizeF m_size{100, 100};
    double m_rotation = 0;
    double m_cardRotation = 0;
    mutable std::optional<QRectF> m_boundsCache;
    double m_opacity = 1;
    bool m_grayscale = false;
    bool m_bilinear = false;
    bool m_flipX = false;
    QString m_name;
    ImageRef m_image;
    AnimationRef m_animation;
    qint64 m_frameIndex = 0;
    double m_playbackSpeed = 1;
    std::shared_ptr<PictureIdentity> m_picture;
    std::optional<QByteArray> m_originalData;
    std::optional<QString> m_originalUTI;
    std::optional<QByteArray> m_damagedImageString;
    std::optional<QString> m_sourcePath;
    QRectF m_crop{0, 0, 1, 1};
    double m_contentZoom = 1;
    QSizeF m_contentScale{1, 1};
    QPointF m_contentOffset{0, 0};
    double m_focusZoom = 1;
    double m_focusRotation = 0;
    QPointF m_focusPan{0, 0};
    bool m_focusFlipX = false;
    double m_focusFlipAxis = 0;
    bool m_focusInitialized = false;
    QString m_text;
    double m_fontSize;
    qint64 m_noteAlignment = 0;
    std::vector<Stroke> m_strokes;
    RGBA m_strokeColor = defaultStrokeColor;
    double m_strokeWidth = 3;

    // The crops of this item, and the display source they were cut from: another item sharing
    // the decoded state may have moved it to another tier since.
    ImageRef m_cachedCrop;
    ImageRef m_cachedGrayscaleCrop;
    ImageRef m_cropSource;
    std::optional<FrameRenderKey> m_frameRenderKey;
    ImageRef m_frameRenderImage;
    // The framing being made for a view; a new key, crop or tier replaces it.
    struct PendingFrameRender
    {
        FrameRenderKey key;
        std::shared_ptr<DecodeJob> job;
    };
    std::shared_ptr<PendingFrameRender> m_pendingFrameRender;
    std::shared_ptr<DisplayState> m_display;
    // The copy last taken of this item for a snapshot, while it still matches.
    mutable std::weak_ptr<BoardItem> m_snapshotCopy;
};

} // namespace mosaro
