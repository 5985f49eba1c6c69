#pragma once

#include "board/Error.h"
#include "board/SceneDocumentCoding.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace mosaro {

// How the work is split. The defaults suit real documents; small sizes let tests and the
// fuzzer reach every path with small files.
struct SceneFileTuning
{
    // Image strings shorter than this stay in the JSON; handing them off would cost more
    // than it saves.
    size_t minimumImageString = size_t(64) << 10;
    // The pieces decoding threads read and decode at a time (rounded down to whole quads).
    size_t pieceCharacters = size_t(4) << 20;
    // Small enough that the first block arrives at once; larger ones scan no faster.
    size_t readBlock = size_t(1) << 20;
    // The most the document may hold outside its image strings, white space squeezed.
    size_t maxStructureBytes = SceneDocumentCoding::maxStructureBytes;
};

// A scene document file made ready for parsing without a copy of its size: the JSON with its white
// space squeezed and each large image string replaced by a short reference, and the bytes those
// strings hold, decoded on every core while the file is still being read. The file is read once in
// blocks; each image string is read a second time, piece by piece, by the threads that decode it,
// straight into the memory of its bytes. A file that changes or shrinks meanwhile gives an error or
// a document that fails to decode, never a read outside what was read. A file holding more than
// the bound outside its image strings is refused as soon as that is known.
struct SceneFileInput
{
    // Starts a reference in place of an image string: "#" and the index into `images`. Base64
    // never holds "#"; an image string of the file that starts with one, whatever its length, is
    // taken out as a kept text, so every such string the parser sees is a reference.
    static constexpr char imageMark = '#';

    // An image string taken out of the JSON: its decoded bytes, or, when it is not valid base64,
    // its value as it stood (UTF-8), which the document keeps for writing back.
    struct ImageString
    {
        QByteArray bytes;
        bool base64 = true;
    };

    // The JSON, followed by the zero padding the parser reads past its end.
    std::vector<char> json;
    size_t length = 0;
    // The file's own size, which reasons count bytes in.
    size_t fileSize = 0;
    std::vector<std::optional<ImageString>> images;

    // The index a reference token (the string's text, without quotes) stands for. Only the value
    // of a key written exactly "imageData" can be a reference.
    static std::optional<size_t> imageIndex(std::string_view text);

    using Tuning = SceneFileTuning;

    static Result<SceneFileInput> read(const QString& path, const Tuning& tuning = {});
};

} // namespace mosaro
