#pragma once

#include "platform/Image.h"

namespace mosaro {

// Picture effects for display: the grey version of an item whose grayscale flag is on.
namespace ImageEffects {

// The picture with its colour saturation taken to zero (Rec. 709 luma of each pixel), alpha
// kept; nothing when the picture has no pixels.
ImageRef grayscale(const ImageRef& image);

} // namespace ImageEffects
} // namespace mosaro
