#include "platform/JpegIntegrity.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

// jpeglib.h needs FILE and size_t declared before it. jpegint.h gives the coefficient buffer of a
// decode that reads its input without making output, so the first row's blocks can be looked at.
#include <jerror.h>
#include <jpeglib.h>

#include <jpegint.h>

namespace mosaro::JpegIntegrity {

namespace {

// What libjpeg said while the first row was read. It lives in the caller's frame and is only
// reached through the error manager, so a longjmp never leaves it half-written in a register.
struct Listener
{
    jpeg_error_mgr manager; // first, so that libjpeg's pointer to it is a pointer to the listener
    std::jmp_buf jump;
    bool damaged = false;
};

[[noreturn]] void onError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<Listener*>(info->err)->jump, 1);
}

// Warnings come with a negative level; trace messages are ignored. Nothing is printed. Reading
// stops after the first row, so whatever the data says is about that row (or the header).
void onMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return;
    auto* listener = reinterpret_cast<Listener*>(info->err);
    switch (listener->manager.msg_code) {
    case JWRN_JPEG_EOF: // the file ends
    case JWRN_HIT_MARKER: // a marker where data should be
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_BOGUS_PROGRESSION:
        listener->damaged = true;
        break;
    default:
        // Unknown JFIF revisions, colour transforms, bytes between header markers and the like
        // say nothing about the pixels.
        break;
    }
}

// Whether every block of the first row of each component of the scan holds coefficients a
// picture could have. Samples of `precision` bits give coefficients of at most 2^(precision + 2)
// either way (the average of a block, and each frequency); quantising moves them by at most half
// a step. Noise taken for coded data soon leaves that range: each block's average is a running
// sum of random differences.
bool firstRowIsPlausible(jpeg_decompress_struct& picture)
{
    if (!picture.coef || !picture.coef->coef_arrays)
        return true;
    const int limit = 1 << (picture.data_precision + 2);
    for (int c = 0; c < picture.comps_in_scan; ++c) {
        const jpeg_component_info* component = picture.cur_comp_info[c];
        const JQUANT_TBL* table = component->quant_table;
        if (!table)
            continue;
        const auto rows = JDIMENSION(std::min(component->v_samp_factor, int(component->height_in_blocks)));
        JBLOCKARRAY blocks = (*picture.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&picture),
            picture.coef->coef_arrays[component->component_index], 0, rows, FALSE);
        for (JDIMENSION row = 0; row < rows; ++row)
            for (JDIMENSION column = 0; column < component->width_in_blocks; ++column) {
                const JCOEF* block = blocks[row][column];
                for (int k = 0; k < DCTSIZE2; ++k) {
                    const int step = table->quantval[k];
                    if (std::abs(int(block[k])) * step > limit + step)
                        return false;
                }
            }
    }
    return true;
}

// Kept out of line: the jump buffer is set here and only the structures the caller owns change
// after it.
[[gnu::noinline]] bool readFirstRow(
    jpeg_decompress_struct& picture, Listener& listener, const QByteArray& data)
{
    if (setjmp(listener.jump))
        return false;
    jpeg_create_decompress(&picture);
    jpeg_mem_src(&picture, reinterpret_cast<const unsigned char*>(data.constData()),
        static_cast<unsigned long>(data.size()));
    if (jpeg_read_header(&picture, TRUE) != JPEG_HEADER_OK || listener.damaged)
        return false;
    // Input without output: the blocks go to a buffer of the whole picture whose memory is only
    // touched row by row as they arrive, and no pixel is made.
    picture.buffered_image = TRUE;
    if (!jpeg_start_decompress(&picture))
        return false;
    for (;;) {
        const int read = jpeg_consume_input(&picture);
        if (listener.damaged)
            return false;
        if (read == JPEG_SUSPENDED || read == JPEG_REACHED_EOI)
            return false;
        if (read == JPEG_ROW_COMPLETED || read == JPEG_SCAN_COMPLETED)
            break;
    }
    return firstRowIsPlausible(picture);
}

} // namespace

bool claims(const QByteArray& data)
{
    return data.startsWith("\xff\xd8\xff");
}

bool firstRowDecodes(const QByteArray& data)
{
    if (!claims(data))
        return false;
    jpeg_decompress_struct picture{};
    Listener listener;
    picture.err = jpeg_std_error(&listener.manager);
    listener.manager.error_exit = onError;
    listener.manager.emit_message = onMessage;
    const bool decodes = readFirstRow(picture, listener, data);
    jpeg_destroy_decompress(&picture);
    return decodes;
}

} // namespace mosaro::JpegIntegrity
