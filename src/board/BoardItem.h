#pragma once

#include "board/ItemKind.h"
#include "board/RGBA.h"

#include <QByteArray>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>
#include <vector>

namespace mosaro {

class Image;
class AnimatedImage;
using ImageRef = std::shared_ptr<const Image>;
using AnimationRef = std::shared_ptr<AnimatedImage>;

class BoardItem;
using BoardItemPtr = std::shared_ptr<BoardItem>;
using ItemID = QUuid;

// One card on the board, an image or a note: its geometry, the picture inside the card, the Focus
// view's own transform of the picture, note text and style, animation state and the imported file.
// Writes go through setters because some fields keep derived caches consistent: card geometry
// drops the cached bounds, a new picture drops the preview and display images, a new crop drops
// the cropped images. Items are shared by identity; copies (for undo) keep the id.
class BoardItem {
public:
    explicit BoardItem(ItemKind kind);
    ~BoardItem();
    BoardItem(const BoardItem&) = delete;
    BoardItem& operator=(const BoardItem&) = delete;

    static BoardItemPtr make(ItemKind kind) { return std::make_shared<BoardItem>(kind); }

    // A new item object with the same id and every stored field, its own preview identity and
    // empty caches; the picture, animation and file bytes are shared, not duplicated.
    BoardItemPtr copy() const;

    const ItemID& id() const { return m_id; }
    void setID(const ItemID& id) { m_id = id; }
    ItemKind kind() const { return m_kind; }
    void setKind(ItemKind kind) { m_kind = kind; }

    QPointF center() const { return m_center; }
    void setCenter(QPointF center);
    QSizeF size() const { return m_size; }
    void setSize(QSizeF size);
    double rotation() const { return m_rotation; }
    void setRotation(double rotation) { m_rotation = rotation; }
    double cardRotation() const { return m_cardRotation; }
    void setCardRotation(double rotation);

    double opacity() const { return m_opacity; }
    void setOpacity(double opacity) { m_opacity = opacity; }
    bool grayscale() const { return m_grayscale; }
    void setGrayscale(bool on) { m_grayscale = on; }
    bool bilinear() const { return m_bilinear; }
    void setBilinear(bool on) { m_bilinear = on; }
    bool flipX() const { return m_flipX; }
    void setFlipX(bool on) { m_flipX = on; }
    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    const ImageRef& image() const { return m_image; }
    void setImage(ImageRef image);
    const AnimationRef& animation() const { return m_animation; }
    void setAnimation(AnimationRef animation);
    qint64 frameIndex() const { return m_frameIndex; }
    void setFrameIndex(qint64 index);
    double playbackSpeed() const { return m_playbackSpeed; }
    void setPlaybackSpeed(double speed) { m_playbackSpeed = speed; }

    const std::optional<QByteArray>& originalData() const { return m_originalData; }
    void setOriginalData(std::optional<QByteArray> data);
    const std::optional<QString>& originalUTI() const { return m_originalUTI; }
    void setOriginalUTI(std::optional<QString> uti) { m_originalUTI = std::move(uti); }
    const std::optional<QString>& sourcePath() const { return m_sourcePath; }
    void setSourcePath(std::optional<QString> path) { m_sourcePath = std::move(path); }

    QRectF crop() const { return m_crop; }
    void setCrop(QRectF crop);
    double contentZoom() const { return m_contentZoom; }
    void setContentZoom(double zoom) { m_contentZoom = zoom; }
    QSizeF contentScale() const { return m_contentScale; }
    void setContentScale(QSizeF scale) { m_contentScale = scale; }
    QPointF contentOffset() const { return m_contentOffset; }
    void setContentOffset(QPointF offset) { m_contentOffset = offset; }

    double focusZoom() const { return m_focusZoom; }
    void setFocusZoom(double zoom) { m_focusZoom = zoom; }
    double focusRotation() const { return m_focusRotation; }
    void setFocusRotation(double rotation) { m_focusRotation = rotation; }
    QPointF focusPan() const { return m_focusPan; }
    void setFocusPan(QPointF pan) { m_focusPan = pan; }
    bool focusFlipX() const { return m_focusFlipX; }
    void setFocusFlipX(bool on) { m_focusFlipX = on; }
    double focusFlipAxis() const { return m_focusFlipAxis; }
    void setFocusFlipAxis(double axis) { m_focusFlipAxis = axis; }
    bool focusInitialized() const { return m_focusInitialized; }
    void setFocusInitialized(bool on) { m_focusInitialized = on; }

    const QString& text() const { return m_text; }
    void setText(const QString& text) { m_text = text; }
    double fontSize() const { return m_fontSize; }
    void setFontSize(double size) { m_fontSize = size; }
    qint64 noteAlignment() const { return m_noteAlignment; }
    void setNoteAlignment(qint64 alignment) { m_noteAlignment = alignment; }

    using Stroke = std::vector<QPointF>;
    const std::vector<Stroke>& strokes() const { return m_strokes; }
    void setStrokes(std::vector<Stroke> strokes) { m_strokes = std::move(strokes); }
    RGBA strokeColor() const { return m_strokeColor; }
    void setStrokeColor(RGBA color) { m_strokeColor = color; }
    double strokeWidth() const { return m_strokeWidth; }
    void setStrokeWidth(double width) { m_strokeWidth = width; }

    static constexpr RGBA defaultStrokeColor{0.98, 0.35, 0.36, 1};

    // The key of this item object's entry in the shared preview cache; a copy gets its own.
    const QUuid& previewID() const { return m_previewID; }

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
    void clampContentOffset();
    void resetImageTransform();
    void syncFocusFromBoard();

private:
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
    QUuid m_previewID;
    std::optional<QByteArray> m_originalData;
    std::optional<QString> m_originalUTI;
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
};

} // namespace mosaro
