#pragma once

#include "board/BoardExportOptions.h"
#include "board/BoardItem.h"
#include "board/Error.h"
#include "board/RGBA.h"

#include <QByteArray>
#include <QRectF>
#include <QSet>
#include <QSize>
#include <QString>
#include <optional>
#include <vector>

namespace mosaro {

// Turns board items into pictures and files: renders items into one bitmap at a scale over an
// optional fill, mirrors and encodes bitmaps and writes them, and gives each image item's file
// bytes with an extension and a safe, unique file name. Main thread only.
namespace BoardExport {

// The pixel budget, enforced before any bitmap is made.
inline constexpr int maxSide = 20000;
inline constexpr qint64 maxPixels = 100'000'000;
// The longest stem kept from an item's name, in characters.
inline constexpr int maxStemLength = 120;
// The file-name limit of the file systems we write to, in bytes of UTF-8.
inline constexpr int maxFileNameBytes = 255;
inline constexpr double jpegQuality = 0.9;

// Error codes of the domain "Mosaro".
enum ErrorCode {
    tooLarge = 3,
    noBitmap = 4,
    noRenderedImage = 5,
    noMirrorContext = 6,
    noMirroredImage = 7,
    notEncoded = 8,
};

// The bitmap size of an export of `bounds` board points at `scale` (raised to 0.01), each side
// at least 1 pixel; the error (code 3) when it is over the budget or not finite.
Result<QSize> pixelSize(const QRectF& bounds, double scale);

// Draws the items in stacking order into a new bitmap covering `bounds` at `scale`, over the
// fill colour when there is one (transparent otherwise). Pictures are drawn at full resolution,
// decoded for the export alone, one at a time; an SVG is decoded on another thread while this one
// goes on handling events other than input. Codes 3, 4 and 5.
Result<ImageRef> render(const std::vector<BoardItemPtr>& items, const QRectF& bounds,
    const std::optional<RGBA>& background, double scale = 1);
// The bitmap's left-right mirror image. Codes 6 and 7.
Result<ImageRef> mirroredHorizontally(const ImageRef& image);
// PNG bytes, or JPEG bytes at quality 0.9 over no alpha; nothing when encoding fails.
std::optional<QByteArray> encodedData(const ImageRef& image, ExportImageFormat format);
// Encodes and writes the file atomically: all of it or, with the file system's error, nothing.
// Code 8, or the file system's error.
std::optional<Error> write(const ImageRef& image, const QString& path, ExportImageFormat format);

// An item's picture as a file: its bytes and the extension they go with.
struct ItemFile
{
    QByteArray data;
    QString fileExtension;
};
// The imported file's bytes, or a PNG of the picture shown; nothing without either.
std::optional<ItemFile> originalData(const BoardItem& item);
// The lower-case extension for file bytes: the type sniffed from the bytes, else that of the
// type identifier, else a plain extension of the source path, else "png". A type's extension is
// the source path's own when that names the same type, else the type's preferred one.
QString preferredExtension(
    const QByteArray& bytes, const std::optional<QString>& uti, const std::optional<QString>& sourcePath);
// A file-name stem safe for the file system, from an item's name.
QString sanitizedStem(const QString& name);
// The first free name stem.ext, "stem (2).ext", ... that is neither in `used` (ignoring case)
// nor a file in the folder, shortened to fit the file-name limit; it is added to `used`.
QString uniqueFileName(
    const QString& stem, const QString& extension, const QString& folder, QSet<QString>& used);

} // namespace BoardExport
} // namespace mosaro
