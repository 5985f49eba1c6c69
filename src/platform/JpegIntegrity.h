#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace mosaro {

// Tells whether the coded picture data of a JPEG is sound. libjpeg makes up pixels for data it
// cannot make sense of and only warns (Qt's reader then shows a mosaic of noise as the picture),
// so a decode that succeeds proves nothing about a JPEG; this decodes every coded block at an
// eighth of the picture's size, the least work that reads all of them, and listens to libjpeg.
namespace JpegIntegrity {

enum class Verdict {
    // Every block decoded as coded.
    whole,
    // The file ends part way through the picture data, after at least one row of blocks: what
    // it holds decodes, and decoders show the missing part grey.
    cutShort,
    // Not a picture: the data is corrupt (codes outside the file's tables, a marker where data
    // should be, the data running out inside a whole file, many bytes it does not account for),
    // the file ends before any picture data, or libjpeg refuses it outright.
    damaged,
};

// More bytes than this left over between the last decoded block of a scan and the next marker
// mean the data does not belong to the picture; writers pad with a few at most.
inline constexpr int strayByteLimit = 256;

// True when the bytes begin as a JPEG does.
bool claims(const QByteArray& data);

Verdict check(const QByteArray& data);

// The same check made while decoding the picture reduced to `size` (at the largest eighth that
// is at least that large, then smoothly scaled), so that a view's first reduced decode of a
// JPEG costs one decode, not two. The picture, tagged with the file's colour profile, is left in
// `picture` unless the data is damaged or is not in a colour model decoded here (CMYK: the
// caller decodes it another way).
Verdict check(const QByteArray& data, QSize size, QImage* picture);

} // namespace JpegIntegrity
} // namespace mosaro
