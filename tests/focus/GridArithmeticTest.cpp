/*
 * Checks the arithmetic behind the image grid: where an arrow key lands, how hard a drag near an
 * edge scrolls, how tiles share the width, and which thumbnails a byte limit pushes out.
 * Navigation and autoscroll are static functions of plain numbers. The grid tests set fields on a
 * bare view or fill its cache directly, so nothing is drawn or decoded.
 */
#include "focus/GridAutoscroll.h"
#include "focus/GridNavigator.h"
#include "focus/ImageGridView.h"

#include <gtest/gtest.h>

using namespace mosaro;

TEST(GridNavigator, ArrowMovesInARaggedGrid)
{
    // 10 tiles in rows of 4: 4, 4 and 2.
    struct Row
    {
        const char* name;
        bool vertical;
        int from;
        int delta;
        std::optional<int> expected;
    };
    // The rows hold 0 to 3, 4 to 7, and 8 and 9. Down from 7 would be 11, which does not exist, so
    // it becomes 9. Right from 9 would be 10, also missing; the move goes to that column one row
    // up, 10 - 4 = 6.
    const Row rows[] = {
        {"down to the same column", true, 5, 1, 9},
        {"down into a short row clamps to its last tile", true, 7, 1, 9},
        {"up", true, 9, -1, 5},
        {"up from the first row", true, 1, -1, std::nullopt},
        {"down from the last row", true, 8, 1, std::nullopt},
        {"right past a short row lands above-right", false, 9, 1, 6},
        {"right off the row", false, 3, 1, std::nullopt},
        {"left off the row", false, 8, -1, std::nullopt},
        {"left within the row", false, 6, -1, 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto result = row.vertical ? GridNavigator::verticalTargetIndex(row.from, 10, 4, row.delta)
                                         : GridNavigator::horizontalTargetIndex(row.from, 10, 4, row.delta);
        EXPECT_EQ(result, row.expected);
    }
    // Three tiles make one short row, so there is no row above to fall back on. The next two calls
    // cover zero columns and a start index beyond the last tile; both give no target.
    EXPECT_EQ(GridNavigator::horizontalTargetIndex(2, 3, 4, 1), std::nullopt);
    EXPECT_EQ(GridNavigator::verticalTargetIndex(0, 10, 0, 1), std::nullopt);
    EXPECT_EQ(GridNavigator::verticalTargetIndex(12, 10, 4, 1), std::nullopt);
}

TEST(GridAutoscroll, DepthStepAndSpeed)
{
    // The visible range runs from 100 to 700 and the zone is capped at 32, so the zones end at 132
    // and begin at 668. A pointer at 678 is 10 deep; one at 70 gives 70 - 132 = -62, as depth
    // keeps growing outside the view. Negative means towards the top.
    const QRectF visible(0, 100, 300, 600);
    EXPECT_EQ(GridAutoscroll::depth(400, visible), 0);
    EXPECT_EQ(GridAutoscroll::depth(700 - 22, visible), 10);
    EXPECT_EQ(GridAutoscroll::depth(70, visible), -62);
    EXPECT_EQ(GridAutoscroll::depth(50, QRectF(0, 0, 10, 0)), 0);
    // The zone is a third of the height, between 1 and 32 points.
    EXPECT_EQ(GridAutoscroll::depth(0, QRectF(0, 0, 10, 60)), -20);
    EXPECT_EQ(GridAutoscroll::depth(0, QRectF(0, 0, 10, 2)), -1);

    EXPECT_EQ(GridAutoscroll::delta(400, visible), 0);
    // Half a point into the zone already gives a step of 2, while 132 points give no more than 20.
    EXPECT_EQ(GridAutoscroll::delta(700 - 31.5, visible), 2);
    EXPECT_EQ(GridAutoscroll::delta(800, visible), 20);
    EXPECT_EQ(GridAutoscroll::delta(0, visible), -20);

    // At the same depth, halving the second argument from 0.15 to 0.075 halves the speed. Zero for
    // either argument gives no movement, and the sign follows the depth.
    EXPECT_DOUBLE_EQ(GridAutoscroll::velocity(10, 0.15), 700);
    EXPECT_DOUBLE_EQ(GridAutoscroll::velocity(-62, 1), -2400);
    EXPECT_DOUBLE_EQ(GridAutoscroll::velocity(10, 0.075), 350);
    EXPECT_DOUBLE_EQ(GridAutoscroll::velocity(10, 0), 0);
    EXPECT_DOUBLE_EQ(GridAutoscroll::velocity(0, 1), 0);
}

TEST(ImageGridView, MetricsFollowWidthAndTileScale)
{
    struct Row
    {
        const char* name;
        double width;
        double scale;
        int items;
        ImageGridView::Metrics expected;
    };
    // 24 points of the width are padding: 4 x 120 + 3 x 32 = 576. Tile height is 0.8 of tile
    // width. Ten items in four columns need three rows, so two gaps of 10 and a padding of 20 join
    // 3 x 96. An empty grid still gets the height of one row, and a width below the padding gives
    // a tile 1 wide instead of a negative one.
    const Row rows[] = {
        {"600 wide at scale 1", 600, 1, 10, {4, 120, 32, 96, 3 * 96 + 20 + 20}},
        {"600 wide at scale 1.8", 600, 1.8, 0, {2, 216, 144, 172.8, 172.8 + 20}},
        {"100 wide: one column", 100, 1, 1, {1, 76, 0, 60.8, 60.8 + 20}},
        {"narrower than the padding", 10, 1, 1, {1, 1, 0, 0.8, 0.8 + 20}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ImageGridView grid;
        grid.tileScale = row.scale;
        // The entries are null pointers; metrics() needs just their number.
        grid.items.resize(size_t(row.items));
        const auto m = grid.metrics(row.width);
        EXPECT_EQ(m.columns, row.expected.columns);
        EXPECT_NEAR(m.tileWidth, row.expected.tileWidth, 1e-9);
        EXPECT_NEAR(m.spacing, row.expected.spacing, 1e-9);
        EXPECT_NEAR(m.tileHeight, row.expected.tileHeight, 1e-9);
        EXPECT_NEAR(m.contentHeight, row.expected.contentHeight, 1e-9);
    }
}

TEST(ImageGridView, ThumbnailCacheDropsTheOldestButNeverTheNewest)
{
    ImageGridView grid;
    const ItemID a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid();
    // Integer division rounds down, so three thirds stay within the limit. Adding c makes four
    // thirds; dropping a, the oldest, brings the total back to three. The sizes are passed in, so
    // null pictures do.
    const qint64 third = ImageGridView::thumbnailByteLimit / 3;
    grid.cacheThumbnail(nullptr, a, third);
    grid.cacheThumbnail(nullptr, b, third);
    EXPECT_EQ(grid.thumbnailCount(), 2);
    grid.cacheThumbnail(nullptr, c, 2 * third);
    EXPECT_EQ(grid.thumbnailCount(), 2); // a went
    EXPECT_EQ(grid.thumbnailBytes(), 3 * third);
    const ItemID huge = QUuid::createUuid();
    // This entry is over the limit by itself. The others go, but it stays, so the total may exceed
    // the limit while a single entry is left.
    grid.cacheThumbnail(nullptr, huge, 2 * ImageGridView::thumbnailByteLimit);
    EXPECT_EQ(grid.thumbnailCount(), 1);
    EXPECT_EQ(grid.thumbnailBytes(), 2 * ImageGridView::thumbnailByteLimit);
    grid.clearPreviewCache();
    EXPECT_EQ(grid.thumbnailCount(), 0);
    EXPECT_EQ(grid.thumbnailBytes(), 0);
}
