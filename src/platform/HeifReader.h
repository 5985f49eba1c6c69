#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <optional>

namespace mosaro {

// Reads HEIF still images (HEIC, AVIF and the other HEIF brands) through libheif: the primary
// image, turned, mirrored and cropped as the file asks, with its alpha. libheif cannot decode to
// a reduced size, so a picture is always decoded whole. Stateless; may run on any thread.
namespace HeifReader {

enum class Codec { hevc, av1 };

// Whether the installed libheif decodes pictures coded this way.
bool decodes(Codec codec);

// True when the bytes begin as a HEIF file: an ISO base media "ftyp" box naming a HEIF image
// or image-sequence brand. Such bytes are this reader's to read or refuse; no other reader tries.
bool claims(const QByteArray& data);

// "avif" when the file names the AV1 image brand, "heic" for the HEVC brands, else "heif";
// empty when the bytes are not claimed.
QByteArray formatName(const QByteArray& data);

struct Header
{
    QSize size; // of the decoded picture: after the file's rotation and crop
    QSize codedSize; // what the decoder allocates at most: before the crop, as the streams say
    QByteArray format; // as formatName
};

// The primary image's header. Nothing when the bytes are not a HEIF still we read: a sequence, a
// brand or codec not decoded here, a damaged header or a file cut short.
std::optional<Header> readHeader(const QByteArray& data);

// The primary image decoded whole, in its own colour space where the file gives one Qt knows;
// a null picture when it does not decode or either size of its header is over the pixel cap.
QImage decode(const QByteArray& data);

} // namespace HeifReader
} // namespace mosaro
