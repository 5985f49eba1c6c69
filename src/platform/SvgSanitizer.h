#pragma once

#include <QByteArray>
#include <QSize>
#include <optional>

namespace mosaro {

// Rewrites SVG documents so that drawing one reads nothing but its own bytes. Qt's renderer opens
// whatever file an <image> names (a relative name against the working folder) and whatever style
// sheet an xml-stylesheet instruction names, so a picture from the web or from someone else's
// board could show any picture the user can read. Every reference that is neither a fragment of
// the document (#id) nor a data: URI is removed before the renderer sees the document; pictures
// embedded as data: URIs still draw, and an SVG embedded that way is rewritten in turn.
namespace SvgSanitizer {

// A document as it is drawn, and what reading it costs beyond its text.
struct Rewritten
{
    // Plain UTF-8 SVG text without a DTD, processing instructions, comments or outside references.
    QByteArray text;
    // The same text with every embedded picture a one-pixel stand-in. The renderer takes an
    // image element's bounds from its attributes alone, so it gives this text the size it gives
    // the drawn one while its reading costs no more than the text: it decodes nothing.
    QByteArray sizingText;
    // The pixels the renderer allocates for the embedded pictures, those inside embedded
    // documents included, each time it reads the text.
    qint64 embeddedPixels = 0;
};

// The document, plain or gzip-compressed SVG, rewritten. Nothing when the bytes are not a
// well-formed document or would grow past the limits below. The document and everything embedded
// in it share those limits; an embedded document or picture that does not fit is left out, as is
// one the renderer could not draw.
std::optional<Rewritten> rewritten(const QByteArray& document);
// Only the text of the rewritten document.
std::optional<QByteArray> sanitized(const QByteArray& document);

// The size in pixels the renderer gives a rewritten document's sizing text (the size at which an
// embedded document is decoded): from its width and height, from its view box when they are
// missing or relative, else from what it draws. Empty when it has none.
QSize drawnSize(const QByteArray& sizingText);

// Whether a format's short name, as Qt's image readers give it, is SVG, plain or compressed.
bool isSvgFormat(const QByteArray& format);
// Whether bytes that begin so may be an SVG document, plain or compressed: text that opens with
// markup, or gzip. Reading such a picture, even for its size, costs with its text, which
// compression makes many times larger than the bytes; no other picture read here begins so.
bool mayBeSvg(QByteArrayView leadingBytes);

// The most document text we inflate from compressed SVG: 128 MiB.
inline constexpr qint64 maxInflatedBytes = qint64(128) << 20;
// The most characters entity references may add: 4 Mi.
inline constexpr qint64 maxEntityExpansion = qint64(4) << 20;
// How deep SVG documents embedded as data: URIs may nest inside one another.
inline constexpr int maxNesting = 4;
// Embedded pictures together stay within ImageSource::maxPixelCount(): Qt's renderer decodes
// each of them whole when it reads the document, an embedded document at its own drawn size
// whatever size the image element shows it at.

} // namespace SvgSanitizer

} // namespace mosaro
