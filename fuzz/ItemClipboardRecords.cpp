// Feeds arbitrary bytes to the item clipboard's records the way a paste takes them: each record
// becomes an item of its own board, is moved by the paste offset, and must be writable again.
#include "board/Scene.h"
#include "board/SceneDocumentCoding.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

using namespace mosaro;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
    auto records = SceneDocumentCoding::decodeItems(input);
    if (!records.ok())
        return 0;
    std::vector<BoardItemPtr> pasted;
    for (ItemDTO& record : records.value()) {
        SceneDocument document;
        document.camera = CameraDTO{};
        document.items.push_back(std::move(record));
        Scene scene = Scene::load(document);
        for (const BoardItemPtr& item : scene.items) {
            item->setCenter(item->center() + QPointF(24, 24));
            pasted.push_back(item);
        }
    }
    Scene board;
    for (const BoardItemPtr& item : pasted)
        board.items.push_back(item);
    const SceneDocument written = board.document();
    if (!SceneDocumentCoding::encode(written).ok() || !SceneDocumentCoding::encodeItems(written.items).ok())
        std::abort();
    return 0;
}
