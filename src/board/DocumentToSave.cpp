#include "board/DocumentToSave.h"

#include "board/ImageCodec.h"
#include "board/SceneDocumentCoding.h"
#include "platform/ConcurrentWork.h"
#include "platform/Image.h"

namespace mosaro {

DocumentToSave::DocumentToSave(const Scene& scene)
{
    document = scene.document(m_pictures);
}

qint64 DocumentToSave::cost() const
{
    qint64 total = 0;
    for (const ItemDTO& item : document.items) {
        if (item.imageData)
            total += item.imageData->size();
        // A kept damaged string is written back whole, as long as it stood.
        if (item.imageDataText)
            total += item.imageDataText->size();
    }
    for (const UncodedPicture& picture : m_pictures)
        total += picture.image ? picture.image->cost() : 0;
    return total;
}

std::optional<Error> DocumentToSave::writeFile(const QString& path)
{
    forEachConcurrently(m_pictures.size(), [this](size_t i) {
        const UncodedPicture& picture = m_pictures[i];
        // A picture that cannot be coded keeps the type its record already has and no bytes,
        // as a save on the main thread does.
        if (std::optional<QByteArray> png = ImageCodec::pngData(picture.image)) {
            ItemDTO& record = document.items[picture.item];
            record.imageData = std::move(png);
            record.imageUTI = QStringLiteral("public.png");
        }
    });
    m_pictures.clear();
    return SceneDocumentCoding::writeFile(document, path);
}

} // namespace mosaro
