#include "platform/JpegIntegrity.h"

#include "platform/JpegOutput.h"
#include "platform/JpegReading.h"
#include "platform/JpegStream.h"

#include <QSize>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <optional>
#include <vector>

// jpegint.h gives the coefficient buffer of a decode that reads its input without making output,
// so the blocks read can be looked at.
#include <jpegint.h>

namespace mosaro::JpegIntegrity {

namespace {

// Whether every block read holds coefficients a picture could have. Samples of `precision` bits
// give coefficients of at most 2^(precision + 2) either way (the average of a block, and each
// frequency); quantising moves them by at most half a step. Noise taken for coded data soon leaves
// that range: each block's average is a running sum of random differences.
int plausibleLimit(const jpeg_decompress_struct& picture)
{
    return 1 << (picture.data_precision + 2);
}

bool blockIsPlausible(const JCOEF* block, const JQUANT_TBL& table, int limit)
{
    for (int k = 0; k < DCTSIZE2; ++k) {
        const int step = table.quantval[k];
        if (std::abs(int(block[k])) * step > limit + step)
            return false;
    }
    return true;
}

// The first scan's layout and the frame, as libjpeg read them.
struct Scan
{
    qsizetype dataStart = 0; // where its coded data begins, after the scan header
    unsigned restartInterval = 0; // MCUs from one restart marker to the next; 0 without markers
    unsigned rowMcus = 0; // MCUs in a row of them; 0 when its rows cannot be read on their own
    unsigned rows = 0; // rows of MCUs
    unsigned blocksPerMcu = 1;
    QSize mcuPixels; // the pixels an MCU covers
    QSize size; // the frame's
    bool multiScan = false; // libjpeg reads every scan before it gives a row
    bool arithmetic = false;

    quint64 mcus() const { return quint64(rowMcus) * rows; }
    // Without restart markers the scan is one interval.
    quint64 mcusPerInterval() const
    {
        return restartInterval ? restartInterval : std::max<quint64>(1, mcus());
    }
    quint64 intervals() const { return (mcus() + mcusPerInterval() - 1) / mcusPerInterval(); }
    quint64 mcusIn(quint64 interval) const
    {
        return std::min(mcusPerInterval(), mcus() - std::min(mcus(), interval * mcusPerInterval()));
    }
};

Scan describe(const jpeg_decompress_struct& picture, qsizetype dataStart)
{
    // A scan of one component of several covers that component's blocks alone, in an order of
    // its own; only scans of every component, or of a grey picture's one, are read apart by row.
    const bool apart = picture.comps_in_scan > 1 || picture.num_components == 1;
    const int h = picture.comps_in_scan > 1 ? picture.max_h_samp_factor : 1;
    const int v = picture.comps_in_scan > 1 ? picture.max_v_samp_factor : 1;
    Scan scan;
    scan.dataStart = dataStart;
    scan.restartInterval = picture.restart_interval;
    scan.rowMcus = apart ? unsigned(picture.MCUs_per_row) : 0u;
    scan.rows = unsigned(picture.MCU_rows_in_scan);
    scan.blocksPerMcu = unsigned(std::max(1, picture.blocks_in_MCU));
    scan.mcuPixels = QSize(h * DCTSIZE, v * DCTSIZE);
    scan.size = QSize(int(picture.image_width), int(picture.image_height));
    scan.multiScan = picture.inputctl && picture.inputctl->has_multiple_scans;
    scan.arithmetic = picture.arith_code;
    return scan;
}

// Reads the first row of the first scan as the picture is drawn, in the colours it is drawn in,
// with the memory drawing takes: true when libjpeg read it without a warning of damage and without
// an error. `scan` gets the layout whenever libjpeg could start on the picture.
bool firstRowReadsSilently(const QByteArray& data, std::optional<Scan>* scan)
{
    JpegReading reading(data);
    bool silent = false;
    reading.run([&](jpeg_decompress_struct& info) {
        if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || reading.damaged())
            return;
        if (JpegOutput::choose(info) == JpegOutput::Rows::none)
            return;
        const qsizetype dataStart = qsizetype(data.size()) - qsizetype(info.src->bytes_in_buffer);
        const bool severalScans = jpeg_has_multiple_scans(&info);
        if (severalScans) {
            // Input without output: the blocks go to the buffer of the whole picture that drawing
            // needs as well, whose memory is only touched row by row as they arrive.
            info.buffered_image = TRUE;
        } else {
            // The least work that decodes the row: pixels an eighth of the size, and no smooth
            // upsampling, which would read the next row ahead.
            info.scale_num = 1;
            info.scale_denom = 8;
            info.do_fancy_upsampling = FALSE;
        }
        if (!jpeg_start_decompress(&info))
            return;
        *scan = describe(info, dataStart);
        reading.countLeftoversAsDamage(true);
        if (severalScans) {
            for (;;) {
                const int read = jpeg_consume_input(&info);
                if (reading.damaged() || read == JPEG_SUSPENDED || read == JPEG_REACHED_EOI)
                    return;
                if (read == JPEG_ROW_COMPLETED || read == JPEG_SCAN_COMPLETED)
                    break;
            }
        } else {
            // A row of blocks gives this many rows of pixels at an eighth of the size.
            const JDIMENSION lines = std::min(info.output_height, JDIMENSION(info.max_v_samp_factor));
            JSAMPARRAY line = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                info.output_width * JDIMENSION(info.output_components), 1);
            while (info.output_scanline < lines)
                if (jpeg_read_scanlines(&info, line, 1) != 1)
                    return;
        }
        silent = !reading.damaged();
    });
    return silent && !reading.failed();
}

// Checks every block of a reading that makes pixels on its way to the inverse DCT, which gets
// the coefficients as read; the reading's client data points at it.
struct PlausibilityCheck
{
    std::array<inverse_DCT_method_ptr, MAX_COMPONENTS> inverse{};
    int limit = 0;
    bool plausible = true;

    static void checkThenInverse(j_decompress_ptr info, jpeg_component_info* component, JCOEFPTR block,
        JSAMPARRAY out, JDIMENSION column)
    {
        auto* check = static_cast<PlausibilityCheck*>(info->client_data);
        if (component->quant_table && !blockIsPlausible(block, *component->quant_table, check->limit))
            check->plausible = false;
        check->inverse[size_t(component->component_index)](info, component, block, out, column);
    }
};

// Whether a picture of the intervals judged reads as coded: libjpeg reads it to its end without
// a warning of damage (every interval ending where the next marker stands, the last where the
// picture ends) and every block is one a picture could have. Read row by row as a view draws it,
// so its memory is a row's, whatever the size of the intervals.
bool decodesWhole(const QByteArray& picture)
{
    JpegReading reading(picture);
    PlausibilityCheck check;
    std::vector<JSAMPLE> line;
    bool read = false;
    reading.run([&](jpeg_decompress_struct& info) {
        if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || reading.damaged())
            return;
        reading.countLeftoversAsDamage(true);
        if (JpegOutput::choose(info) == JpegOutput::Rows::none)
            return;
        info.do_block_smoothing = FALSE;
        if (!jpeg_start_decompress(&info) || reading.damaged())
            return;
        check.limit = plausibleLimit(info);
        info.client_data = &check;
        for (int c = 0; c < info.num_components && c < MAX_COMPONENTS; ++c) {
            check.inverse[size_t(c)] = info.idct->inverse_DCT[c];
            info.idct->inverse_DCT[c] = PlausibilityCheck::checkThenInverse;
        }
        line.resize(size_t(info.output_width) * size_t(info.output_components));
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = line.data();
            if (jpeg_read_scanlines(&info, &row, 1) != 1 || reading.damaged() || !check.plausible)
                return;
        }
        read = jpeg_finish_decompress(&info);
    });
    return read && !reading.failed() && !reading.damaged() && check.plausible;
}

// Whether the walk over the bytes found the frame and the scan libjpeg read.
bool walkAgrees(const JpegStream& stream, const JpegStream::Header& header, const Scan& scan)
{
    const std::optional<int> height = stream.word(header.frame + 3);
    const std::optional<int> width = stream.word(header.frame + 5);
    return header.dataStart == scan.dataStart && height == scan.size.height() && width == scan.size.width();
}

// The restart intervals of the first scan as the decoder reads them, up to where the scan's data
// ends (the intervals after that are empty) or the `most` first. Three a marker at most, however
// many the frame declares.
std::vector<JpegStream::Interval> readIntervals(
    const JpegStream& stream, const Scan& scan, size_t most = std::numeric_limits<size_t>::max())
{
    std::vector<JpegStream::Interval> intervals;
    stream.readScan(scan.dataStart, scan.intervals(), [&](const JpegStream::Interval& interval) {
        intervals.push_back(interval);
        return intervals.size() < most;
    });
    return intervals;
}

// Whether the decoder reads interval k as its coder wrote it, wherever it places it: it starts at
// the scan's data or after a marker the decoder took for a restart, holds data, and ends at a
// marker (a restart one, or for the scan's last interval one that ends the scan; a code that names
// no marker, or a marker that ends the scan early, cut it short). Huffman coding spends a bit a
// block at least, so a Huffman-coded interval of less is what the decoder makes of damage;
// arithmetic coding spends less on a flat picture.
bool readAsCoded(const std::vector<JpegStream::Interval>& intervals, size_t k, const Scan& scan)
{
    const JpegStream::Interval& interval = intervals[k];
    if ((k > 0 && interval.marker < 0) || interval.empty())
        return false;
    const bool last = k + 1 == scan.intervals();
    if (last ? !JpegStream::endsAScan(interval.nextCode) : !JpegStream::isRestart(interval.nextCode))
        return false;
    return scan.arithmetic
        || quint64(interval.to - interval.from) * 8 >= quint64(scan.blocksPerMcu) * scan.mcusIn(k);
}

// The intervals from `first` to `last` read as a picture of their own: the header with a frame
// of just their MCUs, then their data, between markers numbered from 0 as a coder would, then the
// end. They decode the same anywhere, since the decoder starts afresh at each marker and every
// MCU of a scan is laid out alike. The picture is read whole, so every interval in it must end
// where the next marker stands, and every block must be one a picture could have.
bool intervalsDecode(const QByteArray& data, const JpegStream::Header& header, const Scan& scan,
    const std::vector<JpegStream::Interval>& intervals, size_t first, size_t last, quint64* blocks)
{
    quint64 spanned = 0;
    for (size_t k = first; k <= last; ++k)
        spanned += scan.mcusIn(k);
    // A frame of at most 65500 pixels a side, as wide as it can be, whose MCUs are those spanned.
    const quint64 widest = quint64(JPEG_MAX_DIMENSION / scan.mcuPixels.width());
    const quint64 highest = quint64(JPEG_MAX_DIMENSION / scan.mcuPixels.height());
    quint64 across = std::min(spanned, widest);
    while (across > 0 && (spanned % across != 0 || spanned / across > highest))
        --across;
    if (across == 0 || header.frame + 7 > scan.dataStart)
        return false;
    const quint64 down = spanned / across;

    QByteArray picture = data.left(scan.dataStart);
    const quint16 height = quint16(down * quint64(scan.mcuPixels.height()));
    const quint16 width = quint16(across * quint64(scan.mcuPixels.width()));
    char* frame = picture.data() + header.frame;
    frame[3] = char(height >> 8);
    frame[4] = char(height & 0xFF);
    frame[5] = char(width >> 8);
    frame[6] = char(width & 0xFF);
    for (size_t k = first; k <= last; ++k) {
        const JpegStream::Interval& interval = intervals[k];
        if (interval.from < scan.dataStart || interval.to > data.size() || interval.to < interval.from)
            return false;
        if (k > first)
            picture += QByteArray("\xff", 1) + char(JpegStream::firstRestart + int((k - first - 1) & 7));
        picture += QByteArrayView(data).sliced(interval.from, interval.to - interval.from);
    }
    picture += QByteArray("\xff\xd9", 2);
    *blocks += spanned * scan.blocksPerMcu;
    return decodesWhole(picture);
}

// Runs of the first scan, judged as the decoder reads them.
//
// At a restart marker the decoder starts afresh: the running averages of the blocks start again
// from zero and the bits are read from the marker on. Damage before a marker leaves what follows
// it whole, and viewers show it, in its place or moved along by whole blocks when the damage took
// markers away. A pass over the bytes finds the runs of intervals the decoder reads as coded, one
// after the other as the coder wrote them; a few windows of them a row's worth long, spread over
// the picture, are decoded, so a damaged picture costs a few rows more to judge, never the whole
// picture. The last window comes first, since damage that spoils the first row mostly lies at the
// top. Noise holds markers by chance, and noise between markers kept in their places leaves every
// interval in place: a window counts only when it decodes to blocks a picture could have, every
// interval of it ending at its marker. The window at the scan's start is the first row, judged
// apart. Judging costs the decoding of six rows at the most, whatever the bytes hold.
bool aRunDecodes(const QByteArray& data, const JpegStream& stream, const JpegStream::Header& header,
    const Scan& scan, Judgement& judgement)
{
    constexpr size_t triedWindows = 6;
    // A window is as many intervals as a row's worth of MCUs takes.
    const size_t length
        = size_t((quint64(scan.rowMcus) + scan.mcusPerInterval() - 1) / scan.mcusPerInterval());
    const std::vector<JpegStream::Interval> intervals = readIntervals(stream, scan);
    judgement.intervalsRead = intervals.size();
    struct Run
    {
        size_t first;
        size_t windows;
    };
    std::vector<Run> runs;
    size_t windows = 0;
    for (size_t k = 0; k < intervals.size();) {
        if (!readAsCoded(intervals, k, scan)) {
            ++k;
            continue;
        }
        size_t end = k + 1;
        while (end < intervals.size() && intervals[end].marker == intervals[end - 1].to
            && readAsCoded(intervals, end, scan))
            ++end;
        const size_t first = k == 0 ? 1 : k;
        if (end >= first + length) {
            runs.push_back({first, end - length - first + 1});
            windows += runs.back().windows;
        }
        k = end;
    }
    if (windows == 0)
        return false;
    const size_t n = windows;
    const std::array<size_t, triedWindows> picks{n - 1, n / 2, n * 3 / 4, n / 4, 0, n * 7 / 8};
    std::vector<size_t> tried;
    for (const size_t pick : picks) {
        if (std::find(tried.begin(), tried.end(), pick) != tried.end())
            continue;
        tried.push_back(pick);
        size_t index = pick;
        auto run = runs.begin();
        while (index >= run->windows)
            index -= (run++)->windows;
        const size_t first = run->first + index;
        // The last slot of the scan holds fewer MCUs; a window reaching it may hold less than a row.
        quint64 mcus = 0;
        for (size_t k = first; k < first + length; ++k)
            mcus += scan.mcusIn(k);
        if (mcus < std::min<quint64>(scan.rowMcus, scan.mcus()))
            continue;
        if (intervalsDecode(
                data, header, scan, intervals, first, first + length - 1, &judgement.runBlocksDecoded))
            return true;
    }
    return false;
}

// The number of restart intervals of the scan libjpeg has just read the header of, in the frame
// of the given size (the reading's own frame may be another).
quint64 intervalsOfScan(const jpeg_decompress_struct& info, QSize frame)
{
    // An MCU of a scan of one component is one of its blocks; of several, as many pixels as a
    // block of a component sampled 1 x 1 covers.
    const quint64 mcus = info.comps_in_scan == 1 ? JpegReading::scanBlocks(info, frame)
                                                 : JpegReading::componentBlocks(info, frame, 1, 1);
    const quint64 interval = info.restart_interval;
    return interval ? (mcus + interval - 1) / interval : 1;
}

// Hands libjpeg the markers it reads outside coded data from `marker` on, each with its segment,
// up to and with the next scan's header; gives where that scan's coded data starts, or nothing
// when the markers end first (at an end of image, or a code libjpeg stops at).
std::optional<qsizetype> handOverMarkers(
    JpegReading& reading, const QByteArray& data, const JpegStream& stream, JpegStream::Marker marker)
{
    while (marker.start < stream.size()) {
        const int code = marker.code;
        const qsizetype end = JpegStream::hasLength(code) ? stream.afterSegment(marker) : marker.after;
        reading.append(data.constData() + marker.start, end - marker.start);
        if (code == JpegStream::sos)
            return end;
        if (code == JpegStream::eoi || code == JpegStream::soi || JpegStream::isUnknown(code))
            return std::nullopt;
        marker = stream.nextMarker(end);
    }
    return std::nullopt;
}

// Whether libjpeg reads the scans after the first without an error, as it must before it gives a
// row of a picture of several scans: a stray frame, start of image or unknown code between them,
// a table or scan header it cannot take, stops it, and nothing of the picture is drawn. libjpeg
// reads the markers itself, handed over one scan at a time as a walk over the bytes finds them,
// in a picture of one pixel: their data is left out, and with it every cost of the declared size.
// Scans that drawing would stop at, for walking more blocks than the bytes pay for, stop it too.
bool laterScansRead(
    const QByteArray& data, const JpegStream& stream, const JpegStream::Header& header, const Scan& scan)
{
    QByteArray head = data.left(header.dataStart);
    head.replace(header.frame + 3, 4, QByteArray("\x00\x01\x00\x01", 4));
    JpegReading reading;
    reading.append(head.constData(), head.size());
    bool ready = false;
    reading.run([&](jpeg_decompress_struct& info) {
        if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
            return;
        info.buffered_image = TRUE;
        ready = jpeg_start_decompress(&info);
    });
    // Drawing walks every block of every scan, and stops past the budget of the bytes.
    const quint64 budget = JpegReading::workBudget(data.size());
    quint64 spent = ready ? JpegReading::scanBlocks(reading.info(), scan.size) : 0;
    qsizetype dataStart = header.dataStart;
    while (ready && !reading.failed() && spent <= budget) {
        const JpegStream::Marker scanEnd = stream.readScan(
            dataStart, intervalsOfScan(reading.info(), scan.size), [](const auto&) { return true; });
        const std::optional<qsizetype> nextScan = handOverMarkers(reading, data, stream, scanEnd);
        int reached = JPEG_SUSPENDED;
        reading.run([&](jpeg_decompress_struct& info) {
            do
                reached = jpeg_consume_input(&info);
            while (reached == JPEG_ROW_COMPLETED || reached == JPEG_SCAN_COMPLETED);
        });
        if (reading.failed() || reached != JPEG_REACHED_SOS)
            return !reading.failed() && reached == JPEG_REACHED_EOI;
        // libjpeg read a scan header where the walk found none: they disagree, and nothing is sure.
        if (!nextScan)
            return false;
        dataStart = *nextScan;
        spent += JpegReading::scanBlocks(reading.info(), scan.size);
    }
    return false;
}

} // namespace

bool claims(const QByteArray& data)
{
    return data.startsWith("\xff\xd8");
}

Judgement judge(const QByteArray& data)
{
    Judgement judgement;
    if (!claims(data))
        return judgement;
    std::optional<Scan> scan;
    const bool firstRow = firstRowReadsSilently(data, &scan);
    if (!scan)
        return judgement;
    if (firstRow && !scan->multiScan) {
        judgement.showsSomething = true;
        return judgement;
    }
    // Only restart markers let the decoder pick up again below a damaged first row.
    const bool runs = scan->rowMcus > 0 && scan->restartInterval > 0 && scan->rows > 1;
    if (!firstRow && !runs)
        return judgement;
    // Beyond the first row the bytes are walked as libjpeg reads them; where the walk does not
    // find what libjpeg read, nothing more is sure.
    const JpegStream stream(data);
    const std::optional<JpegStream::Header> header = stream.readHeader();
    if (!header || !walkAgrees(stream, *header, *scan))
        return judgement;
    const bool shown = firstRow || aRunDecodes(data, stream, *header, *scan, judgement);
    judgement.showsSomething = shown && (!scan->multiScan || laterScansRead(data, stream, *header, *scan));
    return judgement;
}

bool aRowDecodes(const QByteArray& data)
{
    return judge(data).showsSomething;
}

} // namespace mosaro::JpegIntegrity
