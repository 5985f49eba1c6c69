#pragma once

#include <QByteArray>
#include <optional>

namespace mosaro {

// Rewrites SVG documents so that drawing one reads nothing but its own bytes. Qt's renderer opens
// whatever file an <image> names (a relative name against the working folder) and whatever style
// sheet an xml-stylesheet instruction names, so a picture from the web or from someone else's
// board could show any picture the user can read. Every reference that is neither a fragment of
// the document (#id) nor a data: URI is removed before the renderer sees the document; pictures
// embedded as data: URIs still draw, and an SVG embedded that way is rewritten in turn.
namespace SvgSanitizer {

// The document, plain or gzip-compressed SVG, as plain UTF-8 SVG text without a DTD, processing
// instructions, comments or outside references. Nothing when the bytes are not a well-formed
// document or would grow past the limits below. The document and everything embedded in it
// share those limits; an embedded document or picture that does not fit is left out.
std::optional<QByteArray> sanitized(const QByteArray& document);

// Whether a format's short name, as Qt's image readers give it, is SVG, plain or compressed.
bool isSvgFormat(const QByteArray& format);

// The most document text we inflate from compressed SVG: 128 MiB.
inline constexpr qint64 maxInflatedBytes = qint64(128) << 20;
// The most characters entity references may add: 4 Mi.
inline constexpr qint64 maxEntityExpansion = qint64(4) << 20;
// How deep SVG documents embedded as data: URIs may nest inside one another.
inline constexpr int maxNesting = 4;
// Embedded pictures together stay within ImageSource::maxPixelCount(): Qt's renderer decodes
// each of them whole when it reads the document.

} // namespace SvgSanitizer

} // namespace mosaro
