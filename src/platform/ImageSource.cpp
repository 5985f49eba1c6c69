#include "platform/ImageSource.h"

#include "platform/AnimationReader.h"
#include "platform/HeifReader.h"
#include "platform/Image.h"
#include "platform/JpegIntegrity.h"
#include "platform/JpegReader.h"
#include "platform/PngReduction.h"
#include "platform/SvgSanitizer.h"
#include "platform/TiffReduction.h"
#include "platform/WebpReduction.h"

#include <QBuffer>
#include <QImageReader>
#include <atomic>
#include <cmath>
#include <mutex>

namespace mosaro {

namespace {

std::atomic<qint64> pixelCap{qint64(1) << 27};

void raiseQtAllocationLimit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Qt refuses anything over 256 MB by default; our own pixel cap is the limit that holds,
        // so Qt's is set just above what the cap allows at 8 bytes a pixel.
        QImageReader::setAllocationLimit(
            int(std::min<qint64>(std::numeric_limits<int>::max(), (pixelCap.load() * 8 >> 20) + 64)));
    });
}

// Readers over a buffer that lives as long as they do.
struct QtReader
{
    explicit QtReader(const QByteArray& data, const QByteArray& format = {})
    {
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
        // A format found before is kept: some are only told apart by what was known then.
        if (!format.isEmpty())
            reader.setFormat(format);
        reader.setAutoTransform(false);
        reader.setDecideFormatFromContent(format.isEmpty());
    }
    QBuffer buffer;
    QImageReader reader;
};

// TGA has no signature up front, and an uncompressed true-colour one begins as a cursor file
// with no images would: Qt's content detection takes it for one. These are the TGA files Qt's
// reader reads (version 2, with its footer; no colour map, uncompressed, 16 to 32 bits a pixel);
// a real cursor counts its images.
bool isQtReadableTga(const QByteArray& data)
{
    static const QByteArray footer("TRUEVISION-XFILE.\0", 18);
    if (data.size() < 18 + 26 || !data.endsWith(footer))
        return false;
    const auto* h = reinterpret_cast<const uchar*>(data.constData());
    const int width = h[12] | h[13] << 8;
    const int height = h[14] | h[15] << 8;
    const int depth = h[16];
    return h[1] == 0 && h[2] == 2 && h[3] == 0 && h[4] == 0 && h[5] == 0 && width > 0 && height > 0
        && (depth == 16 || depth == 24 || depth == 32);
}

// The format the bytes' signature names for certain, for the formats most pictures come in;
// empty for the others. Qt finds the same by asking every image plugin in turn, under a lock that
// threads reading many pictures at once would wait on.
QByteArray signatureFormat(const QByteArray& data)
{
    if (data.startsWith("\x89PNG\r\n\x1a\n"))
        return QByteArrayLiteral("png");
    if (JpegIntegrity::claims(data))
        return QByteArrayLiteral("jpeg");
    return {};
}

} // namespace

bool ImageSource::readsFormat(const QByteArray& format)
{
    if (format == "heic")
        return HeifReader::decodes(HeifReader::Codec::hevc);
    if (format == "avif")
        return HeifReader::decodes(HeifReader::Codec::av1);
    if (format == "heif")
        return HeifReader::decodes(HeifReader::Codec::hevc) || HeifReader::decodes(HeifReader::Codec::av1);
    if (format == "gif")
        return true;
    // Qt's ICNS reader learns an icon's size only by decoding it, so the cap could not be kept.
    if (format == "icns")
        return false;
    static const QList<QByteArray> qtFormats = QImageReader::supportedImageFormats();
    return qtFormats.contains(format);
}

QByteArray ImageSource::formatOf(const QByteArray& data)
{
    if (QByteArray heif = HeifReader::formatName(data); !heif.isEmpty())
        return heif;
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    return QImageReader::imageFormat(&buffer);
}

qint64 ImageSource::maxPixelCount()
{
    return pixelCap.load();
}

void ImageSource::setMaxPixelCount(qint64 count)
{
    pixelCap.store(count);
}

bool ImageSource::acceptsPixelSize(QSize size)
{
    return size.width() > 0 && size.height() > 0 && qint64(size.width()) * size.height() <= pixelCap.load();
}

ImageSource::ImageSource(QByteArray data)
    : m_data(std::move(data))
    , m_decoded(m_data)
{
    raiseQtAllocationLimit();
    if (m_data.isEmpty())
        return;
    bool canvasRefused = false;
    m_animation = AnimationReader::make(m_data, &canvasRefused);
    if (canvasRefused)
        return;
    if (m_animation) {
        m_size = m_animation->canvasSize();
        m_count = m_animation->frameCount();
        m_format = m_data.startsWith("GIF8") ? "gif" : m_data.startsWith("RIFF") ? "webp" : "png";
        return;
    }
    if (m_data.startsWith("GIF8"))
        return; // giflib could not read it; Qt's GIF reader would not do better
    if (HeifReader::claims(m_data)) {
        // Sequences, damaged and cut-short files are refused here, and so is a picture whose
        // decoder would allocate over the cap before it crops.
        const std::optional<HeifReader::Header> header = HeifReader::readHeader(m_data);
        if (!header || !acceptsPixelSize(header->size) || !acceptsPixelSize(header->codedSize))
            return;
        m_format = header->format;
        m_size = header->size;
        m_count = 1;
        m_heif = true;
        return;
    }
    const QByteArray signature = signatureFormat(m_data);
    if (signature == "jpeg") {
        openJpeg();
        return;
    }
    QtReader qt(m_data, isQtReadableTga(m_data) ? QByteArray("tga") : signature);
    if (!qt.reader.canRead())
        return;
    // Telling the format only peeks at the bytes; anything that reads an SVG further, even its
    // size, makes Qt load what the document refers to.
    if (SvgSanitizer::isSvgFormat(qt.reader.format())) {
        openSvg();
        return;
    }
    // An icon file holds at least one image; Qt's reader takes a count of none (the start of a
    // TGA file) for an icon of 256 x 256 that never decodes.
    if (qt.reader.format() == "ico" && m_data.size() >= 6 && m_data[4] == 0 && m_data[5] == 0)
        return;
    m_format = qt.reader.format();
    m_size = qt.reader.size();
    if (!acceptsPixelSize(m_size))
        return;
    // Multi-page formats (TIFF, ICO) report their count; the rest are stills.
    m_count = std::max(1, qt.reader.imageCount());
}

void ImageSource::openJpeg()
{
    // A declared size over the cap is refused even where the decoder could read it reduced: a
    // few hundred bytes of JPEG can declare 65000 x 65000 and cost seconds of decoding.
    const std::optional<QSize> size = JpegReader::pixelSize(m_data);
    if (!size || !acceptsPixelSize(*size))
        return;
    // libjpeg makes a picture of any data after a sound header, noise included; one that shows
    // nothing of what was coded, or of which libjpeg would give no row, is not a picture.
    if (!JpegIntegrity::aRowDecodes(m_data))
        return;
    m_format = "jpeg";
    m_size = *size;
    m_count = 1;
}

void ImageSource::openSvg()
{
    std::optional<SvgSanitizer::Rewritten> svg = SvgSanitizer::rewritten(m_data);
    if (!svg)
        return;
    m_decoded = std::move(svg->text);
    m_format = "svg";
    m_embeddedPixels = svg->embeddedPixels;
    // Qt decodes every embedded picture as it reads a document, its size included; the sizing
    // text gives the same size for the cost of its text.
    m_size = SvgSanitizer::drawnSize(svg->sizingText);
    if (acceptsPixelSize(m_size))
        m_count = 1;
}

ImageSource::~ImageSource() = default;

QSize ImageSource::pixelSize(int index) const
{
    if (index < 0 || index >= m_count)
        return {};
    if (index == 0 || m_animation)
        return m_size;
    QtReader qt(m_decoded, m_format);
    if (!qt.reader.jumpToImage(index))
        return {};
    return qt.reader.size();
}

std::optional<double> ImageSource::frameDelay(int index) const
{
    if (!m_animation || index < 0 || index >= m_count)
        return std::nullopt;
    return m_animation->frameInfo(index).delay;
}

QImage ImageSource::image(int index) const
{
    if (index < 0 || index >= m_count)
        return {};
    if (m_animation)
        return Image::normalized(m_animation->frame(index));
    if (m_heif)
        return readHeif(QSize());
    if (m_format == "jpeg")
        return readJpeg(QSize(), false);
    return readQt(index, QSize(), false);
}

QImage ImageSource::thumbnail(int index, int maxPixel, bool applyOrientation) const
{
    if (index < 0 || index >= m_count)
        return {};
    const int limit = std::max(1, maxPixel);
    auto reducedSize = [limit](QSize full) {
        const int longest = std::max(full.width(), full.height());
        if (longest <= limit)
            return full;
        const double f = double(limit) / longest;
        return QSize(std::max(1, int(std::lround(full.width() * f))),
            std::max(1, int(std::lround(full.height() * f))));
    };
    if (m_animation) {
        QImage full = m_animation->frame(index);
        if (full.isNull())
            return {};
        const QSize size = reducedSize(full.size());
        if (size != full.size())
            full = full.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return Image::normalized(std::move(full));
    }
    const QSize declared = pixelSize(index);
    // HEIF pictures are turned and cropped by their own boxes, never by an orientation tag.
    if (m_heif)
        return readHeif(reducedSize(declared));
    if (m_format == "jpeg")
        return readJpeg(reducedSize(declared), applyOrientation);
    if (declared.isEmpty())
        return readQt(index, QSize(), applyOrientation);
    // The scaled size is taken before orientation is applied, so it is the same either way.
    return readQt(index, reducedSize(declared), applyOrientation);
}

bool ImageSource::decodes() const
{
    if (!isValid())
        return false;
    // A JPEG was judged when it was opened, by whether a row of it decodes.
    if (m_format == "jpeg")
        return true;
    return !thumbnail(0, checkPixels).isNull();
}

QImage ImageSource::readHeif(QSize scaled) const
{
    // libheif has no reduced decode: the whole picture is decoded and then scaled.
    QImage image = Image::normalized(HeifReader::decode(m_data));
    if (image.isNull())
        return {};
    if (scaled.isValid() && scaled != image.size())
        image = image.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

QImage ImageSource::readJpeg(QSize scaled, bool applyOrientation) const
{
    const bool reduce = scaled.isValid() && scaled != m_size;
    return Image::normalized(
        JpegReader::read(m_data, reduce ? scaled : QSize(), applyOrientation, pixelCap.load()));
}

QImage ImageSource::readQt(int index, QSize scaled, bool applyOrientation) const
{
    QtReader qt(m_decoded, m_format);
    if (index > 0 && !qt.reader.jumpToImage(index))
        return {};
    const QSize declared = qt.reader.size();
    const bool reduce = scaled.isValid() && scaled != declared;
    // Qt's handlers allocate the whole picture, whatever size they are asked for.
    if (declared.isValid() && !acceptsPixelSize(declared))
        return {};
    // Qt decodes PNG, WebP and TIFF whole before scaling (a gigabyte for 11500 x 11500 at 16
    // bits), so reduced pictures of those come from decoders that reduce while they read.
    const bool ownReader = index == 0 && !m_animation && !applyOrientation;
    auto readOwn = [&](QSize size) -> std::optional<QImage> {
        if (m_format == "png")
            return PngReduction::read(m_data, size);
        if (m_format == "webp")
            return WebpReduction::read(m_data, size);
        if (m_format == "tiff")
            return TiffReduction::read(m_data, size);
        return std::nullopt;
    };
    if (reduce && ownReader) {
        if (std::optional<QImage> reduced = readOwn(scaled))
            return reduced->isNull() ? QImage() : Image::normalized(std::move(*reduced));
    }
    if (reduce)
        qt.reader.setScaledSize(scaled);
    qt.reader.setAutoTransform(applyOrientation);
    QImage image = qt.reader.read();
    // Qt's readers give nothing for a picture whose data is damaged partway, where the readers
    // that make the reduced pictures keep what they read: the picture at full size is theirs too,
    // so that a picture whose preview shows is never a card at full size.
    if (image.isNull() && !reduce && ownReader) {
        if (std::optional<QImage> own = readOwn(declared); own && !own->isNull())
            image = std::move(*own);
    }
    if (image.isNull() || !acceptsPixelSize(image.size()))
        return {};
    return Image::normalized(std::move(image));
}

} // namespace mosaro
