/*
 * Decodes a WebP into an image of the target size, with libwebp scaling as it goes and writing
 * straight into the QImage's memory.
 */
#include "platform/WebpReduction.h"

#include <QSysInfo>
#include <webp/decode.h>

namespace mosaro::WebpReduction {

std::optional<QImage> read(const QByteArray& data, QSize target)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.constData());
    const size_t size = size_t(data.size());
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        return QImage();
    // Reads the header alone. Failing here means the data is not taken for a WebP, so the answer
    // is nullopt; later failures give a null picture instead.
    if (WebPGetFeatures(bytes, size, &config.input) != VP8_STATUS_OK)
        return std::nullopt;
    if (target.width() < 1 || target.height() < 1)
        return QImage();
    QImage out(target, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return QImage();
    config.options.use_scaling = 1;
    config.options.scaled_width = target.width();
    config.options.scaled_height = target.height();
    // Format_ARGB32_Premultiplied is one 32-bit word per pixel; its byte order follows the machine.
    config.output.colorspace = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? MODE_bgrA : MODE_Argb;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = out.bits();
    config.output.u.RGBA.stride = int(out.bytesPerLine());
    config.output.u.RGBA.size = size_t(out.sizeInBytes());
    const VP8StatusCode status = WebPDecode(bytes, size, &config);
    // With external memory this leaves the pixels to the QImage that owns them. It is called
    // before the status is looked at, so a failed decode passes through it too.
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK)
        return QImage();
    return out;
}

} // namespace mosaro::WebpReduction
