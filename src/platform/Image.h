#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <memory>

namespace mosaro {

class Image;
// Shared by identity: two references name the same picture only when they point at one object.
using ImageRef = std::shared_ptr<const Image>;

// An immutable picture. It either holds its pixels (ARGB32 premultiplied, sRGB) or is a handle
// on the bytes of an image file with the pixel size read from the header; a handle decodes on
// every request for pixels and keeps nothing, so importing a file never holds a full decode.
class Image
{
    struct Private
    {
    };

public:
    Image(Private, QImage pixels);
    Image(Private, QByteArray data, QSize pixelSize, qint64 embeddedPixels);

    // A picture holding these pixels, converted to sRGB premultiplied ARGB; nothing when null.
    static ImageRef fromPixels(const QImage& pixels);
    // A handle on file bytes whose header gives this pixel size; nothing when the size is empty.
    // embeddedPixels is what a decode holds besides (ImageSource::embeddedPixelCount).
    static ImageRef fromData(QByteArray data, QSize pixelSize, qint64 embeddedPixels = 0);

    QSize size() const { return m_size; }
    int width() const { return m_size.width(); }
    int height() const { return m_size.height(); }

    // True when the pixels are held; false for a handle on file bytes.
    bool holdsPixels() const { return !m_pixels.isNull(); }
    // The file bytes of a handle; empty for a picture that holds its pixels.
    const QByteArray& data() const { return m_data; }
    // The pixels each decode of a handle holds besides the picture's own: those of the pictures
    // an SVG embeds. 0 for a picture that holds its pixels.
    qint64 embeddedPixelCount() const { return m_embeddedPixels; }

    // The pixels: the held ones, or the first image of the bytes decoded now (not kept). A null
    // image when the bytes no longer decode.
    QImage pixels() const;

    // The memory the held pixels take (bytes per row times height); 0 for a handle.
    qint64 cost() const;

    // The form every decoded picture takes: sRGB (profiled images converted), premultiplied ARGB.
    static QImage normalized(QImage image);

private:
    QImage m_pixels;
    QByteArray m_data;
    QSize m_size;
    qint64 m_embeddedPixels = 0;
};

} // namespace mosaro
