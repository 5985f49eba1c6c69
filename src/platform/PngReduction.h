#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <optional>

namespace mosaro {

// Decodes a PNG straight to a reduced size, one row at a time: each row is box-filtered into the
// smaller picture as it arrives, so memory stays at a few rows whatever the file declares (a
// 1 MB file of 11500 x 11500 16-bit pixels would otherwise take a gigabyte). An interlaced file
// is reduced from its last pass, which holds every other row at full width.
namespace PngReduction {

// The picture reduced to at most `target` (never enlarged), 8 bits per channel, premultiplied,
// tagged with the file's embedded colour profile. Nothing when the bytes are not a PNG; a null
// picture when they are one that does not decode.
std::optional<QImage> read(const QByteArray& data, QSize target);

} // namespace PngReduction
} // namespace mosaro
