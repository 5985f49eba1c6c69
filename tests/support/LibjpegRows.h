#pragma once

// The rows of pixels libjpeg decodes from a JPEG read in full, as a viewer reads it: damage only
// warns, and a fatal error keeps the rows read before it. Damaged pictures are judged against it.

#include <QByteArray>
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

namespace mosaro::fixtures {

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

// Kept out of line: after setjmp only what the caller owns changes.
[[gnu::noinline]] inline void readRows(jpeg_decompress_struct& info, LibjpegErrors& errors,
    const QByteArray& jpeg, std::vector<unsigned char>& pixels, size_t& stride, int& rowsRead)
{
    if (setjmp(errors.jump))
        return;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.constData()),
        static_cast<unsigned long>(jpeg.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
        return;
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    stride = size_t(info.output_width) * 3;
    pixels.resize(stride * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW line = pixels.data() + stride * info.output_scanline;
        if (jpeg_read_scanlines(&info, &line, 1) != 1)
            return;
        ++rowsRead;
    }
}

} // namespace detail

// The rows libjpeg gives, each `stride` bytes of RGB.
struct LibjpegRows
{
    std::vector<unsigned char> pixels;
    size_t stride = 0;
    int count = 0;

    const unsigned char* row(int y) const { return pixels.data() + stride * size_t(y); }
};

inline LibjpegRows libjpegRows(const QByteArray& jpeg)
{
    LibjpegRows rows;
    jpeg_decompress_struct info{};
    detail::LibjpegErrors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = detail::leaveRead;
    errors.manager.emit_message = detail::ignoreMessage;
    detail::readRows(info, errors, jpeg, rows.pixels, rows.stride, rows.count);
    jpeg_destroy_decompress(&info);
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

} // namespace mosaro::fixtures
