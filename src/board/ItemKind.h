#pragma once

#include <QString>
#include <optional>

namespace mosaro {

// The kind of a board item; drawings are read from nowhere and drawn by nothing, but are kept.
enum class ItemKind { image, note, drawing };

QString rawValue(ItemKind kind);
std::optional<ItemKind> itemKindFromRaw(const QString& raw);

} // namespace mosaro
