#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <memory>
#include <optional>

namespace mosaro {

class AnimationReader;

// Reads an encoded image held in memory: its format, how many images it holds, the pixel size
// from the header without decoding, and the pixels of any image, whole or reduced. GIF, animated
// PNG and animated WebP go through our animation readers, HEIF stills (HEIC, AVIF) through
// libheif, JPEG through libjpeg (JpegReader), every other format through Qt's image plugins.
// Decoded pictures are sRGB premultiplied ARGB, in the orientation they are stored in; a HEIF
// picture is turned, mirrored and cropped as its own boxes say, since those define the picture
// rather than describe how to show it.
// A declared size over the pixel cap decodes to nothing, so a decompression bomb never allocates.
// SVG is drawn from a rewritten copy that refers to nothing outside it (SvgSanitizer), so a
// picture never shows another file; data() stays the bytes as given. Making a source of an SVG
// reads its text and the headers of what it embeds, never the embedded pictures themselves.
// Immutable after construction; may be used from several threads.
class ImageSource
{
public:
    explicit ImageSource(QByteArray data);
    ~ImageSource();
    ImageSource(const ImageSource&) = delete;
    ImageSource& operator=(const ImageSource&) = delete;

    // True when the bytes are an image in a format we read and the header gives a usable size;
    // for a JPEG, when it shows something of its picture as well.
    bool isValid() const { return m_count > 0; }
    const QByteArray& data() const { return m_data; }
    // Qt's short name of the format ("png", "jpeg", "gif", "webp", ...; "svg" also for compressed
    // SVG, which is read as its text); empty when unknown.
    const QByteArray& format() const { return m_format; }

    // The number of images; 0 when the bytes are not an image.
    int frameCount() const { return m_count; }
    // The pixel size of an image as declared, without decoding it; empty when unknown.
    QSize pixelSize(int index = 0) const;
    // The pixels a decode allocates besides the image's own: those of the pictures an SVG embeds,
    // which Qt decodes whole at each reading of the document.
    qint64 embeddedPixelCount() const { return m_embeddedPixels; }
    // The delay of a frame in seconds as the file stores it; nothing for stills or when missing.
    std::optional<double> frameDelay(int index) const;

    // Image `index` at full size; null when it does not decode.
    QImage image(int index) const;
    // Image `index` reduced so that its longest side is at most maxPixel (raised to 1), never
    // enlarged. JPEG decodes natively at the reduced scale. applyOrientation turns the picture
    // upright by the file's orientation tag; otherwise pixels are used as stored.
    QImage thumbnail(int index, int maxPixel, bool applyOrientation = false) const;

    // Whether the first image's data decodes, proven by decoding all of it at a small size (for
    // an animation, its first frame). A file cut short decodes when its decoder gives the part it
    // holds. A JPEG is judged when the source is made (see JpegIntegrity): one that shows nothing
    // of its picture as libjpeg reads it is not valid, and any other draws at least a row of it.
    bool decodes() const;
    // The longest side of the picture decodes() makes.
    static constexpr int checkPixels = 32;

    // The animation reader when the bytes are GIF, animated PNG or animated WebP.
    const AnimationReader* animation() const { return m_animation.get(); }

    // Whether pictures of a format (a short name as format() gives) decode here: HEIF brands when
    // libheif has their decoder, GIF through giflib, the rest when a Qt image plugin reads them.
    static bool readsFormat(const QByteArray& format);
    // The short name of the format the bytes are in, judged from their content without reading
    // any further than the header; empty when no decoder here knows it.
    static QByteArray formatOf(const QByteArray& data);

    // The largest picture (in pixels) we agree to decode: 2^27, half a gigabyte of pixels.
    static qint64 maxPixelCount();
    // Lowered by the fuzzer so that hostile inputs stay quick to reject.
    static void setMaxPixelCount(qint64 count);
    static bool acceptsPixelSize(QSize size);

private:
    QImage readQt(int index, QSize scaled, bool applyOrientation) const;
    QImage readHeif(QSize scaled) const;
    QImage readJpeg(QSize scaled, bool applyOrientation) const;
    void openJpeg();
    void openSvg();

    QByteArray m_data;
    // What Qt's readers are given: the bytes themselves, or the rewritten text of an SVG.
    QByteArray m_decoded;
    QByteArray m_format;
    std::unique_ptr<AnimationReader> m_animation;
    QSize m_size;
    qint64 m_embeddedPixels = 0;
    int m_count = 0;
    bool m_heif = false;
};

using ImageSourceRef = std::shared_ptr<const ImageSource>;

} // namespace mosaro
