/*
 * Checks the arithmetic behind resizing a selection. SelectionFrame converts between board points
 * and points local to a turned frame, and gives the handles with their opposite anchors.
 * HandleScaling then takes such an anchor, a rotation and a pair of factors and gives the new
 * center and size. The cases use plain numbers that can be worked out by hand.
 */
#include "canvas/HandleScaling.h"
#include "canvas/SelectionFrame.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace mosaro;

namespace {

constexpr double pi = std::numbers::pi;

void expectNear(QPointF actual, QPointF expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
}

} // namespace

TEST(SelectionFrame, LocalAndBoardPointsRoundTrip)
{
    const struct
    {
        const char* name;
        SelectionFrame frame;
        QPointF point;
    } cases[] = {
        {"unturned", {{10, 20}, {100, 50}, 0}, {3, -7}},
        {"quarter turn", {{-40, 5}, {30, 80}, pi / 2}, {12, 44}},
        {"odd angle", {{1e4, -3e3}, {7, 9}, 0.37}, {-250, 18}},
        {"negative angle", {{0, 0}, {1, 1}, -2.5}, {0.5, -0.25}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectNear(c.frame.toLocal(c.frame.toBoard(c.point)), c.point, 1e-7);
        // The local origin is the frame's middle, so it must land on the center at any rotation.
        expectNear(c.frame.toBoard(QPointF(0, 0)), c.frame.center);
    }
    // A quarter turn takes the local +x axis to board +y (y grows downward, so clockwise on screen).
    const SelectionFrame turned{{0, 0}, {10, 10}, pi / 2};
    expectNear(turned.toBoard(QPointF(1, 0)), QPointF(0, 1));
}

TEST(SelectionFrame, HandlesRunClockwiseFromTheTopLeftAndAnchorOpposite)
{
    const SelectionFrame frame{{0, 0}, {100, 50}, 0};
    const QPointF expected[]
        = {{-50, -25}, {0, -25}, {50, -25}, {50, 0}, {50, 25}, {0, 25}, {-50, 25}, {-50, 0}};
    const auto points = frame.handleLocalPoints();
    for (int i = 0; i < SelectionFrame::handleCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(points[size_t(i)], expected[i]);
        // With eight handles, the opposite one is four further on, wrapping round: handle 6 at
        // (-50, 25) is anchored at handle 2, (50, -25).
        EXPECT_EQ(frame.anchorLocal(i), expected[(i + 4) % 8]);
    }
    EXPECT_EQ(frame.anchorLocal(0), QPointF(50, 25));
    EXPECT_EQ(frame.anchorLocal(3), QPointF(-50, 0));
}

TEST(HandleScaling, PlacementScalesAboutTheAnchorAndKeepsSizesPositive)
{
    const struct
    {
        const char* name;
        QPointF center;
        QSizeF size;
        QPointF anchor;
        double rotation;
        // Factors along the frame's own axes, not the board's. In the turned case the center lies
        // (0, 50) from the anchor, which is (50, 0) locally; doubling x gives (100, 0), or (0,
        // 100) on the board, so the center ends at (0, 50).
        QPointF f;
        QPointF expectedCenter;
        QSizeF expectedSize;
    } cases[] = {
        {"right handle doubles the width", {0, 0}, {100, 50}, {-50, 0}, 0, {2, 1}, {50, 0}, {200, 50}},
        {"keeping aspect grows about the same middle", {0, 0}, {100, 50}, {-50, 0}, 0, {2, 2}, {50, 0},
            {200, 100}},
        {"mirrored through the anchor", {0, 0}, {100, 50}, {-50, 0}, 0, {-1, 1}, {-100, 0}, {100, 50}},
        {"never below four points", {0, 0}, {100, 50}, {-50, 0}, 0, {0.02, 1}, {-49, 0}, {4, 50}},
        {"turned axes", {0, 0}, {100, 50}, {0, -50}, pi / 2, {2, 1}, {0, 50}, {200, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectNear(HandleScaling::scaledCenter(c.center, c.anchor, c.rotation, c.f), c.expectedCenter, 1e-9);
        // Size and center treat the factor differently. For 0.02 the width would be 2 and is
        // raised to 4, but the center still uses 0.02: -50 + 50 * 0.02 = -49. For -1 the center
        // crosses the anchor to -100 while the width stays 100.
        const QSizeF size = HandleScaling::scaledSize(c.size, c.f);
        EXPECT_NEAR(size.width(), c.expectedSize.width(), 1e-9);
        EXPECT_NEAR(size.height(), c.expectedSize.height(), 1e-9);
    }
}
