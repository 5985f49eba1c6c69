#include "platform/TiffReduction.h"

#include <QColorSpace>
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <tiffio.h>
#include <vector>

namespace mosaro::TiffReduction {

namespace {

// The bytes libtiff reads through its client callbacks.
struct Input
{
    const QByteArray* data;
    qint64 at = 0;
};

tmsize_t readBytes(thandle_t handle, void* out, tmsize_t length)
{
    auto* input = static_cast<Input*>(handle);
    const qint64 left = input->data->size() - input->at;
    const qint64 n = std::clamp<qint64>(length, 0, std::max<qint64>(left, 0));
    std::memcpy(out, input->data->constData() + input->at, size_t(n));
    input->at += n;
    return tmsize_t(n);
}

tmsize_t writeNothing(thandle_t, void*, tmsize_t)
{
    return 0;
}

toff_t seekTo(thandle_t handle, toff_t offset, int whence)
{
    auto* input = static_cast<Input*>(handle);
    const quint64 size = quint64(input->data->size());
    const quint64 base = whence == SEEK_CUR ? quint64(input->at) : whence == SEEK_END ? size : 0;
    // Offsets come from the file; anything past the end of the bytes reads as the end.
    input->at = qint64(offset > size ? size : std::min(size, base + offset));
    return toff_t(input->at);
}

int closeNothing(thandle_t)
{
    return 0;
}

toff_t sizeOf(thandle_t handle)
{
    return toff_t(static_cast<Input*>(handle)->data->size());
}

// The bytes are already in memory: libtiff reads strips straight from them.
int mapBytes(thandle_t handle, void** base, toff_t* size)
{
    auto* input = static_cast<Input*>(handle);
    *base = const_cast<char*>(input->data->constData());
    *size = toff_t(input->data->size());
    return 1;
}

void unmapNothing(thandle_t, void*, toff_t)
{
}

// Errors and warnings of a hostile file are its own business: they only decide the result.
int quiet(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

struct CloseTiff
{
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

struct EndImage
{
    void operator()(TIFFRGBAImage* image) const { TIFFRGBAImageEnd(image); }
};

// Accumulates rows of premultiplied pixels into the reduced picture, one target row at a time.
struct Reduction
{
    QImage out;
    std::vector<int> column; // target column of each source column
    std::vector<quint64> sums; // B, G, R and A per target pixel of the current target row
    std::vector<quint32> counts;
    int currentRow = 0;

    void flushRow()
    {
        auto* line = reinterpret_cast<quint32*>(out.scanLine(currentRow));
        for (int tx = 0; tx < out.width(); ++tx) {
            const quint64 n = counts[size_t(tx)];
            if (n == 0)
                continue;
            const quint64* s = &sums[size_t(tx) * 4];
            line[tx] = quint32(((s[3] / n) << 24) | ((s[2] / n) << 16) | ((s[1] / n) << 8) | (s[0] / n));
        }
        std::fill(sums.begin(), sums.end(), 0);
        std::fill(counts.begin(), counts.end(), 0);
    }

    // One row of libtiff's packed pixels (R in the low byte, then G, B and A), premultiplied.
    void addRow(const uint32_t* row, quint32 y, quint32 height)
    {
        const int ty = int(quint64(y) * quint64(out.height()) / height);
        if (ty != currentRow) {
            flushRow();
            currentRow = ty;
        }
        for (size_t x = 0; x < column.size(); ++x) {
            const uint32_t p = row[x];
            quint64* s = &sums[size_t(column[x]) * 4];
            s[0] += TIFFGetB(p);
            s[1] += TIFFGetG(p);
            s[2] += TIFFGetR(p);
            s[3] += TIFFGetA(p);
            ++counts[size_t(column[x])];
        }
    }
};

} // namespace

std::optional<QImage> read(const QByteArray& data, QSize target)
{
    if (!data.startsWith(QByteArray("II*\0", 4)) && !data.startsWith(QByteArray("MM\0*", 4)))
        return std::nullopt;
    if (target.width() < 1 || target.height() < 1)
        return QImage();

    Input input{&data};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        return QImage();
    TIFFOpenOptionsSetErrorHandlerExtR(options, quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quiet, nullptr);
    // No single allocation of libtiff's own beyond a band of the largest size read this way.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(maxBandBytes));
    const std::unique_ptr<TIFF, CloseTiff> tiff(TIFFClientOpenExt("memory", "r", &input, readBytes,
        writeNothing, seekTo, closeNothing, sizeOf, mapBytes, unmapNothing, options));
    TIFFOpenOptionsFree(options);
    if (!tiff)
        return QImage();

    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_ORIENTATION, &orientation);
    if (width == 0 || height == 0)
        return QImage();
    // Pixels are used as stored; another orientation is left to the whole decode, which reads it
    // the way the full-size picture is read.
    if (orientation != ORIENTATION_TOPLEFT)
        return std::nullopt;

    // Rows are read in bands that follow the file's strips or tiles, so none is decoded twice.
    uint32_t unit = 0;
    if (TIFFIsTiled(tiff.get()))
        TIFFGetField(tiff.get(), TIFFTAG_TILELENGTH, &unit);
    else
        TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_ROWSPERSTRIP, &unit);
    unit = std::clamp<uint32_t>(unit, 1, height);
    const uint32_t bandRows = std::min<uint32_t>(height, unit * std::max<uint32_t>(1, 64 / unit));
    if (qint64(width) * bandRows * 4 > maxBandBytes)
        return std::nullopt;
    const int tw = int(std::min<quint32>(quint32(target.width()), width));
    const int th = int(std::min<quint32>(quint32(target.height()), height));

    char message[1024] = {};
    if (!TIFFRGBAImageOK(tiff.get(), message))
        return std::nullopt;
    TIFFRGBAImage image{};
    if (!TIFFRGBAImageBegin(&image, tiff.get(), 0, message))
        return QImage();
    const std::unique_ptr<TIFFRGBAImage, EndImage> began(&image);
    image.req_orientation = ORIENTATION_TOPLEFT;

    Reduction r;
    r.out = QImage(tw, th, QImage::Format_ARGB32_Premultiplied);
    if (r.out.isNull())
        return QImage();
    r.out.fill(Qt::transparent);
    r.column.resize(width);
    for (uint32_t x = 0; x < width; ++x)
        r.column[x] = int(quint64(x) * quint64(tw) / width);
    r.sums.assign(size_t(tw) * 4, 0);
    r.counts.assign(size_t(tw), 0);
    std::vector<uint32_t> band(size_t(width) * bandRows);
    for (uint32_t y0 = 0; y0 < height; y0 += bandRows) {
        const uint32_t rows = std::min(bandRows, height - y0);
        image.row_offset = int(y0);
        image.col_offset = 0;
        if (!TIFFRGBAImageGet(&image, band.data(), width, rows))
            return QImage();
        for (uint32_t i = 0; i < rows; ++i)
            r.addRow(band.data() + size_t(i) * width, y0 + i, height);
    }
    r.flushRow();

    uint32_t profileLength = 0;
    void* profile = nullptr;
    if (TIFFGetField(tiff.get(), TIFFTAG_ICCPROFILE, &profileLength, &profile) && profile
        && profileLength > 0) {
        const QColorSpace space = QColorSpace::fromIccProfile(
            QByteArray(static_cast<const char*>(profile), qsizetype(profileLength)));
        if (space.isValid())
            r.out.setColorSpace(space);
    }
    return std::move(r.out);
}

} // namespace mosaro::TiffReduction
