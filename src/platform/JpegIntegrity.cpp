#include "platform/JpegIntegrity.h"

#include <QSize>
#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

// jpeglib.h needs FILE and size_t declared before it. jpegint.h gives the coefficient buffer of a
// decode that reads its input without making output, so the blocks read can be looked at.
#include <jerror.h>
#include <jpeglib.h>

#include <jpegint.h>

namespace mosaro::JpegIntegrity {

namespace {

// What libjpeg said while data was read. It lives in the caller's frame and is only reached
// through the error manager, so a longjmp never leaves it half-written in a register.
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
// stops after what is judged, so whatever the data says is about that (or the header).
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
        // before a marker, left over by an interval that did not end where it should.
        if (listener->inScan)
            listener->damaged = true;
        break;
    default:
        // Unknown JFIF revisions, colour transforms and the like say nothing about the pixels.
        break;
    }
}

// How much of a scan is read: its first row of blocks, or all of it up to the end of the file.
enum class Extent { firstRow, whole };

// Whether every block read holds coefficients a picture could have. Samples of `precision` bits
// give coefficients of at most 2^(precision + 2) either way (the average of a block, and each
// frequency); quantising moves them by at most half a step. Noise taken for coded data soon leaves
// that range: each block's average is a running sum of random differences.
bool blocksArePlausible(jpeg_decompress_struct& picture, Extent extent)
{
    if (!picture.coef || !picture.coef->coef_arrays)
        return true;
    const int limit = 1 << (picture.data_precision + 2);
    for (int c = 0; c < picture.comps_in_scan; ++c) {
        const jpeg_component_info* component = picture.cur_comp_info[c];
        const JQUANT_TBL* table = component->quant_table;
        if (!table)
            continue;
        // The buffer is reached a row of MCUs (v_samp_factor rows of blocks) at a time.
        const auto group = JDIMENSION(component->v_samp_factor);
        const JDIMENSION rows = extent == Extent::firstRow ? std::min(group, component->height_in_blocks)
                                                           : component->height_in_blocks;
        for (JDIMENSION top = 0; top < rows; top += group) {
            JBLOCKARRAY blocks = (*picture.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&picture),
                picture.coef->coef_arrays[component->component_index], top, group, FALSE);
            for (JDIMENSION row = 0; row < std::min(group, rows - top); ++row)
                for (JDIMENSION column = 0; column < component->width_in_blocks; ++column) {
                    const JCOEF* block = blocks[row][column];
                    for (int k = 0; k < DCTSIZE2; ++k) {
                        const int step = table->quantval[k];
                        if (std::abs(int(block[k])) * step > limit + step)
                            return false;
                    }
                }
        }
    }
    return true;
}

// The first scan's layout, as reading its header learnt it, to look past a first row that fails.
struct Scan
{
    qsizetype dataStart = 0; // where its coded data begins, after the scan header
    unsigned restartInterval = 0; // MCUs from one restart marker to the next; 0 without markers
    unsigned rowMcus = 0; // MCUs in a row of them; 0 when its rows cannot be read on their own
    unsigned rows = 0; // rows of MCUs
    QSize mcuPixels; // the pixels an MCU covers
};

Scan describe(const jpeg_decompress_struct& picture, qsizetype dataStart)
{
    // A scan of one component of several covers that component's blocks alone, in an order of
    // its own; only scans of every component, or of a grey picture's one, are read apart by row.
    const bool apart = picture.comps_in_scan > 1 || picture.num_components == 1;
    const int h = picture.comps_in_scan > 1 ? picture.max_h_samp_factor : 1;
    const int v = picture.comps_in_scan > 1 ? picture.max_v_samp_factor : 1;
    return {dataStart, picture.restart_interval, apart ? unsigned(picture.MCUs_per_row) : 0u,
        unsigned(picture.MCU_rows_in_scan), QSize(h * DCTSIZE, v * DCTSIZE)};
}

// Kept out of line: the jump buffer is set here and only the structures the caller owns change
// after it. Input without output: the blocks go to a buffer of the whole picture whose memory is
// only touched row by row as they arrive, and no pixel is made.
[[gnu::noinline]] bool readScan(
    jpeg_decompress_struct& picture, Listener& listener, const QByteArray& data, Extent extent, Scan* scan)
{
    if (setjmp(listener.jump))
        return false;
    jpeg_create_decompress(&picture);
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    jpeg_mem_src(&picture, bytes, static_cast<unsigned long>(data.size()));
    if (jpeg_read_header(&picture, TRUE) != JPEG_HEADER_OK || listener.damaged)
        return false;
    const qsizetype dataStart = picture.src->next_input_byte - bytes;
    picture.buffered_image = TRUE;
    if (!jpeg_start_decompress(&picture))
        return false;
    if (scan)
        *scan = describe(picture, dataStart);
    listener.inScan = true;
    for (;;) {
        const int read = jpeg_consume_input(&picture);
        if (listener.damaged || read == JPEG_SUSPENDED)
            return false;
        if (read == JPEG_REACHED_EOI) {
            if (extent == Extent::firstRow)
                return false;
            break;
        }
        if (extent == Extent::firstRow && (read == JPEG_ROW_COMPLETED || read == JPEG_SCAN_COMPLETED))
            break;
    }
    return blocksArePlausible(picture, extent);
}

bool decodes(const QByteArray& data, Extent extent, Scan* scan = nullptr)
{
    jpeg_decompress_struct picture{};
    Listener listener;
    picture.err = jpeg_std_error(&listener.manager);
    listener.manager.error_exit = onError;
    listener.manager.emit_message = onMessage;
    const bool read = readScan(picture, listener, data, extent, scan);
    jpeg_destroy_decompress(&picture);
    return read;
}

// A marker in coded data: where it begins (at the first of its bytes 0xFF, fill included), where
// the data after it begins, and its code.
struct Marker
{
    qsizetype start;
    qsizetype after;
    int code;
};

// Marker codes libjpeg keeps to itself. Codes below the first frame marker name no marker.
constexpr int firstFrameCode = 0xC0;
constexpr int lastFrameCode = 0xCF;
constexpr int tablesCode = 0xC4;
constexpr int extensionCode = 0xC8;
constexpr int arithmeticCode = 0xCC;
constexpr int scanCode = 0xDA;

bool isRestart(int code)
{
    return code >= JPEG_RST0 && code <= JPEG_RST0 + 7;
}

// Whether the code is a marker other than a restart one: the decoder stops its scan there.
bool endsTheScan(int code)
{
    return code >= firstFrameCode && !isRestart(code);
}

// The markers of coded data in order, as the decoder meets them: a byte 0xFF followed by a zero
// is a data byte, one followed by 0xFF is fill, and one followed by anything else is a marker. The
// decoder's reading of the data stops at each of them, whatever it is.
class MarkerReader
{
public:
    MarkerReader(const QByteArray& data, qsizetype from)
        : m_bytes(reinterpret_cast<const unsigned char*>(data.constData()))
        , m_size(data.size())
        , m_at(from)
    {
    }

    std::optional<Marker> next()
    {
        while (m_at < m_size) {
            const auto* found
                = static_cast<const unsigned char*>(std::memchr(m_bytes + m_at, 0xFF, size_t(m_size - m_at)));
            if (!found)
                break;
            const qsizetype start = found - m_bytes;
            qsizetype code = start + 1;
            while (code < m_size && m_bytes[code] == 0xFF)
                ++code;
            if (code >= m_size)
                break;
            m_at = code + 1;
            if (m_bytes[code] != 0x00)
                return Marker{start, m_at, m_bytes[code]};
        }
        m_at = m_size;
        return std::nullopt;
    }

private:
    const unsigned char* m_bytes;
    qsizetype m_size;
    qsizetype m_at;
};

// A restart interval as the decoder reads it: the data it takes for it, when it starts after the
// marker the coder wrote before it; otherwise it is out of step and shows something else.
struct Interval
{
    bool inStep = false;
    qsizetype marker = -1; // where the marker before it begins (the first interval has none)
    qsizetype from = 0; // its data, up to the next marker
    qsizetype to = 0;
    int nextCode = 0; // the code of that next marker
};

// The restart intervals of the first scan, read as libjpeg reads them, in one pass over the bytes.
//
// At each restart the decoder takes the next marker in the data and, expecting restart n: skips a
// code that names no marker (0x01 to 0xBF, bytes of damage) or a restart one or two before n, and
// looks at the next; keeps restart n + 1 or n + 2 for later and leaves this interval empty; and
// otherwise starts the interval after the marker. Any other marker ends the scan for it: every
// interval after it is left empty. An interval is in step when the marker it starts after is n
// itself: then its data is the interval the coder wrote there.
std::vector<Interval> readIntervals(const QByteArray& data, const Scan& scan)
{
    const quint64 mcus = quint64(scan.rowMcus) * scan.rows;
    const quint64 declared = (mcus + scan.restartInterval - 1) / scan.restartInterval;
    // Every interval after the first starts after a marker of two bytes: a few bytes can declare
    // millions of intervals that the data cannot reach. One more than it can is kept, never met,
    // so the last that can be met is not taken for the scan's end.
    const quint64 reachable = quint64(data.size() - scan.dataStart) / 2 + 1;
    std::vector<Interval> intervals(size_t(std::min(declared, reachable + 1)));
    if (intervals.empty())
        return intervals;
    MarkerReader reader(data, scan.dataStart);
    std::optional<Marker> met = reader.next();
    auto dataUpTo = [&](Interval& interval, qsizetype from) {
        interval.from = from;
        interval.to = met ? met->start : data.size();
        interval.nextCode = met ? met->code : 0;
    };
    intervals[0].inStep = true;
    dataUpTo(intervals[0], scan.dataStart);
    for (size_t k = 1; k < intervals.size(); ++k) {
        const int expected = int((k - 1) & 7);
        for (;;) {
            if (!met || endsTheScan(met->code))
                return intervals;
            if (met->code < firstFrameCode) {
                met = reader.next();
                continue;
            }
            const int n = met->code - JPEG_RST0;
            if (n == ((expected + 1) & 7) || n == ((expected + 2) & 7))
                break;
            if (n == ((expected + 7) & 7) || n == ((expected + 6) & 7)) {
                met = reader.next();
                continue;
            }
            Interval& interval = intervals[k];
            interval.inStep = n == expected;
            interval.marker = met->start;
            const qsizetype from = met->after;
            met = reader.next();
            dataUpTo(interval, from);
            break;
        }
    }
    return intervals;
}

// Whether the decoder reads interval k as it was coded and it ends where the coder ended it: at
// the marker before the next interval, in step, or at the marker that ends the scan.
bool readAsCoded(const std::vector<Interval>& intervals, size_t k)
{
    const Interval& interval = intervals[k];
    if (!interval.inStep)
        return false;
    if (k + 1 == intervals.size())
        return endsTheScan(interval.nextCode);
    return intervals[k + 1].inStep && intervals[k + 1].marker == interval.to;
}

// Where the height and width of the frame header are, in the header bytes before the coded data.
std::optional<qsizetype> frameSizeAt(const QByteArray& data, qsizetype dataStart)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    qsizetype at = 2;
    while (at + 3 < dataStart) {
        if (bytes[at] != 0xFF)
            return std::nullopt;
        const int code = bytes[at + 1];
        if (code == 0xFF) {
            ++at;
            continue;
        }
        const bool frame = code >= firstFrameCode && code <= lastFrameCode && code != tablesCode
            && code != extensionCode && code != arithmeticCode;
        if (frame)
            return at + 5;
        if (code == scanCode)
            return std::nullopt;
        at += 2 + ((bytes[at + 2] << 8) | bytes[at + 3]);
    }
    return std::nullopt;
}

// The rows of MCUs from `first` to `last` read as a picture of their own: the header with a
// frame of just their MCUs, then the data of the intervals that hold them, their markers counted
// from 0 as a coder would, then the end. Their intervals decode the same anywhere, since the
// decoder starts afresh at each marker and every MCU of a scan is laid out alike. The picture is
// read whole, so every interval in it must end where the next marker stands, and every block must
// be one a picture could have.
bool rowsDecode(const QByteArray& data, const Scan& scan, const std::vector<Interval>& intervals,
    qsizetype frameSize, size_t first, size_t last)
{
    const quint64 mcus = quint64(scan.rowMcus) * scan.rows;
    const quint64 spanned
        = std::min(mcus, quint64(last + 1) * scan.restartInterval) - quint64(first) * scan.restartInterval;
    // A frame of at most 65500 pixels a side, as wide as it can be, whose MCUs are those spanned.
    const quint64 widest = quint64(JPEG_MAX_DIMENSION / scan.mcuPixels.width());
    const quint64 highest = quint64(JPEG_MAX_DIMENSION / scan.mcuPixels.height());
    quint64 across = std::min(spanned, widest);
    while (across > 0 && (spanned % across != 0 || spanned / across > highest))
        --across;
    if (across == 0)
        return false;
    const quint64 down = spanned / across;

    const qsizetype from = intervals[first].from;
    QByteArray picture
        = data.left(scan.dataStart) + data.mid(from, intervals[last].to - from) + QByteArray("\xff\xd9", 2);
    const quint16 height = quint16(down * quint64(scan.mcuPixels.height()));
    const quint16 width = quint16(across * quint64(scan.mcuPixels.width()));
    picture[frameSize] = char(height >> 8);
    picture[frameSize + 1] = char(height & 0xFF);
    picture[frameSize + 2] = char(width >> 8);
    picture[frameSize + 3] = char(width & 0xFF);
    for (size_t k = first + 1; k <= last; ++k) {
        const qsizetype code = scan.dataStart + (intervals[k].from - 1 - from);
        picture[code] = char(JPEG_RST0 + int((k - first - 1) & 7));
    }
    return decodes(picture, Extent::whole);
}

// Rows of the first scan after its first, judged as the decoder reads them.
//
// At a restart marker the decoder starts afresh: the running averages of the blocks start again
// from zero and the bits are read from the marker on. Damage before a marker leaves what follows
// it whole, and viewers show it. A pass over the bytes finds the rows whose every interval the
// decoder reads as coded; a few of them, spread over the picture, are decoded, so a damaged
// picture costs a few rows more to judge, never the whole picture. The last such row comes
// first, since damage that spoils the first row mostly lies at the top. Noise holds markers by
// chance, and noise between markers kept in their places leaves every row in step: a row counts
// only when it decodes to blocks a picture could have, every interval of it ending at its marker.
bool aLaterRowDecodes(const QByteArray& data, const Scan& scan)
{
    constexpr size_t triedRows = 6;
    const std::optional<qsizetype> frameSize = frameSizeAt(data, scan.dataStart);
    if (!frameSize)
        return false;
    const std::vector<Interval> intervals = readIntervals(data, scan);
    // The intervals each row spans; the first interval is the first row's, which was judged.
    auto spanOf = [&](unsigned row) {
        const quint64 start = quint64(row) * scan.rowMcus;
        return std::pair{
            size_t(start / scan.restartInterval), size_t((start + scan.rowMcus - 1) / scan.restartInterval)};
    };
    std::vector<size_t> notReadAsCoded(intervals.size() + 1, 0);
    for (size_t k = 0; k < intervals.size(); ++k)
        notReadAsCoded[k + 1] = notReadAsCoded[k] + (readAsCoded(intervals, k) ? 0 : 1);
    std::vector<unsigned> candidates;
    for (unsigned row = 1; row < scan.rows; ++row) {
        const auto [first, last] = spanOf(row);
        // Rows further down lie past what the data can reach.
        if (last >= intervals.size())
            break;
        if (first > 0 && notReadAsCoded[last + 1] == notReadAsCoded[first])
            candidates.push_back(row);
    }
    if (candidates.empty())
        return false;
    const size_t n = candidates.size();
    const std::array<size_t, triedRows> picks{n - 1, n / 2, n * 3 / 4, n / 4, 0, n * 7 / 8};
    std::vector<size_t> tried;
    for (const size_t pick : picks) {
        if (std::find(tried.begin(), tried.end(), pick) != tried.end())
            continue;
        tried.push_back(pick);
        const auto [first, last] = spanOf(candidates[pick]);
        if (rowsDecode(data, scan, intervals, *frameSize, first, last))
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
    if (decodes(data, Extent::firstRow, &scan))
        return true;
    return scan.restartInterval > 0 && scan.rowMcus > 0 && scan.rows > 1 && aLaterRowDecodes(data, scan);
}

} // namespace mosaro::JpegIntegrity
