#pragma once

#include <QByteArray>
#include <QImage>

namespace mosaro {

// The orientation tag of a picture's Exif data, which says how the stored pixels are to be
// turned and mirrored to stand upright. Stateless.
namespace ExifOrientation {

// The tag's value, 1 to 8, from the payload of an APP1 segment ("Exif", two zero bytes, then a
// TIFF structure); 1 (as stored) when there is none or it cannot be read.
int read(const QByteArray& app1);

// The pixels turned upright as the tag says.
QImage upright(const QImage& image, int orientation);

} // namespace ExifOrientation
} // namespace mosaro
