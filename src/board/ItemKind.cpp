/*
 * Turns item kinds into fixed words and back, matching case exactly, so a new kind needs a branch
 * in both functions or its word will not be read again.
 */
#include "board/ItemKind.h"

namespace mosaro {

QString rawValue(ItemKind kind)
{
    switch (kind) {
    case ItemKind::image:
        return QStringLiteral("image");
    case ItemKind::note:
        return QStringLiteral("note");
    case ItemKind::drawing:
        return QStringLiteral("drawing");
    }
    return {};
}

std::optional<ItemKind> itemKindFromRaw(const QString& raw)
{
    if (raw == QLatin1String("image"))
        return ItemKind::image;
    if (raw == QLatin1String("note"))
        return ItemKind::note;
    if (raw == QLatin1String("drawing"))
        return ItemKind::drawing;
    return std::nullopt;
}

} // namespace mosaro
