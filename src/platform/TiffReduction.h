#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <optional>

namespace mosaro {

// Decodes the first picture of a TIFF straight to a reduced size, a band of rows at a time: each
// band (one strip or one row of tiles) is box-filtered into the smaller picture as it arrives,
// so memory stays at a band whatever the file declares (a 24-megapixel TIFF would otherwise take
// a quarter of a gigabyte on the way to its preview).
namespace TiffReduction {

// A band of rows larger than this is not read this way: a file stored as one huge strip leaves
// nothing to save, and its picture is decoded whole like before.
inline constexpr qint64 maxBandBytes = qint64(64) << 20;

// The picture reduced to at most `target` (never enlarged), 8 bits per channel, premultiplied,
// tagged with the file's embedded colour profile. Nothing when the bytes are not a TIFF or are one
// this path does not reduce; a null picture when they are one that does not decode.
std::optional<QImage> read(const QByteArray& data, QSize target);

} // namespace TiffReduction
} // namespace mosaro
