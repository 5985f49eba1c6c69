#include "canvas/EdgeSnapping.h"
#include "board/BoardItem.h"
#include "canvas/CanvasGrid.h"
#include "canvas/SnapIndex.h"

#include <gtest/gtest.h>

using namespace mosaro;

namespace {

// A card whose bounds are the given rectangle.
BoardItemPtr card(const QRectF& r)
{
    auto item = BoardItem::make(ItemKind::image);
    item->setCenter(r.center());
    item->setSize(r.size());
    return item;
}

} // namespace

TEST(EdgeSnapping, SnapOffsetTakesTheNearestEdgeWithinTheThreshold)
{
    const QRectF moving(0, 0, 100, 100);
    auto right4 = card(QRectF(104, 300, 50, 50)); // left edge 4 right of our right edge, far below
    auto beside4 = card(QRectF(104, 20, 50, 50)); // the same, level with us
    auto leftOf3 = card(QRectF(-60, 40, 57, 30)); // right edge 3 left of our left edge
    auto above2 = card(QRectF(10, -50, 30, 48)); // bottom edge 2 above our top edge
    auto farAway = card(QRectF(500, 500, 10, 10));
    const struct
    {
        const char* name;
        std::vector<BoardItemPtr> candidates;
        ItemIDSet selection;
        double threshold;
        QPointF expected;
    } cases[] = {
        {"no candidates", {}, {}, 5, {0, 0}},
        {"an edge in reach", {beside4}, {}, 5, {4, 0}},
        {"an edge out of reach", {beside4}, {}, 3, {0, 0}},
        {"selected items never snap", {beside4}, {beside4->id()}, 5, {0, 0}},
        {"outside the grown area, though aligned on the other axis", {right4}, {}, 5, {0, 0}},
        {"the nearer of two", {beside4, leftOf3}, {}, 5, {-3, 0}},
        {"both axes at once", {beside4, above2}, {}, 5, {4, -2}},
        {"far away", {farAway}, {}, 5, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EdgeSnapping::snapOffset(moving, c.threshold, c.candidates, c.selection), c.expected);
    }

    // Equal distances on opposite sides: the candidate met first wins.
    auto leftOf4 = card(QRectF(-54, 40, 50, 30));
    EXPECT_EQ(EdgeSnapping::snapOffset(moving, 5, {beside4, leftOf4}, {}), QPointF(4, 0));
    EXPECT_EQ(EdgeSnapping::snapOffset(moving, 5, {leftOf4, beside4}, {}), QPointF(-4, 0));
}

TEST(EdgeSnapping, GridOffsetMovesTheNearerEdgeOntoTheGrid)
{
    const struct
    {
        const char* name;
        QRectF bounds;
        double step;
        QPointF expected;
    } cases[] = {
        {"a tie takes the minimum edge", QRectF(103, 0, 94, 100), 100, {-3, 0}},
        {"the right edge is nearer", QRectF(130, 0, 68, 100), 100, {2, 0}},
        {"both axes", QRectF(-48, 51, 10, 47), 50, {-2, -1}},
        {"halves round away from zero", QRectF(-25, 0, 50, 50), 50, {-25, 0}},
        {"already on the grid", QRectF(0, 0, 100, 100), 50, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QPointF offset = EdgeSnapping::gridOffset(c.bounds, c.step);
        EXPECT_DOUBLE_EQ(offset.x(), c.expected.x());
        EXPECT_DOUBLE_EQ(offset.y(), c.expected.y());
    }
    // The step the move snaps to is the grid's drawn step.
    EXPECT_EQ(CanvasGrid::step(0, 1), 32);
    EXPECT_EQ(CanvasGrid::step(100, 0.001), 3200);
}

TEST(SnapIndex, FilesItemsByCellAndReturnsEachOnce)
{
    auto straddling = card(QRectF(200, 200, 100, 100)); // crosses x = 256 and y = 256
    auto inOne = card(QRectF(10, 10, 20, 20));
    auto farOff = card(QRectF(-1000, 5000, 10, 10));
    const SnapIndex index({straddling, inOne, farOff});

    EXPECT_EQ(index.buckets().size(), 5);
    for (const SnapCell cell : {SnapCell{0, 0}, SnapCell{1, 0}, SnapCell{0, 1}, SnapCell{1, 1}})
        EXPECT_TRUE(index.buckets().contains(cell));
    EXPECT_EQ(SnapIndex::cell(QPointF(-0.5, 256)), (SnapCell{-1, 1}));

    // A lookup touching all four cells meets the straddling card once, in column-then-row order.
    const auto all = index.candidates(QRectF(0, 0, 400, 400));
    ASSERT_EQ(all.size(), size_t(2));
    EXPECT_EQ(all[0], straddling);
    EXPECT_EQ(all[1], inOne);
    EXPECT_TRUE(index.candidates(QRectF(600, 600, 10, 10)).empty());
    // A lookup spanning far more cells than are filled still finds every filed item near it.
    EXPECT_EQ(index.candidates(QRectF(-2000, -2000, 1e7, 1e7)).size(), size_t(3));
}

TEST(SnapIndex, LongOrFarItemsAreOfferedToEveryLookupInsteadOfFiledByCell)
{
    constexpr double cell = SnapIndex::cellSize;
    struct Case
    {
        const char* name;
        QRectF bounds;
        int buckets; // cells the item is filed in
    };
    const Case cases[] = {
        {"one cell", QRectF(10, 10, 20, 20), 1},
        {"64 columns", QRectF(0, 10, 64 * cell - 1, 10), 64},
        {"65 columns", QRectF(0, 10, 64 * cell, 10), 0},
        {"65 rows", QRectF(10, 0, 10, 64 * cell), 0},
        {"512 000 points wide", QRectF(-256000, 10, 512000, 10), 0},
        {"beyond the cell numbers", QRectF(2.5e21, -3e21, 10, 10), 0},
        {"far beyond them", QRectF(-1e300, 1e300, 10, 10), 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const auto item = card(k.bounds);
        const SnapIndex index({item});
        EXPECT_EQ(index.buckets().size(), k.buckets);
        // A small lookup at the item's top-left corner (small for the magnitude of its numbers).
        const QPointF corner = item->bounds().topLeft();
        const double d = std::max(1.0, std::abs(corner.x()) * 1e-9 + std::abs(corner.y()) * 1e-9);
        const auto near = index.candidates(QRectF(corner - QPointF(d, d), QSizeF(2 * d, 2 * d)));
        ASSERT_EQ(near.size(), 1u);
        EXPECT_EQ(near.front(), item);
    }

    // A lookup whose own cells lie beyond the numbers still finds what lies inside it.
    const auto plain = card(QRectF(10, 10, 20, 20));
    const SnapIndex index({plain});
    EXPECT_EQ(index.candidates(QRectF(-3e21, -3e21, 6e21, 6e21)).size(), 1u);
    EXPECT_TRUE(index.candidates(QRectF(3e21, 3e21, 1e6, 1e6)).empty());
}
