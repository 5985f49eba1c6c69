#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <optional>

namespace mosaro {

// Decodes JPEG pictures through libjpeg, whole or reduced (libjpeg scales by a half, a quarter or
// an eighth while it decodes; the rest of the way is smooth scaling), in the colour space the
// file's ICC profile gives. A damaged picture is drawn as libjpeg reads it: damage in the data
// shows as libjpeg decodes it, and when libjpeg stops with an error partway, the rows it gave
// are kept and the rest is grey. A picture of which libjpeg gives no row at all, as when an
// error in a later scan of a progressive file stops it before any row, or when it would cost more
// memory or work than its bytes pay for (JpegReading), decodes to nothing.
// Stateless; may run on any thread.
namespace JpegReader {

// The pixel size the header declares; nothing when libjpeg cannot read the header.
std::optional<QSize> pixelSize(const QByteArray& data);

// The picture at full size, or reduced to exactly `scaled` when that is valid and smaller;
// turned upright by its Exif orientation tag when asked. A null image when it gives no row, or
// when what libjpeg would allocate for it has more than `maxPixels` pixels.
QImage read(const QByteArray& data, QSize scaled, bool applyOrientation, qint64 maxPixels);

// The grey the rows libjpeg never gave are drawn in.
constexpr QRgb missingRows = 0xFF808080;

} // namespace JpegReader
} // namespace mosaro
