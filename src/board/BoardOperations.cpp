/*
 * Computes the results of board commands from the items, scene or numbers passed in, changing none
 * of them and keeping no state between calls. Item lists hand back the same shared items, not
 * copies. Cycling a speed first maps it to a preset index, then steps from there.
 */
#include "board/BoardOperations.h"

#include "board/Scene.h"

#include <algorithm>
#include <cmath>

namespace mosaro::BoardOperations {

std::vector<BoardItemPtr> images(const std::vector<BoardItemPtr>& items)
{
    std::vector<BoardItemPtr> out;
    for (const auto& item : items)
        if (item->kind() == ItemKind::image)
            out.push_back(item);
    return out;
}

std::vector<BoardItemPtr> selectedImages(const Scene& scene)
{
    return images(scene.sortedSelection());
}

QString deletionMessage(const std::vector<BoardItemPtr>& deleted)
{
    // An empty list also counts as all images, giving "Deleted 0 images".
    const bool allImages = std::all_of(deleted.begin(), deleted.end(),
        [](const BoardItemPtr& item) { return item->kind() == ItemKind::image; });
    QString noun = allImages ? QStringLiteral("image") : QStringLiteral("item");
    if (deleted.size() != 1)
        noun += QLatin1Char('s');
    return QStringLiteral("Deleted ") + QString::number(deleted.size()) + QLatin1Char(' ') + noun;
}

double zoomedContent(double zoom, double factor)
{
    return std::clamp(zoom * factor, minimumContentZoom, maximumContentZoom);
}

double steppedOpacity(double current, double delta)
{
    const double next = std::clamp(current + delta, minimumWindowOpacity, maximumWindowOpacity);
    // Both limits are whole hundredths, so rounding after the clamp cannot leave the range.
    return std::round(next * 100) / 100;
}

QString opacityMessage(double opacity)
{
    // Rounds, as 0.29 * 100 falls just below 29 and truncation would show 28.
    return QStringLiteral("Opacity ") + QString::number(std::lround(opacity * 100)) + QLatin1Char('%');
}

bool optimizesSelection(const Scene& scene)
{
    qsizetype imageCount = 0;
    qsizetype selectedCount = 0;
    for (const auto& item : scene.items) {
        if (item->kind() != ItemKind::image)
            continue;
        ++imageCount;
        if (scene.selection.contains(item->id()))
            ++selectedCount;
    }
    // Notes count on neither side: two of three images selected gives true, all three false.
    return selectedCount >= 2 && selectedCount < imageCount;
}

std::optional<double> fitZoom(const QRectF& content, QSizeF canvas)
{
    // The negated comparisons turn away NaN sizes too.
    if (!(content.width() > 0) || !(content.height() > 0))
        return std::nullopt;
    const double width = canvas.width() - 2 * fitInset;
    const double height = canvas.height() - 2 * fitInset;
    // The tighter side decides: 1000 x 500 content in an 816 x 616 canvas gives min(0.8, 1.2) =
    // 0.8. A canvas under 16 points goes negative and ends at the minimum.
    const double zoom = std::min(width / content.width(), height / content.height());
    return std::clamp(zoom, minimumFitZoom, maximumFitZoom);
}

size_t presetIndex(std::span<const double> presets, double speed)
{
    for (size_t i = 0; i < presets.size(); ++i)
        if (std::abs(presets[i] - speed) <= 0.001)
            return i;
    size_t nearest = 0;
    for (size_t i = 1; i < presets.size(); ++i)
        if (std::abs(presets[i] - speed) < std::abs(presets[nearest] - speed))
            nearest = i;
    // Also 0 for an empty list, so check for that before indexing.
    return nearest;
}

double cycledSpeed(std::span<const double> presets, double speed, bool backwards)
{
    if (presets.empty())
        return speed;
    const auto count = presets.size();
    const size_t index = presetIndex(presets, speed);
    // Adding count first keeps the unsigned index from wrapping below zero: index 0 of 4 backwards
    // gives 3.
    return presets[backwards ? (index + count - 1) % count : (index + 1) % count];
}

} // namespace mosaro::BoardOperations
