#pragma once

#include "board/BoardItem.h"
#include "platform/Image.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <optional>
#include <vector>

namespace mosaro {

// The generated pictures the self check runs on. They are drawn in the image's own y-down pixel
// coordinates; each one is asymmetric on purpose, so a mirrored, rotated or wrongly cropped copy
// never passes for the original.
namespace SelfTestFixtures {

// A blue picture with a yellow L near the top-left corner and a white arrow from the lower left
// to the upper right, its head at the upper right.
std::optional<QImage> makeArrowImage(int width, int height);

// 240 x 240 pixels of 8 x 8 cells of 30 pixels, orange and near-black; the bottom-left cell is
// orange, so the top-left one is dark.
std::optional<QImage> makeCheckerImage();

inline constexpr int checkerSide = 240;

// The items drawn in order by the item renderer at full resolution into a new picture of
// bounds at one pixel per board point (each side rounded up, at least 1) over the background.
// Nothing when the bounds are not finite or no bitmap can be made.
ImageRef render(const std::vector<BoardItemPtr>& items, const QRectF& bounds, const QColor& background);

} // namespace SelfTestFixtures
} // namespace mosaro
