#include "platform/PngReduction.h"

#include <QColorSpace>
#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <png.h>
#include <vector>

namespace mosaro::PngReduction {

namespace {

struct Input
{
    const QByteArray* data;
    qsizetype at = 0;
};

void readBytes(png_structp png, png_bytep out, png_size_t length)
{
    auto* input = static_cast<Input*>(png_get_io_ptr(png));
    if (qsizetype(length) > input->data->size() - input->at)
        png_error(png, "truncated");
    std::memcpy(out, input->data->constData() + input->at, length);
    input->at += qsizetype(length);
}

void quietWarning(png_structp, png_const_charp)
{
}

// What a broken file makes libpng say is for the result to tell, not the terminal.
[[noreturn]] void quietError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// Owns the libpng structures; they are freed whichever way decoding ends.
struct Reader
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~Reader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Everything the decode builds. It lives in the caller's frame and is only reached through a
// reference inside the function that holds the jump buffer, so a libpng error (a longjmp) never
// leaves it half-written in a register.
struct Reduction
{
    Input input;
    QImage out;
    QByteArray profile;
    std::vector<png_byte> row;
    std::vector<int> column; // target column of each source column
    std::vector<quint64> sums; // premultiplied B, G, R and A per target pixel of the current row
    std::vector<quint32> counts;
    int currentRow = 0;
    bool declined = false; // a picture this path does not reduce; the caller decodes it whole
};

void flushRow(Reduction& r)
{
    auto* line = reinterpret_cast<quint32*>(r.out.scanLine(r.currentRow));
    const int tw = r.out.width();
    for (int tx = 0; tx < tw; ++tx) {
        const quint64 n = r.counts[size_t(tx)];
        if (n == 0)
            continue;
        const quint64* s = &r.sums[size_t(tx) * 4];
        line[tx] = quint32(((s[3] / n) << 24) | ((s[2] / n) << 16) | ((s[1] / n) << 8) | (s[0] / n));
    }
    std::fill(r.sums.begin(), r.sums.end(), 0);
    std::fill(r.counts.begin(), r.counts.end(), 0);
}

// Adds one decoded row (BGRA, straight alpha) of source row y to the reduced picture.
void addRow(Reduction& r, quint32 y, quint32 height)
{
    const int ty = int(quint64(y) * quint64(r.out.height()) / height);
    if (ty != r.currentRow) {
        flushRow(r);
        r.currentRow = ty;
    }
    const png_byte* p = r.row.data();
    const size_t width = r.column.size();
    for (size_t x = 0; x < width; ++x, p += 4) {
        quint64* s = &r.sums[size_t(r.column[x]) * 4];
        const quint32 a = p[3];
        // Premultiplied before summing, so transparent pixels lend no colour to the average.
        if (a == 255) {
            s[0] += p[0];
            s[1] += p[1];
            s[2] += p[2];
        } else {
            s[0] += (p[0] * a + 127) / 255;
            s[1] += (p[1] * a + 127) / 255;
            s[2] += (p[2] * a + 127) / 255;
        }
        s[3] += a;
        ++r.counts[size_t(r.column[x])];
    }
}

// Kept out of line: the jump buffer is set here and only `reader` and `r`, which live in the
// caller, change after it.
[[gnu::noinline]] bool decode(Reader& reader, Reduction& r, QSize target)
{
    png_structp png = reader.png;
    png_infop info = reader.info;
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, &r.input, readBytes);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    if (width == 0 || height == 0 || (interlaced && height < 2))
        return false;
    if (qint64(width) * 4 > std::numeric_limits<int>::max())
        return false;
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileLength = 0;
    if (png_get_iCCP(png, info, &name, &compression, &profile, &profileLength) && profile)
        r.profile = QByteArray(reinterpret_cast<const char*>(profile), qsizetype(profileLength));

    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != png_size_t(width) * 4)
        return false;

    // The last pass of Adam7 holds the odd rows; they stand in for the whole picture.
    const quint32 rows = interlaced ? height / 2 : height;
    if (quint32(target.height()) > rows) {
        r.declined = true;
        return false;
    }
    const int tw = int(std::min<quint32>(quint32(target.width()), width));
    const int th = int(std::min<quint32>(quint32(target.height()), rows));
    r.out = QImage(tw, th, QImage::Format_ARGB32_Premultiplied);
    if (r.out.isNull())
        return false;
    r.out.fill(Qt::transparent);
    r.row.resize(size_t(width) * 4);
    r.column.resize(width);
    for (png_uint_32 x = 0; x < width; ++x)
        r.column[x] = int(quint64(x) * quint64(tw) / width);
    r.sums.assign(size_t(tw) * 4, 0);
    r.counts.assign(size_t(tw), 0);

    if (interlaced) {
        // Without interlace handling libpng hands out each pass as its own small picture; the
        // passes before the last are read and dropped.
        for (int pass = 0; pass < 6; ++pass) {
            if (PNG_PASS_COLS(width, pass) == 0)
                continue;
            for (png_uint_32 y = 0; y < PNG_PASS_ROWS(height, pass); ++y)
                png_read_row(png, r.row.data(), nullptr);
        }
    }
    for (quint32 y = 0; y < rows; ++y) {
        png_read_row(png, r.row.data(), nullptr);
        addRow(r, y, rows);
    }
    flushRow(r);
    return true;
}

} // namespace

std::optional<QImage> read(const QByteArray& data, QSize target)
{
    if (data.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(data.constData()), 0, 8) != 0)
        return std::nullopt;
    if (target.width() < 1 || target.height() < 1)
        return QImage();
    Reader reader;
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
    if (!reader.png)
        return QImage();
    reader.info = png_create_info_struct(reader.png);
    if (!reader.info)
        return QImage();
    Reduction r{Input{&data}};
    if (!decode(reader, r, target))
        return r.declined ? std::nullopt : std::optional<QImage>(QImage());
    if (!r.profile.isEmpty()) {
        const QColorSpace space = QColorSpace::fromIccProfile(r.profile);
        if (space.isValid())
            r.out.setColorSpace(space);
    }
    return std::move(r.out);
}

} // namespace mosaro::PngReduction
