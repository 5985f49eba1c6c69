#pragma once

#include "board/Error.h"
#include "board/ItemDTO.h"
#include "board/SceneDocument.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>
#include <optional>
#include <vector>

namespace mosaro {

struct SceneFileTuning;

// Turns scene documents and item clipboard records into JSON and back.
//
// Writing streams straight into a device (a file is written beside the old one and put in its place
// once whole and on the disk, so a failed save leaves the old file untouched; its large image
// strings are coded and written on every core).
// Reading parses with simdjson's on-demand parser and decodes the base64 image bytes straight out
// of the input, so no copy of the embedded strings is made; the white space between tokens is
// squeezed first, so padding costs nothing. A file is read without a copy of its size, its large
// image strings decoded on every core while it is read. No pixels are decoded. Decoding is strict
// about presence and JSON types and ignores unknown keys; ranges are the scene reader's concern.
// Every failure to read gives the one error "This is not a Mosaro scene." (domain "Mosaro", code
// 1), with what was wrong in its detail.
namespace SceneDocumentCoding {

// A text field longer than this (in UTF-8 bytes) refuses the document: no name, path, type or note
// needs it, and a huge one would only cost twice its size again as a QString. Image bytes are not
// limited here. The writers refuse such a text too, so nothing they write is unreadable.
inline constexpr qsizetype maxTextBytes = qsizetype(16) << 20;
// Containers nested deeper than this, even inside keys we do not know, refuse the document.
inline constexpr int maxDepth = 64;
// The most a document or clipboard content may hold outside its image strings (their quotes
// counted with them), with the white space between tokens squeezed to one space a run. Reading
// costs several times this, so more is refused before it is parsed; no board people keep comes
// near it (twenty thousand notes take some 15 MB). The writers refuse more too.
inline constexpr size_t maxStructureBytes = size_t(256) << 20;
// The reason given for a document over such a bound.
QString tooMuchBesidesPictures(size_t bound);
// The reason given for a file cut short, of this size in bytes as it is.
QString endsEarly(size_t fileSize);

// Scene documents. Item ids are written under "id"; "/" is left unescaped.
std::optional<Error> write(const SceneDocument& document, QIODevice& device);
std::optional<Error> writeFile(const SceneDocument& document, const QString& path);
Result<QByteArray> encode(const SceneDocument& document);

Result<SceneDocument> decode(QByteArrayView json);
// The same under another bound (tests); of the tuning only maxStructureBytes applies to a text
// read from memory.
Result<SceneDocument> decode(QByteArrayView json, const SceneFileTuning& tuning);
Result<SceneDocument> readFile(const QString& path);
// The same with the work split otherwise (tests and the fuzzer).
Result<SceneDocument> readFile(const QString& path, const SceneFileTuning& tuning);

// The item clipboard: a JSON array of item records in stacking order, without ids, "/" escaped.
Result<QByteArray> encodeItems(const std::vector<ItemDTO>& items);
Result<std::vector<ItemDTO>> decodeItems(QByteArrayView json);
Result<std::vector<ItemDTO>> decodeItems(QByteArrayView json, const SceneFileTuning& tuning);

} // namespace SceneDocumentCoding
} // namespace mosaro
