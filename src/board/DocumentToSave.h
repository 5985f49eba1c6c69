#pragma once

#include "board/Error.h"
#include "board/Scene.h"
#include "board/SceneDocument.h"

#include <QString>
#include <optional>
#include <vector>

namespace mosaro {

// What a save writes, taken from the board at one moment on the main thread: the scene document
// with every record filled except the PNG bytes of pictures that hold only pixels. Those are coded
// when the file is written, so the whole costly part of a save can run on another thread while
// the board goes on changing. It shares the pictures' bytes and pixels with the board, never
// copies them.
class DocumentToSave
{
public:
    explicit DocumentToSave(const Scene& scene);

    SceneDocument document;

    // Roughly the bytes a save has to read: file bytes of the pictures, kept damaged image strings
    // and the pixels still to be coded. What decides whether the write is worth a thread of its own.
    qint64 cost() const;

    // Codes the outstanding pictures (on every core) and writes the document atomically to
    // `path`. Callable once, on any thread; nothing of the board is touched.
    std::optional<Error> writeFile(const QString& path);

private:
    std::vector<UncodedPicture> m_pictures;
};

} // namespace mosaro
