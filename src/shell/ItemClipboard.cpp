/*
 * Turns board items into pasteboard data and back. For writing, representations collects the
 * encoded records and the PNG picture, each of them optional. For reading, the item data is
 * decoded into records and each record is loaded through a Scene. Both directions handle one item
 * per temporary scene, so copied items follow the same conversion as saved documents.
 */
#include "shell/ItemClipboard.h"

#include "board/Scene.h"
#include "board/SceneDocumentCoding.h"

#include <algorithm>

namespace mosaro::ItemClipboard {

std::optional<QByteArray> encodedRecords(const std::vector<BoardItemPtr>& items)
{
    std::vector<ItemDTO> records;
    records.reserve(items.size());
    for (const BoardItemPtr& item : items) {
        // Written through a scene of its own, so a record holds exactly what a saved document
        // would: an image its file bytes and type, a picture without a file its PNG.
        Scene single;
        // A copy goes in, so the temporary scene does not hold the board's own item.
        single.items.push_back(item->copy());
        SceneDocument document = single.document();
        // An item that yields no record is skipped, so the result can be shorter than the input.
        if (document.items.empty())
            continue;
        records.push_back(std::move(document.items.front()));
    }
    Result<QByteArray> encoded = SceneDocumentCoding::encodeItems(records);
    if (!encoded)
        return std::nullopt;
    return std::move(encoded).value();
}

std::vector<Pasteboard::Representation> representations(const std::vector<BoardItemPtr>& items)
{
    std::vector<Pasteboard::Representation> result;
    if (std::optional<QByteArray> records = encodedRecords(items))
        result.emplace_back(QString::fromLatin1(itemType), std::move(*records));
    if (std::optional<QByteArray> png = picture(items))
        result.emplace_back(QString::fromLatin1(Pasteboard::pngType), std::move(*png));
    return result;
}

std::optional<std::vector<BoardItemPtr>> read(const Pasteboard& pasteboard, const RGBA& background)
{
    const std::optional<QByteArray> bytes = pasteboard.data(QString::fromLatin1(itemType));
    if (!bytes)
        return std::nullopt;
    Result<std::vector<ItemDTO>> records = SceneDocumentCoding::decodeItems(*bytes);
    if (!records)
        return std::nullopt;
    std::vector<BoardItemPtr> items;
    for (ItemDTO& record : records.value()) {
        SceneDocument document;
        document.background = background;
        document.camera = CameraDTO{};
        document.items.push_back(std::move(record));
        // One scene per record keeps a dropped record from affecting the others: of three with the
        // second dropped, the first and third come back in order. If all are dropped the result is
        // an empty vector, not nullopt.
        Scene scene = Scene::load(document);
        if (!scene.items.empty())
            items.push_back(scene.items.front());
    }
    return items;
}

QString copiedMessage(const std::vector<BoardItemPtr>& items)
{
    // all_of is true for an empty list, so no items gives "Copied 0 images".
    const bool allImages = std::all_of(
        items.begin(), items.end(), [](const BoardItemPtr& item) { return item->kind() == ItemKind::image; });
    const int count = int(items.size());
    QString noun = allImages ? QStringLiteral("image") : QStringLiteral("item");
    if (count != 1)
        noun += QLatin1Char('s');
    return QStringLiteral("Copied %1 %2").arg(count).arg(noun);
}

} // namespace mosaro::ItemClipboard
