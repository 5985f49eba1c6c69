/*
 * Packs items into rows and works out the camera that shows a given rectangle. The arranging
 * writes item centres in two passes, first rows laid from the origin, then a shift onto the wanted
 * point, and restores the old centres if the numbers overflow. The camera functions change only
 * zoom and centre, on a copy.
 */
#include "shell/ItemArrangement.h"

#include "board/FiniteValues.h"
#include "board/Scene.h"

#include <algorithm>
#include <cmath>

namespace mosaro::ItemArrangement {

std::optional<QRectF> arrange(const std::vector<BoardItemPtr>& items, QPointF around, QSizeF canvas)
{
    if (items.empty())
        return std::nullopt;

    double totalArea = 0;
    double widest = 0;
    for (const auto& item : items) {
        const QRectF b = item->bounds();
        // Counting each side as at least 1 keeps items of no size from making the total area zero.
        totalArea += std::max(1.0, b.width()) * std::max(1.0, b.height());
        widest = std::max(widest, b.width());
    }

    // A canvas no higher than 1 is not divided by. A 300 by 1000 canvas gives 0.3, which is raised
    // to 0.4.
    double aspect = canvas.height() > 1 ? canvas.width() / canvas.height() : canvas.width();
    aspect = std::max(aspect, minimumAspect);
    // The width of a rectangle of this aspect holding the total area, but never less than the
    // widest item. Gaps are not in the area yet do count when rows break: six 100 by 100 items at
    // aspect 1.5 give 300, and a third item would reach 316, so each row takes two.
    const double rowWidth = std::max(std::sqrt(totalArea * aspect), widest);

    // Tallest first, so each row's height is set by its first item; near-equal heights go widest
    // first. Stable, so equal items keep the order they were given in.
    std::vector<BoardItemPtr> sorted = items;
    std::stable_sort(sorted.begin(), sorted.end(), [](const BoardItemPtr& a, const BoardItemPtr& b) {
        const QRectF ra = a->bounds();
        const QRectF rb = b->bounds();
        if (std::abs(ra.height() - rb.height()) <= heightTolerance)
            return ra.width() > rb.width();
        return ra.height() > rb.height();
    });

    // The layout is made on the items themselves and taken back when a number of it is not finite
    // (cards too large to stand side by side), so such cards stay where they were.
    std::vector<QPointF> before;
    // Kept in the order of `items`, not of `sorted`, because the restoring loop below pairs the
    // two by index.
    before.reserve(items.size());
    for (const auto& item : items)
        before.push_back(item->center());

    double x = 0;
    double y = 0;
    double rowHeight = 0;
    for (const auto& item : sorted) {
        const QRectF b = item->bounds();
        const double w = b.width();
        const double h = b.height();
        // The test of x keeps a row's first item from starting another, empty row.
        if (x > 0 && x + w > rowWidth) {
            y += rowHeight + gap;
            x = 0;
            rowHeight = 0;
        }
        item->setCenter(QPointF(x + w / 2, y + h / 2));
        x += w + gap;
        rowHeight = std::max(rowHeight, h);
    }

    // Dereferencing relies on the early return for an empty list.
    const QRectF laid = *Scene::bounds(items);
    const QPointF shift = around - laid.center();
    for (const auto& item : items)
        item->setCenter(item->center() + shift);
    const QRectF block = *Scene::bounds(items);
    const bool finite = FiniteValues::all(laid, block)
        && std::all_of(items.begin(), items.end(),
            [](const BoardItemPtr& item) { return FiniteValues::finite(item->center()); });
    if (!finite) {
        for (size_t i = 0; i < items.size(); ++i)
            items[i]->setCenter(before[i]);
        return std::nullopt;
    }
    return block;
}

Camera fitted(const Camera& camera, const QRectF& rect, QSizeF canvas)
{
    const double availableWidth = canvas.width() - 2 * fitMargin;
    const double availableHeight = canvas.height() - 2 * fitMargin;
    const double horizontal = availableWidth / std::max(1.0, rect.width());
    const double vertical = rect.height() > 1 ? availableHeight / rect.height() : availableHeight;
    // The tighter direction decides. A 2000 by 1000 rectangle on a 1080 by 880 canvas gives 0.5
    // across and 0.8 down, so 0.5.
    const double zoom = std::min(horizontal, vertical);

    Camera result = camera;
    // A canvas smaller than its margins gives a zoom of zero or less; the camera then keeps its
    // zoom and only moves.
    if (zoom > 0 && zoom < camera.zoom)
        result.zoom = std::max(zoom, minimumZoom);
    result.center = rect.center();
    return result;
}

Camera filled(const Camera& camera, const QRectF& rect, QSizeF canvas)
{
    const double availableWidth = canvas.width() - 2 * fillMargin;
    const double availableHeight = canvas.height() - 2 * fillMargin;
    const double horizontal = availableWidth / std::max(1.0, rect.width());
    const double vertical = rect.height() > 1 ? availableHeight / rect.height() : availableHeight;

    Camera result = camera;
    // Unlike in fitted, the current zoom plays no part. A 50 by 50 rectangle on a 1016 by 816
    // canvas asks for 16 and gets 8, while a canvas smaller than its margins ends at minimumZoom.
    result.zoom = std::clamp(std::min(horizontal, vertical), minimumZoom, maximumZoom);
    result.center = rect.center();
    return result;
}

} // namespace mosaro::ItemArrangement
