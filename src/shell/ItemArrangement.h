#pragma once

#include "board/BoardItem.h"
#include "board/Camera.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>
#include <vector>

namespace mosaro {

// Lays items out side by side without overlap in a block shaped after the window, and computes
// the cameras that show such a block. Imports and the Optimize commands share it. Works in board
// points; the canvas size is in view points. Main thread only (it writes item centres).
namespace ItemArrangement {

// Between neighbouring items, across and between rows, in board points.
constexpr double gap = 8;
// The narrowest canvas aspect the rows are shaped for, so a tall window still gets real rows.
constexpr double minimumAspect = 0.4;
// Items whose heights differ by no more than this count as equally tall.
constexpr double heightTolerance = 0.5;
// View points kept free around a fitted block on each side, and around a filled one.
constexpr double fitMargin = 40;
constexpr double fillMargin = 8;
// The zoom range of fitting and filling.
constexpr double minimumZoom = 0.02;
constexpr double maximumZoom = 8;

// Moves the items (their centres only) into rows centred on `around` and returns the bounds of
// the result; nothing, and nothing moved, for an empty list or for cards too large to lay out in
// finite numbers.
std::optional<QRectF> arrange(const std::vector<BoardItemPtr>& items, QPointF around, QSizeF canvas);

// The camera centred on `rect`, zoomed out (never in) so that the rectangle fits the canvas with
// fitMargin to spare on each side.
Camera fitted(const Camera& camera, const QRectF& rect, QSizeF canvas);

// The camera centred on `rect` at the zoom that fills the canvas less fillMargin on each side,
// zooming in as well as out.
Camera filled(const Camera& camera, const QRectF& rect, QSizeF canvas);

} // namespace ItemArrangement
} // namespace mosaro
