#pragma once

#include "canvas/RoundedToolbarIcon.h"

#include <QString>
#include <array>
#include <optional>

namespace mosaro {

class BoardItem;

// The hover controls of a single selected image: a move button over the picture and a bar of
// four buttons that zoom, turn, flip and reset the picture inside its card. The raw values are
// fixed (0 to 4).
enum class ItemControl { move = 0, zoom = 1, rotate = 2, flip = 3, resetImage = 4 };

namespace ItemControls {

inline constexpr std::array<ItemControl, 5> allCases
    = {ItemControl::move, ItemControl::zoom, ItemControl::rotate, ItemControl::flip, ItemControl::resetImage};
// The bar's buttons, left to right; the move button lies over the image instead.
inline constexpr std::array<ItemControl, 4> barControls
    = {ItemControl::zoom, ItemControl::rotate, ItemControl::flip, ItemControl::resetImage};
// The nominal width of a control in view points.
inline constexpr double width = 26;

std::optional<ItemControl> fromRawValue(int raw);
// The glyph drawn when no icon artwork can be had.
QString label(ItemControl control);
// The help text, which is also the label of the control's accessibility element.
QString tooltip(ItemControl control);
// None for the move button, which draws a symbol of its own.
std::optional<RoundedToolbarIcon> toolbarIcon(ItemControl control);
// Moving needs a picture larger than its card; a reset needs something to reset.
bool isEnabled(ItemControl control, const BoardItem& item);

} // namespace ItemControls

} // namespace mosaro
