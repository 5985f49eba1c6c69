/*
 * Answers lookups between type identifiers, file-name extensions, MIME types and image format
 * names from one fixed table. The lookups scan it from the top and return the first match, or
 * nothing. Text that arrives as an extension, MIME type or format name is lowercased before it is
 * compared, while identifiers must match exactly. Which types count as readable images is worked
 * out once, by asking ImageSource about the formats in the table, and kept for later calls.
 */
#include "platform/TypeIdentifiers.h"

#include "platform/ImageSource.h"

#include <QFileInfo>

namespace mosaro::TypeIdentifiers {

const std::vector<TypeIdentifier>& table()
{
    // Extensions and MIME types must be written in lower case here, since lookups lowercase only
    // their input. An extension listed under two types would resolve to the earlier one. The
    // vector is built on the first call and never changed, so references and pointers into it stay
    // valid.
    static const std::vector<TypeIdentifier> types = {
        {"public.png", "image/png", "png", {"png", "apng"}, "png"},
        {"public.jpeg", "image/jpeg", "jpeg", {"jpeg", "jpg", "jpe", "jfif"}, "jpeg"},
        {"com.compuserve.gif", "image/gif", "gif", {"gif"}, "gif"},
        {"public.tiff", "image/tiff", "tiff", {"tiff", "tif"}, "tiff"},
        {"com.microsoft.bmp", "image/bmp", "bmp", {"bmp", "dib"}, "bmp"},
        {"org.webmproject.webp", "image/webp", "webp", {"webp"}, "webp"},
        {"public.heic", "image/heic", "heic", {"heic"}, "heic"},
        {"public.heif", "image/heif", "heif", {"heif"}, "heif"},
        {"public.avif", "image/avif", "avif", {"avif"}, "avif"},
        {"com.microsoft.ico", "image/vnd.microsoft.icon", "ico", {"ico"}, "ico"},
        {"com.microsoft.cur", "image/x-win-bitmap", "cur", {"cur"}, "cur"},
        {"com.apple.icns", "image/x-icns", "icns", {"icns"}, "icns"},
        {"com.truevision.tga-image", "image/x-tga", "tga", {"tga"}, "tga"},
        {"public.svg-image", "image/svg+xml", "svg", {"svg"}, "svg"},
        {"public.pbm", "image/x-portable-bitmap", "pbm", {"pbm"}, "pbm"},
        {"public.pgm", "image/x-portable-graymap", "pgm", {"pgm"}, "pgm"},
        {"public.ppm", "image/x-portable-pixmap", "ppm", {"ppm"}, "ppm"},
        {"public.xbitmap-image", "image/x-xbitmap", "xbm", {"xbm"}, "xbm"},
        {"public.xpixmap-image", "image/x-xpixmap", "xpm", {"xpm"}, "xpm"},
        // Known so that documents and exports keep these pictures' type, though nothing reads them.
        {"public.jpeg-2000", "image/jp2", "jp2", {"jp2"}, "jp2"},
        {"com.adobe.photoshop-image", "image/vnd.adobe.photoshop", "psd", {"psd"}, "psd"},
        {"com.adobe.pdf", "application/pdf", "pdf", {"pdf"}, {}},
        {"public.json", "application/json", "json", {"json"}, {}},
        {"public.plain-text", "text/plain", "txt", {"txt", "text"}, {}},
    };
    return types;
}

namespace {

const TypeIdentifier* find(QStringView identifier)
{
    for (const TypeIdentifier& t : table())
        if (t.identifier == identifier)
            return &t;
    return nullptr;
}

} // namespace

// An unknown identifier gives false, as does a type with an empty image format, such as
// com.adobe.pdf.
bool isReadableImage(QStringView identifier)
{
    // Which decoders are installed does not change while the program runs.
    static const std::vector<QString> readable = [] {
        std::vector<QString> ids;
        for (const TypeIdentifier& t : table())
            if (!t.imageFormat.isEmpty() && ImageSource::readsFormat(t.imageFormat.toLatin1()))
                ids.push_back(t.identifier);
        return ids;
    }();
    return std::find(readable.begin(), readable.end(), identifier) != readable.end();
}

std::vector<QString> readableImageExtensions()
{
    std::vector<QString> extensions;
    for (const TypeIdentifier& t : table())
        if (isReadableImage(t.identifier))
            extensions.insert(extensions.end(), t.extensions.begin(), t.extensions.end());
    return extensions;
}

std::optional<QString> forExtension(QStringView extension)
{
    const QString lower = extension.toString().toLower();
    if (lower.isEmpty())
        return std::nullopt;
    for (const TypeIdentifier& t : table())
        for (const QString& e : t.extensions)
            if (e == lower)
                return t.identifier;
    return std::nullopt;
}

// Only the text after the last dot counts, and the file need not exist: "a.tar.PNG" gives "PNG"
// and so public.png, while a name without a dot gives an empty suffix and nothing.
std::optional<QString> forPath(const QString& path)
{
    return forExtension(QFileInfo(path).suffix());
}

// The whole string is compared, so a type followed by parameters, such as "image/png; q=1",
// matches nothing.
std::optional<QString> forMimeType(QStringView mimeType)
{
    const QString lower = mimeType.toString().toLower();
    for (const TypeIdentifier& t : table())
        if (t.mimeType == lower)
            return t.identifier;
    // These two spellings have no row of their own, as a row holds a single MIME type; they are
    // tried after the table.
    if (lower == "image/apng")
        return QString("public.png");
    if (lower == "image/jpg")
        return QString("public.jpeg");
    return std::nullopt;
}

std::optional<QString> mimeType(QStringView identifier)
{
    if (const TypeIdentifier* t = find(identifier))
        return t->mimeType;
    return std::nullopt;
}

std::optional<QString> preferredExtension(QStringView identifier)
{
    if (const TypeIdentifier* t = find(identifier))
        return t->preferredExtension;
    return std::nullopt;
}

std::optional<QString> forImageFormat(QStringView format)
{
    const QString lower = format.toString().toLower();
    if (lower == "jpg")
        return QString("public.jpeg");
    // Searching by extension works because each image format name in the table is also among its
    // own row's extensions; a new row must keep that. Names of other files resolve too: "pdf"
    // gives com.adobe.pdf.
    return forExtension(lower);
}

} // namespace mosaro::TypeIdentifiers
