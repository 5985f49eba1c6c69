#pragma once

// Small files that claim far more than they hold, made in code for the tests and benchmarks of
// bounded decoding.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QSize>
#include <QtEndian>
#include <cstring>
#include <png.h>
#include <vector>

#include "JpegWithRestarts.h"

namespace mosaro::hostile {

inline void appendLe16(QByteArray& out, int v)
{
    out.append(char(v & 0xff));
    out.append(char((v >> 8) & 0xff));
}

// A GIF whose logical screen is `canvas` and whose `frames` frames are each a small square of
// `frameSide` pixels in colour 0. The image data uses 3-bit codes with a clear code before every
// pixel, so no compression state is needed to write it.
inline QByteArray gifWithCanvas(QSize canvas, int frames, int frameSide = 4)
{
    QByteArray out("GIF89a");
    appendLe16(out, canvas.width());
    appendLe16(out, canvas.height());
    out.append(char(0x80)); // global colour table of 2 entries
    out.append(char(0));
    out.append(char(0));
    out.append(QByteArray("\x00\x00\x00\xff\xff\xff", 6));
    out.append(QByteArray("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19));
    for (int f = 0; f < frames; ++f) {
        out.append(QByteArray("\x21\xf9\x04\x00\x0a\x00\x00\x00", 8)); // 0.1 s, no disposal
        out.append(char(0x2c));
        appendLe16(out, (f * frameSide) % std::max(1, canvas.width() - frameSide));
        appendLe16(out, 0);
        appendLe16(out, frameSide);
        appendLe16(out, frameSide);
        out.append(char(0));
        out.append(char(2)); // minimum code size: clear = 4, end = 5
        QByteArray data;
        quint32 bits = 0;
        int count = 0;
        auto put = [&](int code) {
            bits |= quint32(code) << count;
            count += 3;
            while (count >= 8) {
                data.append(char(bits & 0xff));
                bits >>= 8;
                count -= 8;
            }
        };
        for (int p = 0; p < frameSide * frameSide; ++p) {
            put(4);
            put(0);
        }
        put(5);
        if (count > 0)
            data.append(char(bits & 0xff));
        for (qsizetype at = 0; at < data.size(); at += 255) {
            const QByteArray block = data.mid(at, 255);
            out.append(char(block.size()));
            out.append(block);
        }
        out.append(char(0));
    }
    out.append(char(0x3b));
    return out;
}

// A small baseline JPEG whose frame header is rewritten to declare `declared`.
inline QByteArray jpegDeclaring(QSize declared)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "jpeg").write(image);
    for (qsizetype i = 2; i + 9 < bytes.size(); ++i) {
        if (quint8(bytes[i]) == 0xff && (quint8(bytes[i + 1]) == 0xc0 || quint8(bytes[i + 1]) == 0xc2)) {
            qToBigEndian(quint16(declared.height()), bytes.data() + i + 5);
            qToBigEndian(quint16(declared.width()), bytes.data() + i + 7);
            break;
        }
    }
    return bytes;
}

// A JPEG of a few hundred bytes whose frame declares `declared`, with MCUs of ten blocks (luma
// sampled 4 x 2, each chroma 1 x 1) and a restart marker every 65535 MCUs, Huffman or arithmetic
// coded, whose data is 100 random bytes (no 0xFF among them) and then eight restart markers with
// nothing between them: a picture that would cost seconds and a gigabyte to decode in full, and
// whose intervals hold next to nothing. libjpeg's arithmetic decoder reads missing data as zeros
// without a word.
inline QByteArray jpegOfAFewBytesDeclaring(QSize declared, bool arithmetic)
{
    QByteArray jpeg = fixtures::libjpegCoded(
        {32, 16}, 3, JCS_RGB,
        [&](jpeg_compress_struct& info) {
            info.comp_info[0].h_samp_factor = 4;
            info.comp_info[0].v_samp_factor = 2;
            info.restart_interval = 65535;
            info.arith_code = arithmetic ? TRUE : FALSE;
        },
        [](int, JSAMPLE* row) { std::memset(row, 0x60, 32 * 3); });
    const qsizetype frame = jpeg.indexOf(QByteArray(arithmetic ? "\xff\xc9" : "\xff\xc0", 2));
    qToBigEndian(quint16(declared.height()), jpeg.data() + frame + 5);
    qToBigEndian(quint16(declared.width()), jpeg.data() + frame + 7);
    const qsizetype sos = jpeg.indexOf("\xff\xda");
    QByteArray data;
    quint32 state = 5;
    for (int i = 0; i < 100; ++i) {
        state = state * 1664525u + 1013904223u;
        data.append(char((state >> 24) % 0xFF));
    }
    for (int k = 0; k < 8; ++k)
        data.append(QByteArray("\xff", 1) + char(0xD0 + k));
    return jpeg.left(sos + 2 + ((quint8(jpeg[sos + 2]) << 8) | quint8(jpeg[sos + 3]))) + data
        + QByteArray("\xff\xd9", 2);
}

// A progressive JPEG of a mid-grey picture (grey, or colour without subsampling) whose frame is
// rewritten to declare `declared`: every block's average is that of the one before, so the first
// scan's data for the whole picture is zero bits. An arithmetic decoder reads data that is not
// there as zeros, without a word.
inline QByteArray progressiveJpegDeclaring(QSize declared, bool grey, bool arithmetic)
{
    QByteArray jpeg = fixtures::libjpegCoded(
        {16, 16}, grey ? 1 : 3, grey ? JCS_GRAYSCALE : JCS_RGB,
        [&](jpeg_compress_struct& info) {
            for (int c = 0; c < info.num_components; ++c)
                info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
            info.arith_code = arithmetic ? TRUE : FALSE;
            jpeg_simple_progression(&info);
        },
        [&](int, JSAMPLE* row) { std::memset(row, 0x80, grey ? 16 : 16 * 3); });
    const qsizetype frame = jpeg.indexOf(QByteArray(arithmetic ? "\xff\xca" : "\xff\xc2", 2));
    qToBigEndian(quint16(declared.height()), jpeg.data() + frame + 5);
    qToBigEndian(quint16(declared.width()), jpeg.data() + frame + 7);
    return jpeg;
}

// Where the first scan's coded data begins, after its header, and where the marker after it is.
inline std::pair<qsizetype, qsizetype> firstScanData(const QByteArray& jpeg)
{
    const qsizetype sos = jpeg.indexOf("\xff\xda");
    const qsizetype start = sos + 2 + ((quint8(jpeg[sos + 2]) << 8) | quint8(jpeg[sos + 3]));
    qsizetype end = start;
    while (end + 1 < jpeg.size() && !(quint8(jpeg[end]) == 0xFF && quint8(jpeg[end + 1]) != 0))
        ++end;
    return {start, end};
}

// A progressive, arithmetic-coded colour JPEG declaring `declared` whose first scan is `noise`
// bytes of noise: the decoder reads it all into the coefficients of the whole picture, 800 MB for
// 16384 x 8192.
inline QByteArray progressiveJpegOfNoiseDeclaring(QSize declared, qsizetype noise)
{
    const QByteArray jpeg = progressiveJpegDeclaring(declared, false, true);
    const auto [start, end] = firstScanData(jpeg);
    QByteArray data(noise, '\0');
    quint32 state = 7;
    for (char& c : data) {
        state = state * 1664525u + 1013904223u;
        c = char((state >> 24) % 0xFF);
    }
    return jpeg.left(start) + data + jpeg.mid(end);
}

// A progressive grey JPEG declaring `declared` whose first scan is sound (a zero bit a block) and
// is followed by `scans` scans of no data, ten bytes each: the decoder walks every block of the
// picture in each.
inline QByteArray progressiveJpegWithEmptyScans(QSize declared, int scans)
{
    const QByteArray jpeg = progressiveJpegDeclaring(declared, true, false);
    const auto [start, end] = firstScanData(jpeg);
    const qint64 blocks = ((declared.width() + 7) / 8) * qint64((declared.height() + 7) / 8);
    QByteArray out = jpeg.left(start) + QByteArray(qsizetype(blocks / 8 + 1), '\0');
    // A table for the frequencies: one code, for the end of a block.
    out += QByteArray("\xff\xc4\x00\x14\x10\x01", 6) + QByteArray(16, '\0');
    // Component 1, the first coding tables, every frequency but the average, all bits.
    const QByteArray empty("\xff\xda\x00\x08\x01\x01\x00\x01\x3f\x00", 10);
    for (int k = 0; k < scans; ++k)
        out += empty;
    return out + QByteArray("\xff\xd9", 2);
}

// A picture of `components` components in no colour space libjpeg knows (two, or five to ten):
// libjpeg reads it without an error and gives its samples, but they are no colours. libjpeg codes
// at most four, so a picture of two is coded, a scan for each, and its frame rewritten to name more,
// whose samples no scan holds.
inline QByteArray jpegOfComponents(int components, QSize size = {120, 80})
{
    static jpeg_scan_info scans[2] = {{1, {0}, 0, 63, 0, 0}, {1, {1}, 0, 63, 0, 0}};
    QByteArray jpeg = fixtures::libjpegCoded(
        size, 2, JCS_UNKNOWN,
        [](jpeg_compress_struct& info) {
            info.scan_info = scans;
            info.num_scans = 2;
        },
        [&](int y, JSAMPLE* row) {
            for (int x = 0; x < size.width(); ++x) {
                row[x * 2] = JSAMPLE((x * 3 + y * 5) & 255);
                row[x * 2 + 1] = JSAMPLE((x * 7 + 40) & 255);
            }
        });
    if (components == 2)
        return jpeg;
    auto segmentLength
        = [&](qsizetype at) { return 2 + ((quint8(jpeg[at + 2]) << 8) | quint8(jpeg[at + 3])); };
    // Precision, height, width, then each component's number, sampling and quantisation table.
    const qsizetype frameAt = jpeg.indexOf(QByteArray("\xff\xc0", 2));
    QByteArray frame("\xff\xc0", 2);
    const int frameLength = 8 + 3 * components;
    frame.append(char(frameLength >> 8)).append(char(frameLength & 0xFF)).append(char(8));
    frame.append(char(size.height() >> 8)).append(char(size.height() & 0xFF));
    frame.append(char(size.width() >> 8)).append(char(size.width() & 0xFF));
    frame.append(char(components));
    for (int c = 0; c < components; ++c)
        frame.append(char(c)).append(char(0x11)).append(char(0));
    jpeg.replace(frameAt, segmentLength(frameAt), frame);
    return jpeg;
}

namespace detail {
inline void appendPngBytes(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<QByteArray*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), qsizetype(length));
}
} // namespace detail

// A 16-bit RGBA PNG of one colour, written row by row: 11500 x 11500 takes about 1 MB of file
// and a gigabyte once decoded whole.
inline QByteArray png16Solid(QSize size)
{
    QByteArray bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_byte> row(size_t(size.width()) * 8);
    for (size_t x = 0; x < row.size(); x += 8) {
        const png_byte pixel[8] = {0x30, 0x00, 0x90, 0x00, 0xc0, 0x00, 0xff, 0xff};
        std::copy(pixel, pixel + 8, row.begin() + qsizetype(x));
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &bytes, detail::appendPngBytes, nullptr);
    png_set_IHDR(png, info, png_uint_32(size.width()), png_uint_32(size.height()), 16, PNG_COLOR_TYPE_RGBA,
        PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_set_filter(png, 0, PNG_FILTER_UP);
    png_write_info(png, info);
    for (int y = 0; y < size.height(); ++y)
        png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

} // namespace mosaro::hostile
