/*
 * Reads animated WebP data in two stages. make() walks the container once and records each frame's
 * place, timing and byte range; decodeFrame() later decodes one range on request. The frame list
 * and m_fragments are filled in step, so one index serves both.
 */
#include "platform/WebpReader.h"

#include <webp/decode.h>
#include <webp/demux.h>

namespace mosaro {

std::unique_ptr<WebpReader> WebpReader::make(const QByteArray& data, bool* canvasRefused)
{
    std::unique_ptr<WebpReader> reader(new WebpReader);
    // The demuxer reads these bytes in place, and the fragment offsets are counted from their
    // start, so m_data has to keep the same content for the reader's life.
    reader->m_data = data;
    WebPData input{
        reinterpret_cast<const uint8_t*>(reader->m_data.constData()), size_t(reader->m_data.size())};
    WebPDemuxer* demux = WebPDemux(&input);
    if (!demux)
        return nullptr;
    const QSize canvas(
        int(WebPDemuxGetI(demux, WEBP_FF_CANVAS_WIDTH)), int(WebPDemuxGetI(demux, WEBP_FF_CANVAS_HEIGHT)));
    const uint32_t flags = WebPDemuxGetI(demux, WEBP_FF_FORMAT_FLAGS);
    std::vector<FrameInfo> frames;
    if ((flags & ANIMATION_FLAG) && !canvas.isEmpty()) {
        WebPIterator it;
        // Frames are numbered from 1 here; 0 would ask for the last one.
        if (WebPDemuxGetFrame(demux, 1, &it)) {
            do {
                FrameInfo info;
                info.rect = QRect(it.x_offset, it.y_offset, it.width, it.height);
                info.delay = it.duration / 1000.0;
                info.disposal = it.dispose_method == WEBP_MUX_DISPOSE_BACKGROUND ? Disposal::background
                                                                                 : Disposal::none;
                info.blend = it.blend_method == WEBP_MUX_BLEND ? Blend::over : Blend::source;
                frames.push_back(info);
                reader->m_fragments.push_back(
                    {qint64(it.fragment.bytes - input.bytes), qint64(it.fragment.size)});
            } while (WebPDemuxNextFrame(&it));
            WebPDemuxReleaseIterator(&it);
        }
    }
    WebPDemuxDelete(demux);
    // Stills and empty canvases end here as well, since no frame was collected for them.
    if (frames.empty())
        return nullptr;
    if (!reader->setUp(canvas, std::move(frames), canvasRefused))
        return nullptr;
    return reader;
}

QImage WebpReader::decodeFrame(int index) const
{
    const Fragment& f = m_fragments[size_t(index)];
    const auto* bytes = reinterpret_cast<const uint8_t*>(m_data.constData() + f.offset);
    int width = 0;
    int height = 0;
    if (!WebPGetInfo(bytes, size_t(f.length), &width, &height))
        return {};
    // The bitstream states its own size; one that disagrees with the container's rectangle gives a
    // null image.
    if (QSize(width, height) != frameInfo(index).rect.size())
        return {};
    QImage image(width, height, QImage::Format_RGBA8888);
    if (image.isNull())
        return {};
    // The decoder writes bytes in the order R, G, B, A, which is the layout of Format_RGBA8888 on
    // every machine, so it can fill the image directly.
    if (!WebPDecodeRGBAInto(
            bytes, size_t(f.length), image.bits(), size_t(image.sizeInBytes()), image.bytesPerLine()))
        return {};
    return image;
}

} // namespace mosaro
