#include "canvas/CanvasGrid.h"

#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace mosaro;

TEST(CanvasGrid, StepTable)
{
    struct Case
    {
        double cell, zoom, expected;
    };
    const Case cases[] = {
        {100, 1, 50}, // 100 view points is above 96: halved once
        {100, 0.1, 400}, // 10 and 20 view points are below 24: doubled twice
        {100, 0.5, 100}, // 50 view points: as is
        {0.5, 1, 32}, // a cell below 1 starts at 1
        {100, 0.005, 3200}, // a zoom at most 0.01 counts as 0.01
        {100, 0.01, 3200},
        {100, 64, 0.78125},
        {24, 1, 24}, // the bounds themselves are kept
        {96, 1, 96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cell " << c.cell << " zoom " << c.zoom);
        EXPECT_DOUBLE_EQ(CanvasGrid::step(c.cell, c.zoom), c.expected);
    }
}

TEST(CanvasGrid, StepEndsForDegenerateInput)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double cell : {inf, nan, -5.0, 1e300})
        for (double zoom : {inf, nan, 0.0, -1.0, 1e-300, 1.0}) {
            const double s = CanvasGrid::step(cell, zoom);
            EXPECT_TRUE(std::isfinite(s) && s > 0) << cell << " " << zoom;
        }
}

TEST(CanvasGrid, LinePositionsAreMultiplesWithinTheRange)
{
    EXPECT_EQ(CanvasGrid::linePositions(-120, 130, 50), (std::vector<double>{-150, -100, -50, 0, 50, 100}));
    EXPECT_EQ(CanvasGrid::linePositions(0, 100, 50), (std::vector<double>{0, 50, 100}));
    EXPECT_EQ(CanvasGrid::linePositions(10, 20, 50), (std::vector<double>{0}));
    EXPECT_TRUE(CanvasGrid::linePositions(20, 10, 50).empty());
}

TEST(CanvasGrid, LinePositionsEndFarFromTheOriginAndWithoutFiniteExtent)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // So far out that x + step == x: repeated addition would never pass the end.
    const auto start = std::chrono::steady_clock::now();
    const auto far = CanvasGrid::linePositions(1e17, 1e17 + 1e4, 1);
    EXPECT_LE(far.size(), size_t(CanvasGrid::maxLinesPerAxis));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));

    EXPECT_TRUE(CanvasGrid::linePositions(-inf, inf, 50).empty());
    EXPECT_TRUE(CanvasGrid::linePositions(0, inf, 50).empty());
    EXPECT_TRUE(CanvasGrid::linePositions(nan, 10, 50).empty());
    EXPECT_TRUE(CanvasGrid::linePositions(0, 10, 0).empty());
    EXPECT_TRUE(CanvasGrid::linePositions(0, 10, nan).empty());

    // A huge finite range is capped.
    EXPECT_EQ(CanvasGrid::linePositions(-1e12, 1e12, 1).size(), size_t(CanvasGrid::maxLinesPerAxis));

    EXPECT_TRUE(CanvasGrid::lines(QRectF(0, 0, inf, 10), 10).isEmpty());
    const auto both = CanvasGrid::lines(QRectF(-100, -60, 200, 120), 50);
    EXPECT_EQ(both.xs.size(), 5u);
    EXPECT_EQ(both.ys.size(), 4u); // from floor(-60 / 50) * 50 = -100 up to 50
}
