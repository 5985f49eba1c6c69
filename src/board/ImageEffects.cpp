#include "board/ImageEffects.h"

namespace mosaro {
namespace ImageEffects {

ImageRef grayscale(const ImageRef& image)
{
    if (!image)
        return nullptr;
    QImage pixels = image->pixels();
    if (pixels.isNull())
        return nullptr;
    if (pixels.format() != QImage::Format_ARGB32_Premultiplied)
        pixels = pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Premultiplied components are weighted as they are: the luma of a premultiplied colour is
    // the premultiplied luma, so it never exceeds the alpha.
    constexpr quint32 wr = 13933; // 0.2126 × 65536
    constexpr quint32 wg = 46871; // 0.7152 × 65536
    constexpr quint32 wb = 4732; // 0.0722 × 65536
    const int width = pixels.width();
    for (int y = 0; y < pixels.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(pixels.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb c = row[x];
            const quint32 l = (wr * qRed(c) + wg * qGreen(c) + wb * qBlue(c) + 32768) >> 16;
            row[x] = qRgba(int(l), int(l), int(l), qAlpha(c));
        }
    }
    return Image::fromPixels(pixels);
}

} // namespace ImageEffects
} // namespace mosaro
