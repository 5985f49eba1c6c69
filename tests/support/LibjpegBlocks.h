#pragma once

// What libjpeg shows of the picture a damaged JPEG was coded from, read from its coefficients:
// the average of every block (its DC coefficient) of every MCU as libjpeg reads them in full, in
// the order it places them, and the longest run of MCUs equal to the sound file's at one constant
// offset. Damage that takes restart markers away makes libjpeg pick up at a later marker and place
// what follows further back, by whole MCUs; noise, however it is placed, matches nothing. The
// averages alone are compared, less their lowest bit, which progressive coders send in a later
// scan: a progressive picture whose later scans are lost still shows the coarse picture its first
// scan gives, as it does on screen.

#include "support/LibjpegRows.h"

#include <QByteArray>
#include <QHash>
#include <csetjmp>
#include <cstring>
#include <vector>

#include <jpeglib.h>

// jpegint.h gives the coefficient buffer of a reading that makes no pixels.
#include <jpegint.h>

namespace mosaro::fixtures {

// The averages of the blocks of each MCU, in the decoder's order; none when libjpeg gives no row (an error
// before the end of a picture of several scans, or in its header).
struct LibjpegMcus
{
    std::vector<QByteArray> mcus;
    unsigned rowMcus = 0;
};

namespace detail {

// Reads a picture of one scan as far as that scan (libjpeg gives its rows before it reads further)
// and one of several up to its end.
[[gnu::noinline]] inline void readMcus(
    jpeg_decompress_struct& info, LibjpegErrors& errors, const QByteArray& jpeg, LibjpegMcus& out)
{
    if (setjmp(errors.jump)) {
        if (info.inputctl && info.inputctl->has_multiple_scans)
            out.mcus.clear();
        return;
    }
    if (!readHeader(info, jpeg))
        return;
    info.buffered_image = TRUE;
    jpeg_start_decompress(&info);
    const bool several = jpeg_has_multiple_scans(&info);
    for (;;) {
        const int read = jpeg_consume_input(&info);
        if (read == JPEG_REACHED_EOI || read == JPEG_SUSPENDED || (!several && read == JPEG_SCAN_COMPLETED))
            break;
    }
    int hMax = 1, vMax = 1;
    for (int c = 0; c < info.num_components; ++c) {
        hMax = std::max(hMax, info.comp_info[c].h_samp_factor);
        vMax = std::max(vMax, info.comp_info[c].v_samp_factor);
    }
    const bool grey = info.num_components == 1;
    const unsigned across = grey ? info.comp_info[0].width_in_blocks
                                 : (info.image_width + unsigned(hMax) * 8 - 1) / (unsigned(hMax) * 8);
    const unsigned down = grey ? info.comp_info[0].height_in_blocks
                               : (info.image_height + unsigned(vMax) * 8 - 1) / (unsigned(vMax) * 8);
    out.rowMcus = across;
    for (unsigned row = 0; row < down; ++row) {
        std::vector<JBLOCKARRAY> rows(size_t(info.num_components));
        for (int c = 0; c < info.num_components; ++c) {
            jpeg_component_info& component = info.comp_info[c];
            const JDIMENSION v = grey ? 1 : JDIMENSION(component.v_samp_factor);
            rows[size_t(c)] = (*info.mem->access_virt_barray)(
                reinterpret_cast<j_common_ptr>(&info), info.coef->coef_arrays[c], row * v, v, FALSE);
        }
        for (unsigned column = 0; column < across; ++column) {
            QByteArray mcu;
            for (int c = 0; c < info.num_components; ++c) {
                const jpeg_component_info& component = info.comp_info[c];
                const int h = grey ? 1 : component.h_samp_factor;
                const int v = grey ? 1 : component.v_samp_factor;
                for (int y = 0; y < v; ++y)
                    for (int x = 0; x < h; ++x) {
                        const JDIMENSION at = column * JDIMENSION(h) + JDIMENSION(x);
                        if (at < component.width_in_blocks
                            && row * JDIMENSION(v) + JDIMENSION(y) < component.height_in_blocks) {
                            const JCOEF average = JCOEF(rows[size_t(c)][y][at][0] >> 1);
                            mcu.append(reinterpret_cast<const char*>(&average), sizeof(JCOEF));
                        }
                    }
            }
            out.mcus.push_back(mcu);
        }
    }
}

} // namespace detail

inline LibjpegMcus libjpegMcus(const QByteArray& jpeg)
{
    LibjpegMcus out;
    detail::withLibjpeg([&](jpeg_decompress_struct& info, detail::LibjpegErrors& errors) {
        detail::readMcus(info, errors, jpeg, out);
    });
    return out;
}

// The longest run of MCUs of `damaged`, one after another, each equal to the sound file's MCU a
// constant number of places further on (or back).
inline size_t longestRunAsInTheSound(const LibjpegMcus& damaged, const LibjpegMcus& sound)
{
    QHash<QByteArray, std::vector<qsizetype>> places;
    for (size_t i = 0; i < sound.mcus.size(); ++i)
        places[sound.mcus[i]].push_back(qsizetype(i));
    QHash<qsizetype, size_t> runs; // by offset, the run ending at the MCU before
    size_t longest = 0;
    for (size_t i = 0; i < damaged.mcus.size(); ++i) {
        QHash<qsizetype, size_t> next;
        const auto found = places.constFind(damaged.mcus[i]);
        if (found != places.cend())
            for (const qsizetype place : *found) {
                const qsizetype offset = place - qsizetype(i);
                const size_t run = runs.value(offset) + 1;
                next.insert(offset, run);
                longest = std::max(longest, run);
            }
        runs.swap(next);
    }
    return longest;
}

namespace detail {

struct LibjpegWarnings
{
    LibjpegErrors errors; // first, so that libjpeg's pointer to its error manager is one to this
    int count = 0;
};

inline void countWarning(j_common_ptr info, int level)
{
    if (level < 0)
        ++reinterpret_cast<LibjpegWarnings*>(info->err)->count;
}

// Kept out of line: after setjmp only what the caller owns changes.
[[gnu::noinline]] inline bool readFirstRow(
    jpeg_decompress_struct& info, LibjpegWarnings& warnings, const QByteArray& jpeg)
{
    if (setjmp(warnings.errors.jump) || !readHeader(info, jpeg))
        return false;
    // What libjpeg says of the header's own markers is not about the picture's data.
    warnings.count = 0;
    info.buffered_image = TRUE;
    jpeg_start_decompress(&info);
    for (;;) {
        const int read = jpeg_consume_input(&info);
        if (read == JPEG_REACHED_EOI || read == JPEG_SUSPENDED)
            return false;
        if (read == JPEG_ROW_COMPLETED || read == JPEG_SCAN_COMPLETED)
            return warnings.count == 0;
    }
}

} // namespace detail

// Whether libjpeg reads the first row of the first scan without a word: no warning, no error.
inline bool libjpegReadsTheFirstRowSilently(const QByteArray& jpeg)
{
    jpeg_decompress_struct info{};
    detail::LibjpegWarnings warnings{};
    info.err = jpeg_std_error(&warnings.errors.manager);
    warnings.errors.manager.error_exit = detail::leaveRead;
    warnings.errors.manager.emit_message = detail::countWarning;
    const bool silent = detail::readFirstRow(info, warnings, jpeg);
    jpeg_destroy_decompress(&info);
    return silent;
}

// Whether libjpeg shows something of a damaged JPEG that a viewer would show: it gives rows of it
// (in a picture of several scans an error anywhere leaves none), and either reads its first row
// without a word, whatever that row holds, or shows a row's worth of the picture it was coded
// from, in its place or moved along by whole MCUs.
inline bool libjpegShowsSomething(const QByteArray& damaged, const QByteArray& sound)
{
    const LibjpegMcus shown = libjpegMcus(damaged);
    if (shown.mcus.empty())
        return false;
    if (libjpegReadsTheFirstRowSilently(damaged))
        return true;
    const LibjpegMcus coded = libjpegMcus(sound);
    return coded.rowMcus > 0 && longestRunAsInTheSound(shown, coded) >= coded.rowMcus;
}

} // namespace mosaro::fixtures
