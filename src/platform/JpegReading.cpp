#include "platform/JpegReading.h"

#include <jerror.h>

#include <algorithm>

namespace mosaro {

namespace {

// What libjpeg reads past the end of its bytes: an end of image, as its own memory source gives.
const JOCTET endOfImage[2] = {0xFF, JPEG_EOI};

} // namespace

JpegReading::JpegReading(const QByteArray& data)
{
    create();
    // libjpeg refuses bytes that are not there with an error.
    run([&](jpeg_decompress_struct& info) {
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()),
            static_cast<unsigned long>(data.size()));
        // Over this libjpeg would need a file to hold what memory does not, and it has none: it
        // stops with an error where it would allocate.
        info.mem->max_memory_to_use = long(std::min<quint64>(memoryBudget(data.size()), quint64(LONG_MAX)));
    });
    m_progress.manager.progress_monitor = onProgress;
    m_progress.budget = workBudget(data.size());
    m_info.progress = &m_progress.manager;
}

quint64 JpegReading::memoryBudget(qsizetype bytes)
{
    return std::max<quint64>(quint64(128) << 20, quint64(std::max<qsizetype>(bytes, 0)) * 128);
}

quint64 JpegReading::workBudget(qsizetype bytes)
{
    return std::max<quint64>(quint64(1) << 24, quint64(std::max<qsizetype>(bytes, 0)) * 8);
}

quint64 JpegReading::componentBlocks(const jpeg_decompress_struct& info, QSize frame, int h, int v)
{
    auto blocks = [](qint64 samples, int factor, int maxFactor) {
        return quint64((samples * factor + qint64(maxFactor) * DCTSIZE - 1) / (qint64(maxFactor) * DCTSIZE));
    };
    if (info.max_h_samp_factor <= 0 || info.max_v_samp_factor <= 0)
        return 0;
    return blocks(frame.width(), h, info.max_h_samp_factor)
        * blocks(frame.height(), v, info.max_v_samp_factor);
}

quint64 JpegReading::scanBlocks(const jpeg_decompress_struct& info, QSize frame)
{
    quint64 total = 0;
    for (int c = 0; c < info.comps_in_scan && c < MAX_COMPS_IN_SCAN; ++c)
        if (const jpeg_component_info* component = info.cur_comp_info[c])
            total += componentBlocks(info, frame, component->h_samp_factor, component->v_samp_factor);
    return total;
}

// libjpeg calls this as it reads and decodes, the first time in each scan once the scan's header
// is read, before any of its blocks.
void JpegReading::onProgress(j_common_ptr common)
{
    auto* progress = reinterpret_cast<Progress*>(common->progress);
    const auto* info = reinterpret_cast<j_decompress_ptr>(common);
    if (info->input_scan_number == progress->scan)
        return;
    progress->scan = info->input_scan_number;
    progress->spent += scanBlocks(*info, QSize(int(info->image_width), int(info->image_height)));
    if (progress->spent > progress->budget)
        ERREXIT(common, JERR_NOTIMPL);
}

JpegReading::JpegReading()
{
    create();
    m_source.init_source = initSource;
    m_source.fill_input_buffer = fillInput;
    m_source.skip_input_data = skipInput;
    m_source.resync_to_restart = jpeg_resync_to_restart;
    m_source.term_source = termSource;
    m_info.src = &m_source;
}

void JpegReading::create()
{
    m_info.err = jpeg_std_error(&m_listener.manager);
    m_listener.manager.error_exit = onError;
    m_listener.manager.emit_message = onMessage;
    // Creating allocates its first pool, which can fail: the reading has then failed.
    run([](jpeg_decompress_struct& info) { jpeg_create_decompress(&info); });
}

JpegReading::~JpegReading()
{
    jpeg_destroy_decompress(&m_info);
}

void JpegReading::onError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<Listener*>(info->err)->jump, 1);
}

// Warnings come with a negative level; trace messages are ignored.
void JpegReading::onMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return;
    auto* listener = reinterpret_cast<Listener*>(info->err);
    switch (listener->manager.msg_code) {
    case JWRN_JPEG_EOF: // the bytes end
    case JWRN_HIT_MARKER: // a marker where coded data should be
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_BOGUS_PROGRESSION:
        listener->damaged = true;
        break;
    case JWRN_EXTRANEOUS_DATA:
        if (listener->leftoversDamage)
            listener->damaged = true;
        break;
    default:
        // Unknown JFIF revisions, colour transforms and the like say nothing about the pixels.
        break;
    }
}

void JpegReading::append(const char* bytes, qsizetype size)
{
    jpeg_source_mgr& source = m_source;
    const auto* base = reinterpret_cast<const JOCTET*>(m_appended.constData());
    const qsizetype consumed
        = source.next_input_byte && source.next_input_byte != endOfImage ? source.next_input_byte - base : 0;
    m_appended.append(bytes, size);
    // A reading of bytes in memory has its own source; one past its end reads no more.
    if (m_info.src != &m_source || source.next_input_byte == endOfImage)
        return;
    source.next_input_byte = reinterpret_cast<const JOCTET*>(m_appended.constData()) + consumed;
    source.bytes_in_buffer = size_t(m_appended.size() - consumed);
}

void JpegReading::initSource(j_decompress_ptr)
{
}

boolean JpegReading::fillInput(j_decompress_ptr info)
{
    WARNMS(info, JWRN_JPEG_EOF);
    info->src->next_input_byte = endOfImage;
    info->src->bytes_in_buffer = 2;
    return TRUE;
}

void JpegReading::skipInput(j_decompress_ptr info, long count)
{
    jpeg_source_mgr* source = info->src;
    if (count <= 0)
        return;
    while (count > long(source->bytes_in_buffer)) {
        count -= long(source->bytes_in_buffer);
        fillInput(info);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= size_t(count);
}

void JpegReading::termSource(j_decompress_ptr)
{
}

} // namespace mosaro
