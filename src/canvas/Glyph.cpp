/*
 * Turns SVG artwork into single-colour images and paints them. The factories return a null
 * reference when the file or SVG can't be read, so a constructed glyph holds a valid renderer.
 * Drawing converts the target rectangle to device pixels, asks for a render of that size and tint,
 * and a cache filled inside const methods answers repeats.
 */
#include "canvas/Glyph.h"

#include <QFile>
#include <QPainter>
#include <QRectF>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>

namespace mosaro {

namespace {
constexpr size_t maxRenders = 32;
}

GlyphRef Glyph::fromSVG(const QByteArray& svg, QSizeF nominalSize, const QString& name)
{
    auto renderer = std::make_unique<QSvgRenderer>(svg);
    if (!renderer->isValid())
        return nullptr;
    // The constructor is private, so std::make_shared can't reach it and the pointer is wrapped
    // directly.
    return GlyphRef(new Glyph(std::move(renderer), nominalSize, name));
}

GlyphRef Glyph::fromFile(const QString& path, QSizeF nominalSize, const QString& name)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    return fromSVG(file.readAll(), nominalSize, name);
}

Glyph::Glyph(std::unique_ptr<QSvgRenderer> renderer, QSizeF size, QString name)
    : m_renderer(std::move(renderer))
    , m_size(size)
    , m_name(std::move(name))
{
}

Glyph::~Glyph() = default;

QImage Glyph::render(QSize pixels, const QColor& tint) const
{
    if (pixels.isEmpty())
        return {};
    const auto key = std::make_tuple(pixels.width(), pixels.height(), tint.rgba());
    if (auto it = m_renders.find(key); it != m_renders.end())
        return it->second;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        m_renderer->render(&p, QRectF(QPointF(0, 0), QSizeF(pixels)));
        // Only the coverage of the artwork counts: whatever colours the file has become the tint.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), tint);
    }
    // A full table is emptied at once rather than by age; images handed out earlier stay valid
    // because QImage shares its data by reference count.
    if (m_renders.size() >= maxRenders)
        m_renders.clear();
    m_renders.emplace(key, image);
    return image;
}

void Glyph::draw(QPainter& painter, const QRectF& target, const QColor& tint) const
{
    if (target.isEmpty())
        return;
    const QTransform& t = painter.worldTransform();
    // The root of the determinant is the mean scale, unaffected by rotation: a 2x zoom at pixel
    // ratio 2 gives 4, so a 16-point glyph renders 64 pixels wide.
    const double scale = std::sqrt(std::abs(t.determinant())) * painter.device()->devicePixelRatioF();
    const QSize pixels(std::max(1, int(std::ceil(target.width() * scale))),
        std::max(1, int(std::ceil(target.height() * scale))));
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, render(pixels, tint));
    painter.restore();
}

} // namespace mosaro
