#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>

#include "../tests/support/JpegWithRestarts.h"

namespace mosaro::bench {

// A photograph-like JPEG (6000 x 4000 unless asked otherwise): smooth gradients with noise, so
// the encoder cannot cheat.
inline QByteArray syntheticPhotoJpeg(quint32 seed, QSize size = QSize(6000, 4000), int quality = 85)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = int(random.bounded(24));
            row[x] = qRgb((x / 24 + n) & 255, (y / 16 + n) & 255, ((x + y) / 40) & 255);
        }
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.write(image);
    return out;
}

// The same photograph coded by libjpeg with a restart marker after every row of blocks, as cameras
// write them (Qt's writer puts none in).
inline QByteArray syntheticPhotoJpegWithRestarts(quint32 seed, QSize size, int quality = 85)
{
    return fixtures::jpegWithRestarts(
        QImage::fromData(syntheticPhotoJpeg(seed, size, quality)), fixtures::RestartEvery::row, quality);
}

} // namespace mosaro::bench
