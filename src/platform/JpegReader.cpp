/*
 * Decodes JPEG bytes into a QImage, making its libjpeg calls inside JpegReading::run so that an
 * error there ends only the reading. One JpegReading carries the state from header to pixels:
 * saved markers, chosen colours and scale, then rows. libjpeg fixes the order: markers are
 * requested before the header is read, and colours and scale are set after it but before the
 * output size is computed. Labelling with a colour space, the last scaling and the turning upright
 * then work on the finished image.
 */
#include "platform/JpegReader.h"

#include "platform/ExifOrientation.h"
#include "platform/JpegOutput.h"
#include "platform/JpegReading.h"

#include <QColorSpace>
#include <QtGlobal>
#include <cstdlib>
#include <vector>

namespace mosaro::JpegReader {

namespace {

constexpr int exifMarker = JPEG_APP0 + 1;
constexpr int iccMarker = JPEG_APP0 + 2;

// The largest reduction libjpeg makes while decoding (a half, a quarter, an eighth; the ones it
// does fastest) that leaves at least `scaled`.
unsigned reductionFor(QSize full, QSize scaled)
{
    // Sizes round up, as libjpeg's do. For 4000 x 3000 wanted at 900 x 600, an eighth gives 500 x
    // 375, too small, and a quarter gives 1000 x 750, so 4 is returned.
    for (unsigned denominator = 8; denominator > 1; denominator /= 2) {
        const qint64 width = (qint64(full.width()) + denominator - 1) / denominator;
        const qint64 height = (qint64(full.height()) + denominator - 1) / denominator;
        if (width >= scaled.width() && height >= scaled.height())
            return denominator;
    }
    return 1;
}

// CMYK as Adobe's applications write it, inverted: each of cyan, magenta and yellow is what is
// left of red, green and blue, darkened by the black.
void cmykToArgb(const JSAMPLE* in, QRgb* out, JDIMENSION width)
{
    // With k = 128 and a cyan sample of 200, red is 128 * 200 / 255 = 100; k = 0 gives black
    // whatever the other samples.
    for (JDIMENSION x = 0; x < width; ++x, in += 4) {
        const int k = in[3];
        out[x] = qRgb(k * in[0] / 255, k * in[1] / 255, k * in[2] / 255);
    }
}

QByteArray iccProfile(JpegReading& reading)
{
    // libjpeg allocates the profile with malloc, so it is copied and then freed here; without a
    // profile the pointer stays null and the result is empty.
    JOCTET* profile = nullptr;
    unsigned int length = 0;
    reading.run([&](jpeg_decompress_struct& info) { jpeg_read_icc_profile(&info, &profile, &length); });
    QByteArray bytes;
    if (profile) {
        bytes = QByteArray(reinterpret_cast<const char*>(profile), qsizetype(length));
        std::free(profile);
    }
    return bytes;
}

int orientation(const jpeg_decompress_struct& info)
{
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
        if (marker->marker != exifMarker)
            continue;
        // Wrapped without copying: the bytes belong to the reading, which must still exist. A
        // segment that yields 1 does not end the search, so a later one can still give the
        // orientation.
        const int found = ExifOrientation::read(QByteArray::fromRawData(
            reinterpret_cast<const char*>(marker->data), qsizetype(marker->data_length)));
        if (found != 1)
            return found;
    }
    return 1;
}

} // namespace

std::optional<QSize> pixelSize(const QByteArray& data)
{
    JpegReading reading(data);
    bool read = false;
    if (!reading.run(
            [&](jpeg_decompress_struct& info) { read = jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK; })
        || !read)
        return std::nullopt;
    return QSize(int(reading.info().image_width), int(reading.info().image_height));
}

QImage read(const QByteArray& data, QSize scaled, bool applyOrientation, qint64 maxPixels)
{
    JpegReading reading(data);
    jpeg_decompress_struct& info = reading.info();
    bool headerRead = false;
    if (!reading.run([&](jpeg_decompress_struct& info) {
            jpeg_save_markers(&info, iccMarker, 0xFFFF);
            if (applyOrientation)
                jpeg_save_markers(&info, exifMarker, 0xFFFF);
            headerRead = jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK;
        })
        || !headerRead)
        return {};

    const JpegOutput::Rows rows = JpegOutput::choose(info);
    if (rows == JpegOutput::Rows::none)
        return {};
    const bool cmyk = rows == JpegOutput::Rows::cmyk;
    const QSize full(int(info.image_width), int(info.image_height));
    const bool reduce = scaled.isValid() && !scaled.isEmpty() && scaled != full;
    if (reduce) {
        info.scale_num = 1;
        info.scale_denom = reductionFor(full, scaled);
    }
    if (!reading.run([](jpeg_decompress_struct& info) { jpeg_calc_output_dimensions(&info); }))
        return {};
    const QSize decoded(int(info.output_width), int(info.output_height));
    // The cap applies to the reduced size, before the image is allocated: 8000 x 6000 at an eighth
    // counts as 1000 x 750.
    if (decoded.isEmpty() || qint64(decoded.width()) * decoded.height() > maxPixels)
        return {};
    const QByteArray profile = iccProfile(reading);

    QImage image(decoded, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    // Made outside run(), since an error jumps out of the calls without running destructors.
    std::vector<JSAMPLE> line(cmyk ? size_t(decoded.width()) * 4 : 0);
    int given = 0;
    // An error partway (a marker libjpeg cannot take) leaves the rows read before it. In a
    // picture of one scan it comes only once every row is read; in one of several, before any.
    reading.run([&](jpeg_decompress_struct& info) {
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = cmyk ? line.data() : image.scanLine(given);
            if (jpeg_read_scanlines(&info, &row, 1) != 1)
                break;
            if (cmyk)
                cmykToArgb(line.data(), reinterpret_cast<QRgb*>(image.scanLine(given)), info.output_width);
            // Counted only once the row is complete, so a row cut off by an error is painted grey
            // below.
            ++given;
        }
    });
    if (given == 0)
        return {};
    for (int y = given; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::fill(row, row + image.width(), missingRows);
    }
    if (!profile.isEmpty()) {
        const QColorSpace space = QColorSpace::fromIccProfile(profile);
        if (space.isValid())
            image.setColorSpace(space);
    }
    // Scaling comes before turning, so `scaled` is measured along the sides of the stored picture,
    // as pixelSize gives them.
    if (reduce && image.size() != scaled)
        image = image.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (applyOrientation)
        image = ExifOrientation::upright(image, orientation(info));
    return image;
}

} // namespace mosaro::JpegReader
