#pragma once

#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

namespace mosaro {

// The uniform type identifiers ("public.png", ...) of the file types the program reads and
// writes, with their file-name extensions, MIME types and the decoders that read them. Scene
// documents store identifiers, so the table is ours and does not depend on the desktop's MIME
// database.
namespace TypeIdentifiers {

struct TypeIdentifier
{
    QString identifier;
    QString mimeType;
    QString preferredExtension;
    std::vector<QString> extensions; // lower case, without the dot
    // The decoder's short name for pictures of this type ("png", "heic"); empty for other files.
    QString imageFormat;
};

const std::vector<TypeIdentifier>& table();

// True when the type is a picture format that an installed decoder reads: only these are offered
// and imported as images.
bool isReadableImage(QStringView identifier);
// The extensions of those types, in the table's order.
std::vector<QString> readableImageExtensions();

// The identifier of a file-name extension (case-insensitive, without the dot); nothing when the
// table does not know it.
std::optional<QString> forExtension(QStringView extension);
// The identifier of a file path's extension.
std::optional<QString> forPath(const QString& path);
std::optional<QString> forMimeType(QStringView mimeType);
std::optional<QString> mimeType(QStringView identifier);
std::optional<QString> preferredExtension(QStringView identifier);
// The identifier of a Qt image format name ("png", "jpeg", ...).
std::optional<QString> forImageFormat(QStringView format);

} // namespace TypeIdentifiers
} // namespace mosaro
