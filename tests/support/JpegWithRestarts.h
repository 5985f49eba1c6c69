#pragma once

#include <QByteArray>
#include <QImage>
#include <cstdio>
#include <cstdlib>

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

namespace mosaro::fixtures {

enum class RestartEvery { block, threeBlocks, row };

// The picture coded by libjpeg with a restart marker after every block (every MCU), every three
// blocks or every row of blocks, as cameras and many encoders write them; Qt's writer puts none in. Colour
// pictures are coded with their colour at half resolution, so a block (MCU) covers 16 x 16 pixels; grey ones
// 8 x 8.
inline QByteArray jpegWithRestarts(const QImage& image, RestartEvery every, int quality = 88)
{
    const bool grey = image.isGrayscale();
    const QImage samples = image.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(samples.width());
    info.image_height = JDIMENSION(samples.height());
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (every == RestartEvery::row)
        info.restart_in_rows = 1;
    else
        info.restart_interval = every == RestartEvery::block ? 1 : 3;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        auto* line = const_cast<JSAMPLE*>(samples.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const QByteArray jpeg(reinterpret_cast<const char*>(out), qsizetype(size));
    std::free(out);
    return jpeg;
}

} // namespace mosaro::fixtures
