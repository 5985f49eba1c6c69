#include "board/BoardExport.h"

#include "board/ImageCodec.h"
#include "board/ImageEffects.h"
#include "board/Renderer.h"
#include "platform/AtomicFileWrite.h"
#include "platform/Image.h"
#include "platform/ImageSource.h"
#include "platform/SvgSanitizer.h"
#include "platform/TypeIdentifiers.h"
#include "platform/WaitHandlingEvents.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <cmath>

namespace mosaro {
namespace BoardExport {

namespace {

// The longest prefix of `text` whose UTF-8 form fits in `bytes`, cut between characters as a
// reader sees them (never inside a surrogate pair or before a combining mark).
QString prefixFittingBytes(const QString& text, qsizetype bytes)
{
    if (text.toUtf8().size() <= bytes)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype best = 0;
    // The prefix itself is measured: summing the pieces between boundaries miscounts where a
    // boundary falls between the halves of a surrogate pair.
    for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary()) {
        if (text.left(next).toUtf8().size() > bytes)
            break;
        best = next;
    }
    QString prefix = text.left(best);
    while (!prefix.isEmpty() && prefix.toUtf8().size() > bytes)
        prefix.chop(1);
    return prefix;
}

// As path functions do: only the last path component can have an extension, and a leading dot
// starts a hidden name rather than an extension.
qsizetype extensionDot(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot <= slash + 1 ? -1 : dot;
}

// A name ends in an extension only when what follows its last dot is a file type's extension:
// "anim.gif 5" (a frame taken from anim.gif) is a name of its own.
QString stemWithoutExtension(const QString& name)
{
    const qsizetype dot = extensionDot(name);
    if (dot < 0 || !TypeIdentifiers::forExtension(QStringView(name).mid(dot + 1)))
        return name;
    return name.left(dot);
}

// What an export draws of an image item, taken from the item on the main thread.
struct ItemPicture
{
    ImageRef source;
    QRectF crop;
    bool grayscale = false;
};

// The picture of an image item at full resolution, cropped and grey as the item shows it, made
// for one export and dropped after it: the item's own display caches stay at their tier. Any
// thread.
ImageRef fullResolutionPicture(const ItemPicture& item)
{
    const ImageRef& source = item.source;
    if (!source)
        return nullptr;
    QImage pixels = source->pixels();
    if (pixels.isNull())
        return nullptr;
    const QRectF crop = item.crop;
    const double w = pixels.width();
    const double h = pixels.height();
    const double x0 = std::floor(crop.x() * w);
    const double y0 = std::floor(crop.y() * h);
    const double x1 = std::ceil(crop.x() * w + std::max(crop.width() * w, 1.0));
    const double y1 = std::ceil(crop.y() * h + std::max(crop.height() * h, 1.0));
    // A crop that cannot be taken (not finite, or outside the picture) leaves the picture whole.
    if (std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1)) {
        const double left = std::max(0.0, x0);
        const double top = std::max(0.0, y0);
        const double right = std::min(w, x1);
        const double bottom = std::min(h, y1);
        const QRect rect(int(left), int(top), int(right - left), int(bottom - top));
        if (right > left && bottom > top && rect != pixels.rect())
            pixels = pixels.copy(rect);
    }
    ImageRef picture = Image::fromPixels(pixels);
    if (picture && item.grayscale) {
        if (ImageRef grey = ImageEffects::grayscale(picture))
            picture = grey;
    }
    return picture;
}

// Whether decoding a picture can cost far more than its size and its bytes tell: an SVG, whose
// embedded pictures Qt decodes whole, each at its own size, every time it reads the document.
bool decodesBeyondItsSize(const ImageRef& picture)
{
    return picture && !picture->holdsPixels()
        && SvgSanitizer::isSvgFormat(ImageSource::formatOf(picture->data()));
}

// The item's picture for the export. One that may take long is made on another thread while
// this one goes on handling events other than input, so the window stays drawn.
ImageRef exportedPicture(const BoardItem& item)
{
    const ItemPicture wanted{item.currentImage(), item.crop(), item.grayscale()};
    if (!decodesBeyondItsSize(wanted.source))
        return fullResolutionPicture(wanted);
    ImageRef picture;
    waitHandlingEvents([&] { picture = fullResolutionPicture(wanted); }, QEventLoop::ExcludeUserInputEvents);
    return picture;
}

QString pathExtension(const QString& path)
{
    const qsizetype dot = extensionDot(path);
    return dot < 0 ? QString() : path.mid(dot + 1);
}

bool isPlainExtension(const QString& extension)
{
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9]{1,16}$"));
    return plain.match(extension).hasMatch();
}

} // namespace

Result<QSize> pixelSize(const QRectF& bounds, double scale)
{
    const double s = std::isnan(scale) ? 0.01 : std::max(0.01, scale);
    // Compared as floating point: a document's bounds can be far beyond any integer type.
    const double w = std::ceil(bounds.width() * s);
    const double h = std::ceil(bounds.height() * s);
    if (!std::isfinite(w) || !std::isfinite(h) || !std::isfinite(bounds.x()) || !std::isfinite(bounds.y()))
        return Error::mosaro(tooLarge,
            QStringLiteral("The export size is not finite. Reduce the scale or choose a smaller area."));
    const double width = std::max(1.0, w);
    const double height = std::max(1.0, h);
    if (width > maxSide || height > maxSide || width * height > double(maxPixels)) {
        return Error::mosaro(tooLarge,
            QStringLiteral("The export would be %1 × %2 pixels. Reduce the scale or choose a smaller area.")
                .arg(QString::number(width, 'f', 0), QString::number(height, 'f', 0)));
    }
    return QSize(int(width), int(height));
}

Result<ImageRef> render(const std::vector<BoardItemPtr>& items, const QRectF& bounds,
    const std::optional<RGBA>& background, double scale)
{
    const Result<QSize> size = pixelSize(bounds, scale);
    if (!size)
        return size.error();
    const double s = std::isnan(scale) ? 0.01 : std::max(0.01, scale);
    QImage bitmap(*size, QImage::Format_ARGB32_Premultiplied);
    if (bitmap.isNull())
        return Error::mosaro(noBitmap, QStringLiteral("Could not create the export bitmap."));
    bitmap.fill(Qt::transparent);
    if (background)
        bitmap.fill(background->color());
    {
        QPainter painter(&bitmap);
        if (!painter.isActive())
            return Error::mosaro(noRenderedImage, QStringLiteral("Could not render the export image."));
        painter.scale(s, s);
        painter.translate(-bounds.x(), -bounds.y());
        for (const BoardItemPtr& item : items) {
            if (!item)
                continue;
            const ImageRef picture = item->kind() == ItemKind::image ? exportedPicture(*item) : nullptr;
            Renderer::drawItem(*item, painter, picture, false);
        }
    }
    ImageRef result = Image::fromPixels(bitmap);
    if (!result)
        return Error::mosaro(noRenderedImage, QStringLiteral("Could not render the export image."));
    return result;
}

Result<ImageRef> mirroredHorizontally(const ImageRef& image)
{
    const QImage pixels = image ? image->pixels() : QImage();
    if (pixels.isNull())
        return Error::mosaro(noMirrorContext, QStringLiteral("Could not mirror the export image."));
    ImageRef mirrored = Image::fromPixels(pixels.mirrored(true, false));
    if (!mirrored)
        return Error::mosaro(noMirroredImage, QStringLiteral("Could not mirror the export image."));
    return mirrored;
}

std::optional<QByteArray> encodedData(const ImageRef& image, ExportImageFormat format)
{
    const QImage pixels = image ? image->pixels() : QImage();
    if (pixels.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format == ExportImageFormat::png ? "png" : "jpeg");
    if (format == ExportImageFormat::jpeg)
        writer.setQuality(int(std::lround(jpegQuality * 100)));
    if (!writer.write(pixels) || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

std::optional<Error> write(const ImageRef& image, const QString& path, ExportImageFormat format)
{
    const std::optional<QByteArray> bytes = encodedData(image, format);
    if (!bytes)
        return Error::mosaro(notEncoded,
            QStringLiteral("Could not encode the image as %1.").arg(ExportFormats::title(format)));
    if (const auto failure = AtomicFileWrite::replace(path, *bytes))
        return Error::fileError(failure->code, failure->reason);
    return std::nullopt;
}

std::optional<ItemFile> originalData(const BoardItem& item)
{
    if (const std::optional<QByteArray>& bytes = item.originalData())
        return ItemFile{*bytes, preferredExtension(*bytes, item.originalUTI(), item.sourcePath())};
    ImageRef picture = item.currentImage();
    if (!picture)
        picture = item.image();
    if (!picture)
        return std::nullopt;
    std::optional<QByteArray> png = ImageCodec::pngData(picture);
    if (!png)
        return std::nullopt;
    return ItemFile{*png, QStringLiteral("png")};
}

QString preferredExtension(
    const QByteArray& bytes, const std::optional<QString>& uti, const std::optional<QString>& sourcePath)
{
    // Only a plain extension is taken from a path: it ends up in a file name.
    QString sourceExtension = sourcePath ? pathExtension(*sourcePath).toLower() : QString();
    if (!isPlainExtension(sourceExtension))
        sourceExtension.clear();
    // The source file's own extension stays when it names the same type ("photo.jpg" is not
    // renamed "photo.jpeg"); otherwise the type's preferred one.
    auto extensionFor = [&sourceExtension](const QString& type) -> std::optional<QString> {
        if (!sourceExtension.isEmpty() && TypeIdentifiers::forExtension(sourceExtension) == type)
            return sourceExtension;
        if (std::optional<QString> ext = TypeIdentifiers::preferredExtension(type); ext && !ext->isEmpty())
            return ext->toLower();
        return std::nullopt;
    };
    // The bytes decide first: a GIF is "gif" whatever its name or stored type says.
    if (const QByteArray format = ImageSource::formatOf(bytes); !format.isEmpty()) {
        if (std::optional<QString> type = TypeIdentifiers::forImageFormat(QString::fromLatin1(format)))
            if (std::optional<QString> ext = extensionFor(*type))
                return *ext;
    }
    if (uti) {
        if (std::optional<QString> ext = extensionFor(*uti))
            return *ext;
    }
    if (!sourceExtension.isEmpty())
        return sourceExtension;
    return QStringLiteral("png");
}

QString sanitizedStem(const QString& name)
{
    QString stem = stemWithoutExtension(name).trimmed();
    for (QChar c : {u'/', u'\\', u':', u'?', u'%', u'*', u'|', u'"', u'<', u'>'})
        stem.replace(c, u'-');
    stem.remove(QChar(0));
    qsizetype dots = 0;
    while (dots < stem.size() && stem.at(dots) == u'.')
        ++dots;
    stem.remove(0, dots);
    if (stem.isEmpty())
        return QStringLiteral("Image");
    if (stem.size() > maxStemLength) {
        // Characters are UTF-16 units here; a cut never leaves half a surrogate pair.
        qsizetype length = maxStemLength;
        if (stem.at(length - 1).isHighSurrogate())
            --length;
        stem.truncate(length);
    }
    return stem;
}

QString uniqueFileName(
    const QString& stem, const QString& extension, const QString& folder, QSet<QString>& used)
{
    const QString ext = extension.isEmpty() ? QStringLiteral("png") : extension;
    const QDir dir(folder);
    for (qint64 n = 1;; ++n) {
        const QString suffix = (n == 1 ? QString() : QStringLiteral(" (%1)").arg(n)) + u'.' + ext;
        // A long non-ASCII stem can exceed the file-name limit in UTF-8; the stem gives way.
        const qsizetype room = maxFileNameBytes - suffix.toUtf8().size();
        QString candidate = prefixFittingBytes(stem, std::max<qsizetype>(0, room)) + suffix;
        // Whatever the stem did, the name on disk stays within the limit.
        while (candidate.toUtf8().size() > maxFileNameBytes && candidate.size() > suffix.size())
            candidate.remove(candidate.size() - suffix.size() - 1, 1);
        const QString key = candidate.toLower();
        if (used.contains(key) || QFileInfo::exists(dir.filePath(candidate)))
            continue;
        used.insert(key);
        return candidate;
    }
}

} // namespace BoardExport
} // namespace mosaro
