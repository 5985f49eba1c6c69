#pragma once

#include "board/BoardItem.h"

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>
#include <span>
#include <vector>

namespace mosaro {

class Scene;

// The rules behind the item and board commands of a board window that need no window: limits,
// steps, the texts of their toasts and which items they act on. The board controller applies
// them to its scene and views.
namespace BoardOperations {

// The picture's zoom inside its card.
constexpr double minimumContentZoom = 0.1;
constexpr double maximumContentZoom = 8;
constexpr double contentZoomInFactor = 1.25;
constexpr double contentZoomOutFactor = 0.8;
// One press of the picture rotation commands, in radians.
constexpr double rotationStep = 0.78539816339744830962; // π/4

// The window opacity the opacity commands move within, and their step.
constexpr double minimumWindowOpacity = 0.2;
constexpr double maximumWindowOpacity = 1.0;
constexpr double opacityStep = 0.08;

// Fitting the board into the window: the margin in view points and the zoom range.
constexpr double fitInset = 8;
constexpr double minimumFitZoom = 0.02;
constexpr double maximumFitZoom = 8;

// The image items of the list, in its order.
std::vector<BoardItemPtr> images(const std::vector<BoardItemPtr>& items);
// The selected image items of the scene, in stacking order.
std::vector<BoardItemPtr> selectedImages(const Scene& scene);

// "Deleted 1 image", "Deleted 3 items": images only when every deleted item is one.
QString deletionMessage(const std::vector<BoardItemPtr>& deleted);

// A picture zoom times a factor, kept within the content zoom range.
double zoomedContent(double zoom, double factor);

// The opacity one step away, kept within range and rounded to hundredths, so that repeated
// steps land on the same values up and down and come back to exactly 1.
double steppedOpacity(double current, double delta);
// "Opacity 92%".
QString opacityMessage(double opacity);

// Whether Optimize arranges only the selection: two or more images selected, not all of them.
bool optimizesSelection(const Scene& scene);

// The zoom that shows the content rectangle in a canvas of the given size, or nothing when the
// rectangle has no area.
std::optional<double> fitZoom(const QRectF& content, QSizeF canvas);

// The speed preset a speed counts as: the first within 0.001, else the nearest, the lower index
// winning a tie.
size_t presetIndex(std::span<const double> presets, double speed);
// The preset after (before, when backwards) the one the speed counts as, wrapping around.
double cycledSpeed(std::span<const double> presets, double speed, bool backwards);

} // namespace BoardOperations
} // namespace mosaro
