/*
 * Builds shared pictures in one of two forms and gives the pixels of either on request. A null
 * m_pixels tells the forms apart: fromPixels stores normalized pixels, while fromData leaves them
 * null, so that pixels() decodes m_data through ImageSource on each call.
 */
#include "platform/Image.h"

#include "platform/ImageSource.h"

#include <QColorSpace>

namespace mosaro {

Image::Image(Private, QImage pixels)
    : m_pixels(std::move(pixels))
    , m_size(m_pixels.size())
{
}

Image::Image(Private, QByteArray data, QSize pixelSize, qint64 embeddedPixels)
    : m_data(std::move(data))
    , m_size(pixelSize)
    , m_embeddedPixels(embeddedPixels)
{
}

ImageRef Image::fromPixels(const QImage& pixels)
{
    if (pixels.isNull())
        return nullptr;
    QImage normal = normalized(pixels);
    // The conversion can itself come back null, for instance when memory runs out.
    if (normal.isNull())
        return nullptr;
    return std::make_shared<const Image>(Private{}, std::move(normal));
}

ImageRef Image::fromData(QByteArray data, QSize pixelSize, qint64 embeddedPixels)
{
    if (pixelSize.isEmpty() || data.isEmpty())
        return nullptr;
    return std::make_shared<const Image>(Private{}, std::move(data), pixelSize, embeddedPixels);
}

QImage Image::pixels() const
{
    if (!m_pixels.isNull())
        return m_pixels;
    return ImageSource(m_data).image(0);
}

qint64 Image::cost() const
{
    // A 100 x 50 picture takes 400 bytes a row, so it costs 20000.
    return m_pixels.isNull() ? 0 : qint64(m_pixels.bytesPerLine()) * m_pixels.height();
}

QImage Image::normalized(QImage image)
{
    if (image.isNull())
        return image;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    // Pixels without a valid colour space are left as they are.
    const QColorSpace space = image.colorSpace();
    if (space.isValid() && space != QColorSpace(QColorSpace::SRgb)) {
        // Wide-gamut and profiled files are shown in sRGB like every other picture.
        image.convertToColorSpace(QColorSpace::SRgb);
    }
    return image;
}

} // namespace mosaro
