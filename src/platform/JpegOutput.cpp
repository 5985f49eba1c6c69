#include "platform/JpegOutput.h"

#include <QtGlobal>

namespace mosaro::JpegOutput {

namespace {

// libjpeg writes straight into the picture's rows: blue, green, red, alpha in memory is how a
// 32-bit ARGB pixel lies on a little-endian machine. Alpha comes out opaque, so the picture is
// premultiplied as it stands.
constexpr J_COLOR_SPACE argbInMemory = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;

} // namespace

Rows choose(jpeg_decompress_struct& info)
{
    switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
        info.out_color_space = argbInMemory;
        return Rows::argb;
    case JCS_CMYK:
    case JCS_YCCK:
        info.out_color_space = JCS_CMYK;
        return Rows::cmyk;
    default:
        return Rows::none;
    }
}

} // namespace mosaro::JpegOutput
