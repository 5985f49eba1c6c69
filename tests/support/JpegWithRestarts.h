#pragma once

#include <QByteArray>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

namespace mosaro::fixtures {

enum class RestartEvery { none, block, threeBlocks, row };

// How a picture is coded: with restart markers or none, in one scan or progressively, with
// Huffman or arithmetic coding.
struct JpegCoding
{
    RestartEvery every = RestartEvery::none;
    bool progressive = false;
    bool arithmetic = false;
    int quality = 88;
};

// Rows of samples coded by libjpeg: `components` samples a pixel in `space`, set up with its
// defaults and then by `configure(info)`; `row(y, samples)` fills each row.
template <class Configure, class Row>
QByteArray libjpegCoded(QSize size, int components, J_COLOR_SPACE space, Configure&& configure, Row&& row)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long bytes = 0;
    jpeg_mem_dest(&info, &out, &bytes);
    info.image_width = JDIMENSION(size.width());
    info.image_height = JDIMENSION(size.height());
    info.input_components = components;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    configure(info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> samples(size_t(size.width()) * size_t(components));
    while (info.next_scanline < info.image_height) {
        row(int(info.next_scanline), samples.data());
        JSAMPROW line = samples.data();
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const QByteArray jpeg(reinterpret_cast<const char*>(out), qsizetype(bytes));
    std::free(out);
    return jpeg;
}

inline void applyCoding(jpeg_compress_struct& info, JpegCoding coding)
{
    jpeg_set_quality(&info, coding.quality, TRUE);
    if (coding.every == RestartEvery::row)
        info.restart_in_rows = 1;
    else if (coding.every != RestartEvery::none)
        info.restart_interval = coding.every == RestartEvery::block ? 1 : 3;
    info.arith_code = coding.arithmetic ? TRUE : FALSE;
    if (coding.progressive)
        jpeg_simple_progression(&info);
}

// The picture coded by libjpeg as `coding` says; with restart markers after every block (every
// MCU), every three blocks or every row of blocks, as cameras and many encoders write them (Qt's
// writer puts none in). Colour pictures are coded with their colour at half resolution, so a block
// (MCU) covers 16 x 16 pixels; grey ones 8 x 8.
inline QByteArray codedJpeg(const QImage& image, JpegCoding coding)
{
    const bool grey = image.isGrayscale();
    const QImage samples = image.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    const int components = grey ? 1 : 3;
    return libjpegCoded(
        samples.size(), components, grey ? JCS_GRAYSCALE : JCS_RGB,
        [&](jpeg_compress_struct& info) { applyCoding(info, coding); },
        [&](int y, JSAMPLE* row) {
            std::memcpy(row, samples.constScanLine(y), size_t(samples.width()) * size_t(components));
        });
}

// A picture coded by libjpeg from four samples a pixel (cyan, magenta, yellow, black as Adobe's
// applications store them, inverted), kept as CMYK or turned into YCCK.
inline QByteArray cmykJpeg(QSize size, J_COLOR_SPACE coded, JpegCoding coding = {})
{
    return libjpegCoded(
        size, 4, JCS_CMYK,
        [&](jpeg_compress_struct& info) {
            jpeg_set_colorspace(&info, coded);
            applyCoding(info, coding);
        },
        [&](int y, JSAMPLE* row) {
            for (int x = 0; x < size.width(); ++x) {
                row[x * 4] = JSAMPLE(255 - x * 4);
                row[x * 4 + 1] = JSAMPLE(255 - y * 4);
                row[x * 4 + 2] = JSAMPLE(128 + (x ^ y));
                row[x * 4 + 3] = JSAMPLE(200 + (x + y) % 50);
            }
        });
}

inline QByteArray jpegWithRestarts(const QImage& image, RestartEvery every, int quality = 88)
{
    return codedJpeg(image, {every, false, false, quality});
}

} // namespace mosaro::fixtures
