#include "canvas/HandleScaling.h"
#include "canvas/SelectionFrame.h"

#include <gtest/gtest.h>
#include <cmath>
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
    const struct {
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
        expectNear(c.frame.toBoard(QPointF(0, 0)), c.frame.center);
    }
    // A quarter turn takes the local +x axis to board +y (y grows downward, so clockwise on screen).
    const SelectionFrame turned{{0, 0}, {10, 10}, pi / 2};
    expectNear(turned.toBoard(QPointF(1, 0)), QPointF(0, 1));
}

TEST(SelectionFrame, HandlesRunClockwiseFromTheTopLeftAndAnchorOpposite)
{
    const SelectionFrame frame{{0, 0}, {100, 50}, 0};
    const QPointF expected[] = {{-50, -25}, {0, -25}, {50, -25}, {50, 0}, {50, 25}, {0, 25}, {-50, 25}, {-50, 0}};
    const auto points = frame.handleLocalPoints();
    for (int i = 0; i < SelectionFrame::handleCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(points[size_t(i)], expected[i]);
        EXPECT_EQ(frame.anchorLocal(i), expected[(i + 4) % 8]);
    }
    EXPECT_EQ(frame.anchorLocal(0), QPointF(50, 25));
    EXPECT_EQ(frame.anchorLocal(3), QPointF(-50, 0));
}

TEST(HandleScaling, FactorsOfAHandleDrag)
{
    // A 100 × 50 card centred at the origin; the press lies on the pressed handle.
    const struct {
        const char* name;
        int handle;
        QPointF anchor;
        double rotation;
        QPointF start;
        QPointF current;
        bool keep;
        std::optional<std::pair<double, double>> factors;
    } cases[] = {
        {"right handle twice as far", 3, {-50, 0}, 0, {50, 0}, {150, 0}, false, std::pair(2.0, 1.0)},
        {"right handle keeping aspect", 3, {-50, 0}, 0, {50, 0}, {150, 0}, true, std::pair(2.0, 2.0)},
        {"right handle past the anchor", 3, {-50, 0}, 0, {50, 0}, {-150, 0}, true, std::pair(-1.0, 1.0)},
        {"right handle onto the anchor", 3, {-50, 0}, 0, {50, 0}, {-50, 0}, false, std::pair(0.02, 1.0)},
        {"bottom handle keeping aspect", 5, {0, -25}, 0, {0, 25}, {0, 75}, true, std::pair(2.0, 2.0)},
        {"bottom handle free", 5, {0, -25}, 0, {0, 25}, {0, -75}, false, std::pair(1.0, -1.0)},
        {"corner free", 4, {-50, -25}, 0, {50, 25}, {150, 0}, false, std::pair(2.0, 0.5)},
        {"corner keeps the larger", 4, {-50, -25}, 0, {50, 25}, {150, 0}, true, std::pair(2.0, 2.0)},
        {"corner past the anchor keeps signs", 4, {-50, -25}, 0, {50, 25}, {-250, 0}, true, std::pair(-2.0, 2.0)},
        {"corner onto the anchor", 4, {-50, -25}, 0, {50, 25}, {-50, -25}, true, std::pair(0.02, 0.02)},
        {"tiny factor keeps its sign", 3, {-50, 0}, 0, {50, 0}, {-50.5, 0}, false, std::pair(-0.02, 1.0)},
        {"turned frame measures in its own axes", 3, {0, -50}, pi / 2, {0, 50}, {0, 150}, false, std::pair(2.0, 1.0)},
        {"side press on the anchor line", 3, {-50, 0}, 0, {-50.0005, 10}, {100, 0}, false, std::nullopt},
        {"corner press level with the anchor", 4, {-50, -25}, 0, {50, -25}, {100, 100}, false, std::nullopt},
        {"top press level with the anchor", 1, {0, 25}, 0, {40, 25}, {0, 0}, true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto f = HandleScaling::factors(c.handle, c.anchor, c.rotation, c.start, c.current, c.keep);
        ASSERT_EQ(f.has_value(), c.factors.has_value());
        if (f) {
            EXPECT_NEAR(f->x, c.factors->first, 1e-9);
            EXPECT_NEAR(f->y, c.factors->second, 1e-9);
        }
    }
}

TEST(HandleScaling, PlacementScalesAboutTheAnchorAndKeepsSizesPositive)
{
    const struct {
        const char* name;
        QPointF center;
        QSizeF size;
        QPointF anchor;
        double rotation;
        HandleScaling::Factors f;
        QPointF expectedCenter;
        QSizeF expectedSize;
    } cases[] = {
        {"right handle doubles the width", {0, 0}, {100, 50}, {-50, 0}, 0, {2, 1}, {50, 0}, {200, 50}},
        {"keeping aspect grows about the same middle", {0, 0}, {100, 50}, {-50, 0}, 0, {2, 2}, {50, 0}, {200, 100}},
        {"mirrored through the anchor", {0, 0}, {100, 50}, {-50, 0}, 0, {-1, 1}, {-100, 0}, {100, 50}},
        {"never below four points", {0, 0}, {100, 50}, {-50, 0}, 0, {0.02, 1}, {-49, 0}, {4, 50}},
        {"turned axes", {0, 0}, {100, 50}, {0, -50}, pi / 2, {2, 1}, {0, 50}, {200, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto placed = HandleScaling::place(c.center, c.size, c.anchor, c.rotation, c.f);
        expectNear(placed.center, c.expectedCenter, 1e-9);
        EXPECT_NEAR(placed.size.width(), c.expectedSize.width(), 1e-9);
        EXPECT_NEAR(placed.size.height(), c.expectedSize.height(), 1e-9);
    }
}
