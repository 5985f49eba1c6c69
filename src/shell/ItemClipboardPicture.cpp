// The PNG beside copied items, drawn by the board export.
#include "shell/ItemClipboard.h"

#include "board/BoardExport.h"
#include "board/ImageCodec.h"
#include "board/Scene.h"

namespace mosaro::ItemClipboard {

std::optional<QByteArray> picture(const std::vector<BoardItemPtr>& items)
{
    const std::optional<QRectF> bounds = Scene::bounds(items);
    if (!bounds)
        return std::nullopt;
    const auto rendered = BoardExport::render(items, *bounds, std::nullopt, 1);
    if (!rendered)
        return std::nullopt;
    return ImageCodec::pngData(rendered.value());
}

} // namespace mosaro::ItemClipboard
