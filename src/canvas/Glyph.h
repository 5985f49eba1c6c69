#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

class QPainter;
class QRectF;
class QSvgRenderer;

namespace mosaro {

class Glyph;
using GlyphRef = std::shared_ptr<const Glyph>;

// A template picture of the toolbars: vector artwork of which only the coverage counts, drawn in
// whatever tint its button asks for at any size. The artwork is our own SVG; the nominal size is
// the size in points a button draws it at unless told otherwise. Object identity is what caches
// hand out, so one name gives one glyph for the life of the process. Main thread only.
class Glyph
{
public:
    // A glyph from SVG bytes, or none when they are not readable SVG.
    static GlyphRef fromSVG(const QByteArray& svg, QSizeF nominalSize, const QString& name);
    // A glyph from an SVG resource or file path, or none when it is missing or unreadable.
    static GlyphRef fromFile(const QString& path, QSizeF nominalSize, const QString& name);

    ~Glyph();
    Glyph(const Glyph&) = delete;
    Glyph& operator=(const Glyph&) = delete;

    const QString& name() const { return m_name; }
    QSizeF size() const { return m_size; }
    bool isTemplate() const { return true; }

    // The artwork's coverage filled with the tint, at a pixel size; cached per size and tint.
    QImage render(QSize pixels, const QColor& tint) const;
    // Draws the glyph into a rectangle of the painter's coordinates, tinted, sharp at the
    // painter's device pixel ratio and current scale.
    void draw(QPainter& painter, const QRectF& target, const QColor& tint) const;

private:
    Glyph(std::unique_ptr<QSvgRenderer> renderer, QSizeF size, QString name);

    std::unique_ptr<QSvgRenderer> m_renderer;
    QSizeF m_size;
    QString m_name;
    // A toolbar draws a handful of sizes and tints; the table stays tiny.
    mutable std::map<std::tuple<int, int, QRgb>, QImage> m_renders;
};

} // namespace mosaro
