#pragma once

// jpeglib.h needs FILE and size_t declared before it.
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>

namespace mosaro::JpegOutput {

// The rows libjpeg is asked for, as the program draws a JPEG.
enum class Rows {
    none, // colours the program does not draw: two components, five or more
    argb, // 32-bit ARGB straight into the picture (grey, YCbCr and RGB)
    cmyk, // four samples a pixel, turned into ARGB afterwards (CMYK and YCCK)
};

// Asks libjpeg, once it has read the header, for the rows the program draws, and says which. The
// judgement of whether a JPEG shows something asks the same, so a picture whose colours cannot be
// drawn is refused rather than brought in as a card that stays empty.
Rows choose(jpeg_decompress_struct& info);

} // namespace mosaro::JpegOutput
