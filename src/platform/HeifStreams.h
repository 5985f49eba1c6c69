#pragma once

#include <QByteArray>
#include <QSize>
#include <optional>

namespace mosaro {

// What the pictures inside a HEIF file will take to decode, read from the file's own boxes. A
// decoder allocates what its stream's parameters give (an HEVC sequence parameter set, an AV1
// sequence header), and libheif a grid's or an overlay's canvas at the size its description
// gives, whatever the file's "ispe" boxes say: a few hundred bytes can make a 16384 x 12288
// picture of a 64 x 48 image. Stateless; may run on any thread.
namespace HeifStreams {

struct Sizes
{
    QSize largestImage; // the largest width and height of the "ispe" boxes
    // The largest width and height a decode allocates: of any stream's parameters (in the items
    // or their configuration) and of any grid's or overlay's canvas.
    QSize largestDecoded;
};

// Nothing when the boxes, the item locations or a stream's parameters cannot be read, or when the
// items' data adds up to far more than the file holds (data counted over and over).
std::optional<Sizes> read(const QByteArray& data);

// Whether every decode fits the images: no wider or taller than the largest image by more than
// a coding block, the padding encoders add.
bool streamsFitImages(const Sizes& sizes);

// How far a decode may exceed its image along an axis (an HEVC coding tree block at its largest).
inline constexpr int codingPadding = 64;

} // namespace HeifStreams
} // namespace mosaro
