#include "board/ImageCodec.h"

#include "board/AnimatedImage.h"
#include "platform/DecodingQueue.h"
#include "platform/HeifReader.h"
#include "platform/MemoryGate.h"
#include "platform/RegularFile.h"
#include "platform/TypeIdentifiers.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <cmath>

namespace mosaro::ImageCodec {

ImageRef decode(const QByteArray& data)
{
    return decode(ImageSource(data));
}

ImageRef decode(const ImageSource& source)
{
    if (!source.isValid())
        return nullptr;
    return Image::fromData(source.data(), source.pixelSize(0), source.embeddedPixelCount());
}

namespace {

// The checks of files read together hold, between them, no more than a view's decodes may.
MemoryGate& checkGate()
{
    static MemoryGate gate(DecodingQueue::defaultMemoryBudget);
    return gate;
}

std::optional<LoadedImage> refused(LoadFailure why, LoadFailure* failure)
{
    if (failure)
        *failure = why;
    return std::nullopt;
}

} // namespace

std::optional<LoadedImage> loadAnimated(const QUrl& url, LoadFailure* failure)
{
    if (!url.isLocalFile())
        return refused(LoadFailure::unreadable, failure);
    return loadAnimated(url.toLocalFile(), failure);
}

std::optional<LoadedImage> loadAnimated(const QString& path, LoadFailure* failure, RegularFile::Names names)
{
    RegularFile::Read read = RegularFile::read(path, RegularFile::maxImageFileBytes, names);
    if (!read.bytes)
        return refused(LoadFailure::unreadable, failure);
    QByteArray data = std::move(*read.bytes);
    ImageRef image;
    {
        const ImageSource source(data);
        image = decode(source);
        if (!image)
            return refused(LoadFailure::undecodable, failure);
        const MemoryGate::Pass pass(checkGate(), checkMemoryCost(source));
        if (!source.decodes())
            return refused(LoadFailure::undecodable, failure);
    }
    AnimationRef animation = AnimatedImage::make(data);
    return LoadedImage{std::move(image), std::move(data), std::move(animation)};
}

std::optional<QString> uti(const QUrl& url)
{
    return uti(url.isLocalFile() ? url.toLocalFile() : url.path());
}

std::optional<QString> uti(const QString& path)
{
    return TypeIdentifiers::forPath(path);
}

DisplayDecode displayTier(const QByteArray& data, int target, int longest)
{
    const ImageSource source(data);
    if (!source.isValid())
        return {nullptr, true};
    ImageRef picture = target < longest ? thumbnail(source, 0, target) : Image::fromPixels(source.image(0));
    if (picture)
        return {std::move(picture), false};
    // This size may be one the memory could not hold; only a small decode failing too decides
    // about the data.
    return {nullptr, !source.decodes()};
}

size_t checkMemoryCost(const ImageSource& source)
{
    // A JPEG's check was its first row, read when the source was made.
    if (!source.isValid() || source.format() == "jpeg")
        return 0;
    return decodeMemoryCost(source.data(), QSizeF(source.pixelSize(0)), source.embeddedPixelCount());
}

size_t decodeMemoryCost(const QByteArray& data, QSizeF pixelSize, qint64 embeddedPixels)
{
    const double pixels = pixelSize.width() * pixelSize.height();
    if (!(pixels > 0))
        return 0;
    // An SVG's decode holds the pictures it embeds at their own sizes, however small it is drawn.
    const double embedded = double(std::max<qint64>(0, embeddedPixels)) * 4;
    // The decoded picture; HEIF also holds the decoder's planes and libheif's RGBA copy of them.
    const double bytesPerPixel = HeifReader::claims(data) ? 12 : 4;
    return size_t(std::min(pixels, 1e12) * bytesPerPixel + embedded);
}

ImageRef thumbnail(const ImageSource& source, int index, int maxPixel)
{
    return Image::fromPixels(source.thumbnail(index, std::max(1, maxPixel)));
}

ImageRef downsample(const ImageRef& image, int maxPixel)
{
    if (!image || image->size().isEmpty())
        return nullptr;
    const QImage pixels = image->pixels();
    if (pixels.isNull())
        return nullptr;
    const double f = double(maxPixel) / std::max(pixels.width(), pixels.height());
    const QSize size(std::max(1, int(std::lround(pixels.width() * f))),
        std::max(1, int(std::lround(pixels.height() * f))));
    if (!ImageSource::acceptsPixelSize(size))
        return nullptr;
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return nullptr;
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // A reduction by more than half is done by Qt's box-filtering scaler, which a single
    // bilinear draw would alias.
    if (size.width() * 2 < pixels.width() || size.height() * 2 < pixels.height())
        painter.drawImage(
            QRect(QPoint(0, 0), size), pixels.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    else
        painter.drawImage(QRect(QPoint(0, 0), size), pixels);
    painter.end();
    return Image::fromPixels(out);
}

std::optional<QByteArray> pngData(const ImageRef& image)
{
    if (!image)
        return std::nullopt;
    const QImage pixels = image->pixels();
    if (pixels.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(pixels))
        return std::nullopt;
    return bytes;
}

} // namespace mosaro::ImageCodec
