#include "platform/JpegIntegrity.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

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
    bool inScan = false;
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
    case JWRN_EXTRANEOUS_DATA:
        // Between header markers these bytes say nothing about the pixels; in the scan they come
        // before a restart marker, left over by an interval that did not end where it should.
        if (listener->inScan)
            listener->damaged = true;
        break;
    default:
        // Unknown JFIF revisions, colour transforms and the like say nothing about the pixels.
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

// What reading the first row learnt about the first scan, to look past a first row that fails.
struct Scan
{
    qsizetype dataStart = 0; // where its coded data begins, after the scan header
    unsigned restartInterval = 0; // MCUs from one restart marker to the next; 0 without markers
    unsigned rowMcus = 0; // MCUs in a row of blocks
};

// Kept out of line: the jump buffer is set here and only the structures the caller owns change
// after it.
[[gnu::noinline]] bool readFirstRow(
    jpeg_decompress_struct& picture, Listener& listener, const QByteArray& data, Scan& scan)
{
    if (setjmp(listener.jump))
        return false;
    jpeg_create_decompress(&picture);
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    jpeg_mem_src(&picture, bytes, static_cast<unsigned long>(data.size()));
    if (jpeg_read_header(&picture, TRUE) != JPEG_HEADER_OK || listener.damaged)
        return false;
    const qsizetype dataStart = picture.src->next_input_byte - bytes;
    // Input without output: the blocks go to a buffer of the whole picture whose memory is only
    // touched row by row as they arrive, and no pixel is made.
    picture.buffered_image = TRUE;
    if (!jpeg_start_decompress(&picture))
        return false;
    const jpeg_component_info* first = picture.cur_comp_info[0];
    scan = {dataStart, picture.restart_interval,
        picture.comps_in_scan > 1 ? picture.MCUs_per_row
                                  : first->width_in_blocks * JDIMENSION(first->v_samp_factor)};
    listener.inScan = true;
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

bool firstRowDecodes(const QByteArray& data, Scan& scan)
{
    jpeg_decompress_struct picture{};
    Listener listener;
    picture.err = jpeg_std_error(&listener.manager);
    listener.manager.error_exit = onError;
    listener.manager.emit_message = onMessage;
    const bool decodes = readFirstRow(picture, listener, data, scan);
    jpeg_destroy_decompress(&picture);
    return decodes;
}

// A restart marker in coded data: where the data after it starts, and its number (0 to 7).
struct Restart
{
    qsizetype after;
    int number;
};

// The restart markers of the coded data from `from` on, at most `most` of them, and where the
// look stopped: at another marker (the scan's end), at the end of the data, or after the last
// marker taken. In coded data a byte 0xFF is followed by a stuffed zero, or pads before a marker.
std::pair<std::vector<Restart>, qsizetype> restartMarkers(const QByteArray& data, qsizetype from, size_t most)
{
    std::vector<Restart> markers;
    const char* begin = data.constData();
    const char* end = begin + data.size();
    const char* at = begin + from;
    while (markers.size() < most && at < end) {
        const auto* found = static_cast<const char*>(std::memchr(at, 0xFF, size_t(end - at)));
        if (!found || found + 1 >= end)
            return {markers, data.size()};
        at = found;
        const auto kind = quint8(at[1]);
        if (kind == 0x00) {
            at += 2;
        } else if (kind == 0xFF) {
            ++at;
        } else if (kind >= JPEG_RST0 && kind <= JPEG_RST0 + 7) {
            at += 2;
            markers.push_back({at - begin, kind - JPEG_RST0});
        } else {
            break;
        }
    }
    return {markers, at - begin};
}

// Rows of the first scan that begin after restart markers, judged as first rows.
//
// At a restart marker the decoder starts afresh: the running averages of the blocks start again
// from zero and the bits are read from the marker on. Damage before a marker leaves what follows
// it whole, and viewers show it. A row's worth of intervals decodes the same wherever it stands,
// so each one tried is read as the first row of a picture of its own, the header followed by the
// scan from its marker on, and is held to the first row's test, plausible coefficients included.
// Following libjpeg's own resynchronisation in the damaged stream instead would take the grey it
// fills in after a lost marker for a sound row. A few rows are tried, a row's worth of intervals
// apart, so a damaged picture costs a few rows more to judge, never the whole picture. Noise holds
// restart markers by chance: a row's worth of blocks after one must be plausible, every interval in
// it must end at the next marker (or libjpeg warns of bytes left over, or of a marker inside it),
// and the markers in it must run in sequence, as a coder writes them.
bool aRowAfterARestartDecodes(const QByteArray& data, const Scan& scan)
{
    constexpr unsigned triedRows = 4;
    const unsigned perRow = (scan.rowMcus + scan.restartInterval - 1) / scan.restartInterval;
    const auto [markers, stop] = restartMarkers(data, scan.dataStart, size_t(perRow) * (triedRows + 1));
    const QByteArray header = data.left(scan.dataStart);
    for (unsigned row = 1; row <= triedRows; ++row) {
        const size_t first = size_t(row) * perRow - 1;
        if (first >= markers.size())
            break;
        const size_t last = first + perRow; // the marker after the row's worth, when there is one
        const qsizetype from = markers[first].after;
        const qsizetype to = last < markers.size() ? markers[last].after - 2 : stop;
        QByteArray picture = header + data.mid(from, to - from) + QByteArray("\xff\xd9", 2);
        // The decoder of the picture of its own expects its markers to count from 0.
        bool inSequence = true;
        for (size_t i = first + 1; i < std::min(last, markers.size()) && inSequence; ++i) {
            const auto n = int(i - first);
            inSequence = markers[i].number == (markers[first].number + n) % 8;
            picture[header.size() + (markers[i].after - 1 - from)] = char(JPEG_RST0 + (n - 1) % 8);
        }
        Scan ignored;
        if (inSequence && firstRowDecodes(picture, ignored))
            return true;
    }
    return false;
}

} // namespace

bool claims(const QByteArray& data)
{
    return data.startsWith("\xff\xd8\xff");
}

bool aRowDecodes(const QByteArray& data)
{
    if (!claims(data))
        return false;
    Scan scan;
    if (firstRowDecodes(data, scan))
        return true;
    return scan.restartInterval > 0 && scan.rowMcus > 0 && aRowAfterARestartDecodes(data, scan);
}

} // namespace mosaro::JpegIntegrity
