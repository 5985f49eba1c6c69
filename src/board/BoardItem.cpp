#include "board/BoardItem.h"

#include "board/Geometry.h"
#include "board/NoteStyle.h"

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

BoardItem::~BoardItem() = default;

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
    // The display tiers hook in here: the preview-cache entry and the display images go.
}

void BoardItem::cropDidChange()
{
    // The display tiers hook in here: the cropped images and the Focus frame render go.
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
