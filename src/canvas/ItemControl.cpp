/*
 * Maps each hover control to its fallback character, help text, toolbar icon and enabled state.
 * The functions keep no state; the enabled state alone depends on the item, which is asked afresh
 * on each call.
 */
#include "canvas/ItemControl.h"

#include "board/BoardItem.h"

namespace mosaro::ItemControls {

std::optional<ItemControl> fromRawValue(int raw)
{
    // The raw value serves as an index, so allCases must stay in raw value order: 2 gives rotate,
    // while -1 and 5 give none.
    if (raw < 0 || raw >= int(allCases.size()))
        return std::nullopt;
    return allCases[size_t(raw)];
}

QString label(ItemControl control)
{
    // The switch has no default, so a compiler can warn when a new control lacks a case; the
    // return after it serves values outside the enumeration.
    switch (control) {
    case ItemControl::move:
        return QString(QChar(0x2725));
    case ItemControl::zoom:
        return QString(QChar(0x2922));
    case ItemControl::rotate:
        return QString(QChar(0x21BB));
    case ItemControl::flip:
        return QString(QChar(0x21CB));
    case ItemControl::resetImage:
        return QString(QChar(0x27F2));
    }
    return {};
}

QString tooltip(ItemControl control)
{
    switch (control) {
    case ItemControl::move:
        return QStringLiteral("Drag to pan zoomed image content");
    case ItemControl::zoom:
        return QStringLiteral("Drag/click to zoom image");
    case ItemControl::rotate:
        return QStringLiteral("Drag/click to rotate image");
    case ItemControl::flip:
        return QStringLiteral("Flip image horizontally");
    case ItemControl::resetImage:
        return QStringLiteral("Reset image");
    }
    return {};
}

std::optional<RoundedToolbarIcon> toolbarIcon(ItemControl control)
{
    switch (control) {
    case ItemControl::move:
        return std::nullopt;
    case ItemControl::zoom:
        return RoundedToolbarIcon(RoundedToolbarIcon::zoom);
    case ItemControl::rotate:
        return RoundedToolbarIcon(RoundedToolbarIcon::rotate);
    case ItemControl::flip:
        return RoundedToolbarIcon(RoundedToolbarIcon::flipImage);
    case ItemControl::resetImage:
        return RoundedToolbarIcon(RoundedToolbarIcon::reset);
    }
    return std::nullopt;
}

bool isEnabled(ItemControl control, const BoardItem& item)
{
    switch (control) {
    case ItemControl::move:
        return item.contentPannable();
    case ItemControl::resetImage:
        return item.hasImageTransformChanges();
    // Zoom, rotate and flip are available whatever the item's state. A control added later also
    // lands here and starts out enabled, unless it gets its own case.
    default:
        return true;
    }
}

} // namespace mosaro::ItemControls
