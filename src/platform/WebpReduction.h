#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <optional>

namespace mosaro {

// Decodes a still WebP straight to a reduced size: libwebp scales while it decodes, so only the
// reduced picture is ever allocated.
namespace WebpReduction {

// The picture at exactly `target`, premultiplied; nothing when the bytes are not a WebP, a null
// picture when they are one that does not decode.
std::optional<QImage> read(const QByteArray& data, QSize target);

} // namespace WebpReduction
} // namespace mosaro
