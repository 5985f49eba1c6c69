#pragma once

// The rows of pixels libjpeg decodes from a JPEG read in full, as a viewer reads it (and as djpeg
// writes them): damage only warns, and a fatal error keeps the rows read before it; in a picture
// of several scans, an error anywhere before its end comes before any row. Damaged pictures are
// judged against it.

#include <QByteArray>
#include <QImage>
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

namespace mosaro::fixtures {

// The rows libjpeg gives, each `stride` bytes of RGB, of a picture `width` x `height`.
struct LibjpegRows
{
    std::vector<unsigned char> pixels;
    size_t stride = 0;
    int width = 0;
    int height = 0;
    int count = 0;

    const unsigned char* row(int y) const { return pixels.data() + stride * size_t(y); }
};

namespace detail {

struct LibjpegErrors
{
    jpeg_error_mgr manager; // first, so that libjpeg's pointer to it is a pointer to this
    std::jmp_buf jump;
};

[[noreturn]] inline void leaveRead(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<LibjpegErrors*>(info->err)->jump, 1);
}

inline void ignoreMessage(j_common_ptr, int)
{
}

// Starts reading the bytes: true when the header reads.
inline bool readHeader(jpeg_decompress_struct& info, const QByteArray& jpeg)
{
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.constData()),
        static_cast<unsigned long>(jpeg.size()));
    return jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK;
}

// Runs `read(info, errors)` on a reading whose errors leave by errors.jump, then ends it.
template <class Read> void withLibjpeg(Read&& read)
{
    jpeg_decompress_struct info{};
    LibjpegErrors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = leaveRead;
    errors.manager.emit_message = ignoreMessage;
    read(info, errors);
    jpeg_destroy_decompress(&info);
}

// Kept out of line: after setjmp only what the caller owns changes.
[[gnu::noinline]] inline void readRows(jpeg_decompress_struct& info, LibjpegErrors& errors,
    const QByteArray& jpeg, unsigned reduction, LibjpegRows& rows)
{
    if (setjmp(errors.jump) || !readHeader(info, jpeg))
        return;
    info.out_color_space = JCS_RGB;
    info.scale_num = 1;
    info.scale_denom = reduction;
    jpeg_start_decompress(&info);
    rows.stride = size_t(info.output_width) * 3;
    rows.width = int(info.output_width);
    rows.height = int(info.output_height);
    rows.pixels.resize(rows.stride * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW line = rows.pixels.data() + rows.stride * info.output_scanline;
        if (jpeg_read_scanlines(&info, &line, 1) != 1)
            return;
        ++rows.count;
    }
}

} // namespace detail

// At full size, or reduced by 2, 4 or 8 while decoding.
inline LibjpegRows libjpegRows(const QByteArray& jpeg, unsigned reduction = 1)
{
    LibjpegRows rows;
    detail::withLibjpeg([&](jpeg_decompress_struct& info, detail::LibjpegErrors& errors) {
        detail::readRows(info, errors, jpeg, reduction, rows);
    });
    return rows;
}

// How many rows of pixels libjpeg decodes from `damaged` just as it does from `sound`.
inline int rowsAsInTheSound(const QByteArray& damaged, const QByteArray& sound)
{
    const LibjpegRows a = libjpegRows(damaged);
    const LibjpegRows b = libjpegRows(sound);
    if (a.stride != b.stride)
        return 0;
    int same = 0;
    for (int y = 0; y < std::min(a.count, b.count); ++y)
        same += std::memcmp(a.row(y), b.row(y), a.stride) == 0 ? 1 : 0;
    return same;
}

// Which rows of a drawn picture differ from libjpeg's: those it gave, and the grey of those it did
// not. Empty when they all agree; the picture is compared as opaque RGB.
inline std::vector<int> rowsUnlikeLibjpeg(const QImage& drawn, const LibjpegRows& rows)
{
    std::vector<int> unlike;
    const QImage rgb = drawn.convertToFormat(QImage::Format_RGB888);
    if (rgb.width() != rows.width || rgb.height() != rows.height) {
        unlike.push_back(-1);
        return unlike;
    }
    const std::vector<unsigned char> grey(rows.stride, 0x80);
    for (int y = 0; y < rows.height; ++y) {
        const unsigned char* expected = y < rows.count ? rows.row(y) : grey.data();
        if (std::memcmp(rgb.constScanLine(y), expected, rows.stride) != 0)
            unlike.push_back(y);
    }
    return unlike;
}

} // namespace mosaro::fixtures
