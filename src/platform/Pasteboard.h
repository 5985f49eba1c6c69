#pragma once

#include "platform/Image.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QMimeData;

namespace mosaro {

// Typed data handed between windows and applications: the clipboard, a drag's data, or a named
// board kept in memory. A type is a MIME type ("image/png", "text/uri-list") or one of the
// program's private type names, which keep their own spelling. Reading never fails: missing or
// undecodable data reads as nothing. Main thread only.
class Pasteboard
{
public:
    static constexpr const char* pngType = "image/png";
    static constexpr const char* tiffType = "image/tiff";
    static constexpr const char* urlListType = "text/uri-list";
    static constexpr const char* plainTextType = "text/plain";
    // What GTK file managers put on the clipboard for copied files: "copy" or "cut", then one
    // URL a line. Some offer no "text/uri-list" beside it.
    static constexpr const char* copiedFilesType = "x-special/gnome-copied-files";

    using Representation = std::pair<QString, QByteArray>;

    virtual ~Pasteboard() = default;

    // The system clipboard; in the check modes a named board in memory, so that checks never
    // touch what the user copied.
    static std::shared_ptr<Pasteboard> general();
    // The board in memory of this name, made on first use and shared by every caller.
    static std::shared_ptr<Pasteboard> named(const QString& name);
    // A board in memory of its own, holding these representations.
    static std::shared_ptr<Pasteboard> withContents(std::vector<Representation> representations);
    // A read view of a drag's data (which stays owned by the drag); writing to it changes
    // nothing the drag's source sees.
    static std::shared_ptr<Pasteboard> forMimeData(const QMimeData* data);

    virtual QStringList types() const = 0;
    virtual std::optional<QByteArray> data(const QString& type) const = 0;
    // Replaces everything on the board with these representations at once.
    virtual void setContents(const std::vector<Representation>& representations) = 0;

    bool hasType(const QString& type) const { return types().contains(type); }

    // The URLs of "text/uri-list" (else of a file manager's copied files), in order; comment
    // lines and entries that are not valid URLs are left out.
    QList<QUrl> urls() const;
    // The pictures the board holds: the first of its image representations that decodes, in the
    // order of imageTypesByPreference. At most one, since the representations are one object in
    // several forms.
    virtual std::vector<ImageRef> images() const;
    // That first picture of the encoded image representations alone; nothing when none decodes.
    ImageRef encodedImage() const;
    // The "image/..." types among those offered, in the order pictures are taken from them: PNG,
    // then the other compressed formats, then uncompressed ones, TIFF last; offered order within
    // each.
    static QStringList imageTypesByPreference(const QStringList& offered);

    // The picture of encoded image bytes, or nothing when they are not an image we read (or
    // declare a size over the decoding cap). A still is a handle on the bytes, decoded when drawn
    // and reduced to the size drawn, so a pasted picture is never decoded whole on the way in;
    // the first frame of an animation is decoded now.
    static ImageRef imageOfBytes(const QByteArray& bytes);
    // The picture of encoded image bytes with its pixels decoded now, or nothing.
    static ImageRef decodeImage(const QByteArray& bytes);
    // The "text/uri-list" bytes of URLs.
    static QByteArray uriList(const QList<QUrl>& urls);

    // Whether a drag holds a type the board and Focus views take (URLs, text, a picture); such a
    // drag is answered as a copy, and the drop decides what it takes.
    static bool acceptsDragTypes(const QMimeData* data);
};

} // namespace mosaro
