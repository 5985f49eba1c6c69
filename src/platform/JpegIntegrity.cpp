#include "platform/JpegIntegrity.h"

#include <QColorSpace>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

// jpeglib.h needs FILE and size_t declared before it.
#include <jerror.h>
#include <jpeglib.h>

namespace mosaro::JpegIntegrity {

namespace {

// What libjpeg said while the picture was decoded. It lives in the caller's frame and is only
// reached through the error manager, so a longjmp never leaves it half-written in a register.
struct Listener
{
    jpeg_error_mgr manager; // first, so that libjpeg's pointer to it is a pointer to the listener
    std::jmp_buf jump;
    bool ended = false; // the file ended before the picture data did
    bool dataBeforeEnd = false; // at least one row of blocks was read before that
    bool corrupt = false;
};

[[noreturn]] void onError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<Listener*>(info->err)->jump, 1);
}

// Warnings come with a negative level; trace messages are ignored. Nothing is printed.
void onMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return;
    auto* listener = reinterpret_cast<Listener*>(info->err);
    const auto* picture = reinterpret_cast<j_decompress_ptr>(info);
    switch (listener->manager.msg_code) {
    case JWRN_JPEG_EOF:
        if (!listener->ended)
            listener->dataBeforeEnd = picture->input_scan_number > 1 || picture->input_iMCU_row > 0;
        listener->ended = true;
        break;
    case JWRN_HIT_MARKER:
        // After the end of the file this is the marker put in its place; inside a whole file the
        // data ran out before the picture did.
        if (!listener->ended)
            listener->corrupt = true;
        break;
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC:
        listener->corrupt = true;
        break;
    case JWRN_EXTRANEOUS_DATA:
        if (listener->manager.msg_parm.i[0] > strayByteLimit)
            listener->corrupt = true;
        break;
    default:
        // Unknown JFIF revisions, colour transforms and the like say nothing about the pixels.
        break;
    }
}

// What is asked of a decode and what it made; it lives in the caller's frame like the listener.
struct Decode
{
    QSize size; // the reduced size wanted; empty for the check alone
    QImage out;
    QByteArray profile;
    std::vector<JSAMPLE> row;
};

// Kept out of line: the jump buffer is set here and only the structures the caller owns change
// after it.
[[gnu::noinline]] bool decodeAll(
    jpeg_decompress_struct& picture, Listener& listener, const QByteArray& data, Decode& decode)
{
    if (setjmp(listener.jump))
        return false;
    jpeg_create_decompress(&picture);
    jpeg_mem_src(&picture, reinterpret_cast<const unsigned char*>(data.constData()),
        static_cast<unsigned long>(data.size()));
    const bool wantsPicture = decode.size.isValid();
    if (wantsPicture)
        jpeg_save_markers(&picture, JPEG_APP0 + 2, 0xFFFF);
    if (jpeg_read_header(&picture, TRUE) != JPEG_HEADER_OK)
        return false;
    const J_COLOR_SPACE model = picture.jpeg_color_space;
    const bool colour = model == JCS_YCbCr || model == JCS_GRAYSCALE || model == JCS_RGB;
    bool makesPicture = wantsPicture && colour;
    if (makesPicture) {
        // The smallest eighth that still covers the size asked for.
        int denominator = 8;
        while (denominator > 1
            && (int((picture.image_width + denominator - 1) / denominator) < decode.size.width()
                || int((picture.image_height + denominator - 1) / denominator) < decode.size.height()))
            denominator /= 2;
        picture.scale_num = 1;
        picture.scale_denom = unsigned(denominator);
        picture.out_color_space = JCS_EXT_BGRX;
        JOCTET* icc = nullptr;
        unsigned int length = 0;
        if (jpeg_read_icc_profile(&picture, &icc, &length) && icc) {
            decode.profile = QByteArray(reinterpret_cast<const char*>(icc), qsizetype(length));
            std::free(icc);
        }
    } else {
        // Every block is still entropy-decoded at an eighth; only the transforms shrink to nothing.
        picture.scale_num = 1;
        picture.scale_denom = 8;
        picture.dct_method = JDCT_IFAST;
        picture.do_fancy_upsampling = FALSE;
        picture.do_block_smoothing = FALSE;
        if (model == JCS_YCbCr || model == JCS_GRAYSCALE)
            picture.out_color_space = JCS_GRAYSCALE;
    }
    if (!jpeg_start_decompress(&picture))
        return false;
    if (makesPicture) {
        decode.out = QImage(int(picture.output_width), int(picture.output_height), QImage::Format_RGB32);
        if (decode.out.isNull())
            return false;
        while (picture.output_scanline < picture.output_height) {
            JSAMPROW rows[] = {decode.out.scanLine(int(picture.output_scanline))};
            if (jpeg_read_scanlines(&picture, rows, 1) != 1)
                return false;
        }
    } else {
        decode.row.resize(size_t(picture.output_width) * size_t(picture.output_components));
        JSAMPROW rows[] = {decode.row.data()};
        while (picture.output_scanline < picture.output_height)
            if (jpeg_read_scanlines(&picture, rows, 1) != 1)
                return false;
    }
    // Reads on to the end marker, so that data left over after the last block is heard of.
    jpeg_finish_decompress(&picture);
    return true;
}

Verdict judge(const QByteArray& data, Decode& decode)
{
    if (!claims(data))
        return Verdict::damaged;
    jpeg_decompress_struct picture{};
    Listener listener;
    picture.err = jpeg_std_error(&listener.manager);
    listener.manager.error_exit = onError;
    listener.manager.emit_message = onMessage;
    const bool decoded = decodeAll(picture, listener, data, decode);
    jpeg_destroy_decompress(&picture);
    if (!decoded || listener.corrupt)
        return Verdict::damaged;
    if (listener.ended)
        return listener.dataBeforeEnd ? Verdict::cutShort : Verdict::damaged;
    return Verdict::whole;
}

} // namespace

bool claims(const QByteArray& data)
{
    return data.startsWith("\xff\xd8\xff");
}

Verdict check(const QByteArray& data)
{
    Decode decode;
    return judge(data, decode);
}

Verdict check(const QByteArray& data, QSize size, QImage* picture)
{
    Decode decode;
    decode.size = size.isValid() && !size.isEmpty() ? size : QSize(1, 1);
    const Verdict verdict = judge(data, decode);
    if (verdict == Verdict::damaged || decode.out.isNull() || !picture)
        return verdict;
    QImage out = std::move(decode.out);
    if (out.size() != size && size.isValid() && !size.isEmpty())
        out = out.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!decode.profile.isEmpty())
        if (const QColorSpace space = QColorSpace::fromIccProfile(decode.profile); space.isValid())
            out.setColorSpace(space);
    *picture = std::move(out);
    return verdict;
}

} // namespace mosaro::JpegIntegrity
