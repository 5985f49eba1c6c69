#pragma once

#include "board/BoardItem.h"
#include "platform/Image.h"
#include "platform/ImageSource.h"
#include "platform/RegularFile.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

namespace mosaro {

// Turns image file bytes into pictures and pictures into PNG bytes. Stateless; every function
// may run on any thread. None applies a file's orientation tag: pixels are used as stored.
namespace ImageCodec {

// The first image of the bytes, or nothing. The picture is a handle on the bytes with the size
// from the header: its pixels are decoded when asked for, so the bytes stay the only copy.
ImageRef decode(const QByteArray& data);
// The same for bytes whose headers have been read already.
ImageRef decode(const ImageSource& source);

struct LoadedImage
{
    ImageRef image;
    QByteArray data;
    AnimationRef animation; // present only for files of two or more images
};

// Why a file gave no picture.
enum class LoadFailure {
    unreadable, // not a regular file, over the size bound, or the system refused to read it
    undecodable, // read, but not a picture in a format read here, or its data does not decode
};

// Reads a whole file, reads its header and checks that its first image decodes (the first frame
// of an animation; ImageSource::decodes), so that a picture whose data is damaged is refused here
// rather than shown as a card that never fills. Nothing, and the reason in `failure` when given,
// when it cannot be read or gives no picture. Only a regular file within
// RegularFile::maxImageFileBytes is read: FIFOs, devices and folders are not. Files read on several
// threads at once check their data only while the decodes' memory stays within
// DecodingQueue::defaultMemoryBudget. `names` says whether the path's names are still to be
// checked (RegularFile::read).
std::optional<LoadedImage> loadAnimated(const QUrl& url, LoadFailure* failure = nullptr);
std::optional<LoadedImage> loadAnimated(const QString& path, LoadFailure* failure = nullptr,
    RegularFile::Names names = RegularFile::Names::toCheck);

// The type identifier of a file's extension ("public.png"), or nothing.
std::optional<QString> uti(const QUrl& url);
std::optional<QString> uti(const QString& path);

// Image `index` of the source reduced so that its longest side is at most maxPixel (a limit
// below 1 counts as 1); nothing when it does not decode.
ImageRef thumbnail(const ImageSource& source, int index, int maxPixel);

// What a decode for a view gave: the picture, or none and whether the data is at fault.
struct DisplayDecode
{
    ImageRef picture;
    // No picture can be had from the bytes at all (damaged, or not a picture read here), as
    // opposed to this one size failing.
    bool undecodable = false;
};

// The display tier `target` of the bytes' first image, whose longest side is `longest`: reduced
// to the target when it is smaller, else the whole picture decoded now. A picture that comes is
// from data that decodes; a tier that fails is followed by a small check of the data, so that
// undecodable tells damaged data from a size that failed. For the decoding queue: it may take
// long.
DisplayDecode displayTier(const QByteArray& data, int target, int longest);

// About how many bytes a decode of these bytes holds at its peak, for the decoding queue's budget,
// with the pictures it embeds (Image::embeddedPixelCount).
size_t decodeMemoryCost(const QByteArray& data, QSizeF pixelSize, qint64 embeddedPixels = 0);
// The same for ImageSource::decodes on the source: nothing for a JPEG, judged already.
size_t checkMemoryCost(const ImageSource& source);

// The picture redrawn (smoothly) so that its longest side equals maxPixel; enlarges when the
// limit is above the longest side. Nothing when the picture has no pixels.
ImageRef downsample(const ImageRef& image, int maxPixel);

// PNG bytes of the picture, or nothing.
std::optional<QByteArray> pngData(const ImageRef& image);

} // namespace ImageCodec
} // namespace mosaro
