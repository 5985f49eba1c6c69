#pragma once

#include "board/BoardItem.h"
#include "board/RGBA.h"
#include "platform/Pasteboard.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace mosaro {

// The board items on a pasteboard: under the private item type, a JSON array of scene-document
// item records (an image with its file bytes, no ids), and beside it a PNG picture of the items
// for other applications. Reading makes new items through the scene reader, which clamps what
// it is given. Main thread only.
namespace ItemClipboard {

constexpr const char* itemType = "app.mosaro.items";

// The item records of the items in order, encoded; nothing when encoding fails.
std::optional<QByteArray> encodedRecords(const std::vector<BoardItemPtr>& items);
// The items drawn at one pixel per board point over transparency within the union of their
// bounds, as PNG; nothing when there is nothing to draw or it cannot be drawn or encoded.
std::optional<QByteArray> picture(const std::vector<BoardItemPtr>& items);
// Both representations, each when it could be made; empty when neither could.
std::vector<Pasteboard::Representation> representations(const std::vector<BoardItemPtr>& items);

// The items of the pasteboard's item data, each with a new id, in order (records the reader
// drops yield nothing); nothing when there is no item data or it does not decode.
std::optional<std::vector<BoardItemPtr>> read(const Pasteboard& pasteboard, const RGBA& background);

// "Copied 3 items", "Copied 1 image": the noun is "image" when every item is an image.
QString copiedMessage(const std::vector<BoardItemPtr>& items);

} // namespace ItemClipboard
} // namespace mosaro
