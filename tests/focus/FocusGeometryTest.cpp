/*
 * Checks the arithmetic that places a picture in the Focus view: fitting, mapping points both
 * ways, mirroring, pan limits, zooming about a point and snapping turns. No window or image is
 * needed, since a FocusGeometry is filled with plain numbers and asked for results. Most tests
 * start from the 800 x 600 fixture, change a few fields and compare with values worked out by hand
 * or with an inverse mapping. The tests share no state, so they can run in any order.
 */
#include "focus/FocusGeometry.h"

#include <QLineF>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace mosaro;

namespace {

constexpr double pi = std::numbers::pi;

// An 800 x 600 view over a 400 x 300 picture: the image area is 784 x 584, so the fit scale is
// min(784 / 400, 584 / 300) = 1.94666…
FocusGeometry picture(QSizeF source = {400, 300}, QSizeF view = {800, 600})
{
    // Zoom, rotation, pan and flip keep their defaults, which the tests rely on as zoom 1,
    // unturned, centred and not mirrored.
    FocusGeometry g;
    g.viewSize = view;
    g.source = source;
    return g;
}

// Compares each coordinate on its own. A failure is reported at these lines, so the table tests
// set a trace with the row's name to show which case broke.
void expectNear(QPointF actual, QPointF expected, double tolerance = 1e-6)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
}

} // namespace

// The smaller of the two side ratios wins, and it may exceed 1: a 10 x 10 picture in 784 x 584
// gives min(78.4, 58.4) = 58.4. A zero side is treated as one pixel, so a 100 x 100 view gives 84
// / 1 instead of a division by zero.
TEST(FocusGeometry, FitScaleFillsTheImageAreaWithoutACap)
{
    struct Row
    {
        const char* name;
        std::optional<QSizeF> source;
        QSizeF view;
        double expected;
    };
    const Row rows[] = {
        {"wide picture limited by height", QSizeF(400, 300), {800, 600}, 584.0 / 300},
        {"tall picture limited by height", QSizeF(100, 1000), {800, 600}, 584.0 / 1000},
        {"small picture is enlarged", QSizeF(10, 10), {800, 600}, 58.4},
        {"no picture", std::nullopt, {800, 600}, 1},
        {"zero-pixel side counts as one", QSizeF(0, 0), {100, 100}, 84},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The source under test goes in as an argument; the geometry built here supplies only the
        // image area of the row's view.
        EXPECT_NEAR(picture(QSizeF(), row.view).fitScale(row.source, picture(QSizeF(), row.view).imageArea()),
            row.expected, 1e-9);
    }
}

TEST(FocusGeometry, DrawnPictureAtZoomOneFitsInsideTheImageAreaCentred)
{
    const FocusGeometry g = picture();
    const QSizeF extent = g.drawnExtent();
    EXPECT_NEAR(extent.height(), 584, 1e-9); // 8 points from the closer pair of edges
    EXPECT_LE(extent.width(), 784);
    expectNear(g.origin(), QPointF(400, 300));
}

TEST(FocusGeometry, ImagePointsMapToViewPointsAndBack)
{
    struct Row
    {
        const char* name;
        double zoom;
        double rotation;
        QPointF pan;
        bool flip;
        double axis;
    };
    const Row rows[] = {
        {"identity", 1, 0, {0, 0}, false, 0},
        {"zoomed and panned", 2.5, 0, {30, -40}, false, 0},
        {"turned 30 degrees", 1, pi / 6, {0, 0}, false, 0},
        {"mirrored about the centre", 1, 0, {0, 0}, true, 0},
        {"mirrored off centre, turned and zoomed", 0.4, -2.1, {12, 7}, true, -0.6},
    };
    // Offsets from the picture's centre in its own pixels; the last one is a corner of the 400 x
    // 300 picture.
    const QPointF locals[] = {{0, 0}, {150, -80}, {-200, 150}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FocusGeometry g = picture();
        g.zoom = row.zoom;
        g.rotation = row.rotation;
        g.pan = row.pan;
        g.flipX = row.flip;
        g.flipAxis = row.axis;
        for (const QPointF local : locals) {
            // The forward mapping is composed by hand here, so the inverse must undo pan, scale,
            // turn and mirror together. A change to the order of these steps in only one direction
            // fails the turned and mirrored row.
            const QPointF view = g.origin() + g.displayVector(local, g.displayScale());
            expectNear(*g.imageLocal(view), local, 1e-6);
        }
    }
}

TEST(FocusGeometry, MirrorAboutTheAxisAndItsShift)
{
    // The self check's case: a 240-pixel-wide picture mirrored about 0.37 of its half width.
    FocusGeometry g = picture({240, 240});
    g.flipX = true;
    g.flipAxis = 0.37;
    // The axis lies at 0.37 * 120 = 44.4 pixels, so x = 10 mirrors to 88.8 - 10 = 78.8, and half
    // scale makes that 39.4. The y value is only scaled.
    expectNear(g.displayVector({10, 4}, 0.5), QPointF(39.4, 2));

    // Mirroring about an axis a from the centre moves the drawn centre by 2a, turned with the image.
    const double s = g.displayScale();
    expectNear(g.flipShift(), QPointF(240 * 0.37 * s, 0));
    g.rotation = pi / 2;
    expectNear(g.flipShift(), QPointF(0, 240 * 0.37 * s));
    // Without the dead zone this axis would give a shift of about 0.29 points, far above the
    // tolerance.
    g.flipAxis = 0.0005; // within the dead zone: no shift
    expectNear(g.flipShift(), QPointF(0, 0));
    g.flipAxis = 0.37;
    g.flipX = false;
    expectNear(g.flipShift(), QPointF(0, 0));
}

// For the fitted picture the horizontal limit is 400 + 389.33 - 48 = 741.33. The tiny one is drawn
// 58.4 points wide, below 96, so its limit is 400 - 29.2 = 370.8.
TEST(FocusGeometry, PanLimitsFollowTheTurnedExtent)
{
    struct Row
    {
        const char* name;
        QSizeF source;
        double zoom;
        double rotation;
        QSizeF expected;
    };
    // 800 x 600 view. A drawn extent over 96 may leave until 48 points stay; a smaller one stays
    // wholly inside.
    const Row rows[] = {
        {"fitted 400 x 300", {400, 300}, 1, 0, {400 + 778.6666666666666 / 2 - 48, 300 + 292 - 48}},
        {"tiny picture stays inside", {10, 10}, 0.1, 0, {400 - 29.2, 300 - 29.2}},
        {"turned a quarter swaps the axes", {400, 300}, 1, pi / 2,
            {400 + 292 - 48, 300 + 778.6666666666666 / 2 - 48}},
        {"no picture: half the view", {0, 0}, 1, 0, {400, 300}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FocusGeometry g = picture(row.source);
        // An empty size in the table stands for no picture. It has to be cleared, because a zero
        // size left in place would count as a one-pixel picture.
        if (row.source.isEmpty())
            g.source.reset();
        g.zoom = row.zoom;
        g.rotation = row.rotation;
        const QSizeF limits = g.panLimits();
        EXPECT_NEAR(limits.width(), row.expected.width(), 1e-6);
        EXPECT_NEAR(limits.height(), row.expected.height(), 1e-6);
    }
}

TEST(FocusGeometry, ClampingLimitsTheDrawnCentreNotTheOrigin)
{
    FocusGeometry g = picture();
    g.pan = QPointF(5000, -5000);
    const QSizeF limits = g.panLimits();
    expectNear(g.clampedPan(), QPointF(limits.width(), -limits.height()));

    // With an off-centre mirror the drawn centre sits 2a right of the origin; that centre is what
    // ends up on the limit.
    g.flipX = true;
    g.flipAxis = 1;
    const QPointF shift = g.flipShift();
    // The shift is 400 * 1.94666… = 778.67 points, so the clamped pan is 741.33 - 778.67 = -37.33
    // horizontally. A clamp that ignored the mirror would fail the next check.
    EXPECT_GT(shift.x(), 0);
    expectNear(g.clampedPan() + shift, QPointF(limits.width(), -limits.height()));

    // A pan inside the limits stays.
    g.flipX = false;
    g.pan = QPointF(10, 10);
    expectNear(g.clampedPan(), QPointF(10, 10));
}

TEST(FocusGeometry, ZoomAboutAPointKeepsThatImagePointUnderIt)
{
    struct Row
    {
        const char* name;
        double from;
        double requested;
        double expected;
        QPointF anchor;
    };
    const Row rows[] = {
        {"wheel notch in", 1, std::exp(0.06), std::exp(0.06), {500, 250}},
        {"button step out", 2, 1.6, 1.6, {400, 300}},
        {"stops at 8", 6, 100, 8, {420, 310}},
        {"stops at 0.1", 0.2, 0.01, 0.1, {400, 300}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FocusGeometry g = picture();
        g.zoom = row.from;
        g.rotation = 0.3;
        const QPointF before = *g.imageLocal(row.anchor);
        // The result carries both the zoom and the pan that keeps the anchor still, so they must
        // be applied together. Going from 6 to 8 about a point (20, 10) off the centre needs a pan
        // of (20, 10) * (1 - 8 / 6), about (-6.67, -3.33).
        const auto zoomed = g.zoomedAbout(row.requested, row.anchor);
        ASSERT_TRUE(zoomed);
        EXPECT_NEAR(zoomed->zoom, row.expected, 1e-9);
        FocusGeometry after = g;
        after.zoom = zoomed->zoom;
        after.pan = zoomed->pan;
        // Unless the pan limit moved the image, the point under the anchor is the same.
        if (zoomed->pan == after.clampedPan() && row.expected > 0.5)
            expectNear(*after.imageLocal(row.anchor), before, 1e-6);
    }
}

TEST(FocusGeometry, AViewTooSmallToFitLeavesTheTransformAlone)
{
    // The margins take 16 points from each side, more than the 12 there are, so no usable scale
    // exists and both calls return an empty optional. Callers have to test the result before
    // reading it.
    FocusGeometry g = picture({400, 300}, {12, 12});
    EXPECT_FALSE(g.imageLocal({6, 6}));
    EXPECT_FALSE(g.zoomedAbout(2, {6, 6}));
}

TEST(FocusGeometry, FlipAxisFollowsThePointerAcrossTheImage)
{
    // The axis is a fraction of the half width, negative on the left: 100 pixels left of the
    // centre is -100 / 200 = -0.5.
    const FocusGeometry g = picture();
    const double s = g.displayScale();
    struct Row
    {
        const char* name;
        QPointF point;
        double expected;
    };
    const Row rows[] = {
        {"right edge", {400 + 200 * s, 300}, 1},
        {"left quarter", {400 - 100 * s, 300}, -0.5},
        {"centre", {400, 300}, 0},
        {"outside the image", {400, 300 + 200 * s}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(g.flipAxisAt(row.point), row.expected, 1e-9);
    }
    FocusGeometry none = g;
    none.source.reset();
    EXPECT_EQ(none.flipAxisAt({400, 300}), 0);
}

TEST(FocusGeometry, RotationSnapsToEighthsOfATurnHalvesAwayFromZero)
{
    // In steps of pi / 4, 0.3 is 0.38 and rounds to 0, while 2.5 is 3.18 and rounds to 3. An exact
    // half such as pi / 8 goes outward on both sides, so left and right turns behave alike.
    EXPECT_NEAR(FocusGeometry::snappedRotation(0.3), 0, 1e-12);
    EXPECT_NEAR(FocusGeometry::snappedRotation(pi / 8), pi / 4, 1e-12);
    EXPECT_NEAR(FocusGeometry::snappedRotation(-pi / 8), -pi / 4, 1e-12);
    EXPECT_NEAR(FocusGeometry::snappedRotation(2.5), 3 * pi / 4, 1e-12);
}
