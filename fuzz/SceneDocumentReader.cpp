// Feeds arbitrary bytes to the scene document and item clipboard readers. Whatever is accepted must
// survive a write and a second read unchanged, and must build a scene whose document is writable.
#include "board/Scene.h"
#include "board/SceneDocumentCoding.h"

#include <QGuiApplication>

#include <cmath>

#include <cstdint>
#include <cstdlib>

using namespace mosaro;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Image plugins (embedded bytes are probed as images) want an application object.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));

    const auto document = SceneDocumentCoding::decode(input);
    if (document.ok()) {
        const auto bytes = SceneDocumentCoding::encode(*document);
        if (!bytes.ok())
            std::abort(); // a read document only holds finite numbers, so it must be writable
        const auto again = SceneDocumentCoding::decode(*bytes);
        if (!again.ok() || !(*again == *document))
            std::abort();
        // Loading never fails, and what it clamped is still writable, also after the edits people
        // make most: moving, scaling and turning everything, flipping and zooming the board.
        Scene scene = Scene::load(*document);
        if (!SceneDocumentCoding::encode(scene.document()).ok())
            std::abort();
        for (const BoardItemPtr& item : scene.items) {
            item->setCenter(item->center() + QPointF(1e9, -1e9));
            item->setSize(item->size() * 64);
            item->setCardRotation(item->cardRotation() + M_PI / 4);
            item->setRotation(item->rotation() - M_PI / 4);
            item->setFlipX(!item->flipX());
        }
        scene.flipCenterX = scene.camera.center.x();
        scene.boardFlipped = !scene.boardFlipped;
        scene.camera.zoom = Camera::minZoom;
        scene.camera.center += QPointF(1e9, 1e9);
        if (!SceneDocumentCoding::encode(scene.document()).ok())
            std::abort();
    }

    const auto items = SceneDocumentCoding::decodeItems(input);
    if (items.ok()) {
        const auto bytes = SceneDocumentCoding::encodeItems(*items);
        if (!bytes.ok())
            std::abort();
        const auto again = SceneDocumentCoding::decodeItems(*bytes);
        if (!again.ok())
            std::abort();
        auto expected = *items;
        for (auto& item : expected)
            item.id.reset(); // the clipboard never carries ids
        if (!(*again == expected))
            std::abort();
    }
    return 0;
}
