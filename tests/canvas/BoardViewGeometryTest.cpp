/*
 * Checks the arithmetic between view points and board points: the middle of the view shows the
 * camera centre, distances scale by the zoom, and a flipped board mirrors x about an axis. The
 * tests build plain BoardViewGeometry values without a window and compare results with numbers
 * worked out by hand, or with what boardPoint and viewPoint give for the same place. Those two
 * mappings must undo each other, and the camera moves, resizes and transform are held to them.
 */
#include "canvas/BoardViewGeometry.h"
#include "board/Scene.h"

#include <gtest/gtest.h>

using namespace mosaro;

namespace {

BoardViewGeometry geometry(QPointF center, double zoom, QSizeF bounds, bool flipped = false, double flipX = 0)
{
    // The values go in by position: view size, camera, flip flag, mirror axis. OfReadsTheScene
    // checks the same four by name.
    return BoardViewGeometry{bounds, Camera{center, zoom}, flipped, flipX};
}

void expectNear(QPointF a, QPointF b, double tolerance = 1e-9)
{
    EXPECT_NEAR(a.x(), b.x(), tolerance);
    EXPECT_NEAR(a.y(), b.y(), tolerance);
}

} // namespace

TEST(BoardViewGeometry, MapsViewPointsToBoardPoints)
{
    // The middle (400, 300) shows the camera centre, so the corner (0, 0) lies 400 to its left and
    // 300 above it; y grows downwards in both spaces.
    const auto g = geometry({0, 0}, 1, {800, 600});
    expectNear(g.boardPoint({400, 300}), {0, 0});
    expectNear(g.boardPoint({0, 0}), {-400, -300});

    // The offset from the middle is divided by the zoom and added to the centre: x is 10 + (500 -
    // 400) / 2 = 60.
    const auto zoomed = geometry({10, 20}, 2, {800, 600});
    expectNear(zoomed.boardPoint({500, 300}), {60, 20});
    expectNear(zoomed.viewPoint({60, 20}), {500, 300});
}

TEST(BoardViewGeometry, RoundTripsFlippedAndUnflipped)
{
    const QPointF boardPoints[] = {{0, 0}, {123.5, -77}, {-1e6, 3e5}, {100, 100}};
    for (bool flipped : {false, true}) {
        const auto g = geometry({37, -12}, 0.37, {1280, 720}, flipped, 100);
        for (QPointF b : boardPoints) {
            // Doubles near 1e6 lie about 1e-10 apart, and dividing by the zoom of 0.37 enlarges
            // rounding errors, hence a tolerance wider than the default.
            expectNear(g.boardPoint(g.viewPoint(b)), b, 1e-6);
            const QPointF v(17.25, 700);
            expectNear(g.viewPoint(g.boardPoint(v)), v, 1e-6);
        }
    }
}

TEST(BoardViewGeometry, FlipMirrorsBoardXAboutTheAxis)
{
    const auto plain = geometry({0, 0}, 1.5, {800, 600});
    const auto flipped = geometry({0, 0}, 1.5, {800, 600}, true, 100);
    // Board x 0 on the flipped board lies where board x 200 lies unflipped.
    expectNear(flipped.viewPoint({0, 50}), plain.viewPoint({200, 50}));

    // Ignoring the flip differs from the real mapping only in x, and only while flipped.
    const QPointF v(123, 456);
    EXPECT_EQ(plain.boardPointIgnoringFlip(v), plain.boardPoint(v));
    // Here x is (123 - 400) / 1.5, about -184.7, without the flip and 200 + 184.7 = 384.7 with it.
    EXPECT_NE(flipped.boardPointIgnoringFlip(v).x(), flipped.boardPoint(v).x());
    EXPECT_EQ(flipped.boardPointIgnoringFlip(v).y(), flipped.boardPoint(v).y());
}

TEST(BoardViewGeometry, ViewRectIsNormalisedOnAFlippedBoard)
{
    const auto flipped = geometry({0, 0}, 2, {800, 600}, true, 0);
    // The right edge x = 40 mirrors to -40, which is view x 400 - 80 = 320 and becomes the left
    // side. Without sorting the edges the width would come out as -60.
    const QRectF r = flipped.viewRect(QRectF(10, 20, 30, 40));
    EXPECT_DOUBLE_EQ(r.width(), 60);
    EXPECT_DOUBLE_EQ(r.height(), 80);
    expectNear(r.topLeft(), flipped.viewPoint({40, 20}));
}

TEST(BoardViewGeometry, CameraCenterKeepingPutsTheBoardPointUnderTheViewPoint)
{
    for (bool flipped : {false, true}) {
        auto g = geometry({5, 5}, 1, {640, 480}, flipped, -30);
        const QPointF board(250, -75);
        const QPointF view(100, 400);
        // The centre is worked out for zoom 3 while the camera still has zoom 1, so it only fits
        // once the zoom below is set too. Unflipped, x is 250 + 220 / 3, about 323.3.
        g.camera.center = g.cameraCenterKeeping(board, view, 3.0);
        g.camera.zoom = 3;
        expectNear(g.boardPoint(view), board, 1e-9);
    }
}

TEST(BoardViewGeometry, NoteCenterKeepingVisible)
{
    // The view covers board x from -400 to 400. With 12 points of padding, a note 100 wide can
    // have its centre no further right than 338.
    const auto g = geometry({0, 0}, 1, {800, 600});
    // Fully inside keeps its centre.
    expectNear(g.noteCenterKeepingVisible({10, 10}, {100, 50}), {10, 10});
    // Off to the right is pulled in so its edge lies at the padding.
    expectNear(g.noteCenterKeepingVisible({1000, 0}, {100, 50}), {400 - 12 - 50, 0});
    // Wider than the view: centred horizontally, vertical rule unchanged.
    expectNear(g.noteCenterKeepingVisible({-900, 5}, {2000, 50}), {0, 5});
    // On a flipped board the view's left edge is the board's right: the rule still holds.
    const auto flipped = geometry({0, 0}, 1, {800, 600}, true, 0);
    // The axis runs through the camera centre, so the view still covers -400 to 400 and the limit
    // stays 338.
    expectNear(flipped.noteCenterKeepingVisible({1000, 0}, {100, 50}), {400 - 12 - 50, 0});
}

TEST(BoardViewGeometry, CameraPinningTable)
{
    struct Case
    {
        const char* name;
        QPointF center;
        double zoom;
        QSizeF oldSize, newSize;
        QPointF expected;
    };
    // A changed size moves the centre by (newSize - oldSize) / (2 * zoom): 200 more points at zoom
    // 2 add 50, while 200 and 100 fewer take off 50 and 25. A side of zero or one point, before or
    // after, leaves the centre alone, and so does a zoom of zero, which could not be divided by.
    const Case cases[] = {
        {"grow wider at zoom 2", {0, 0}, 2, {800, 600}, {1000, 600}, {50, 0}},
        {"shrink at zoom 2", {10, -5}, 2, {1000, 500}, {800, 400}, {-40, -30}},
        {"grow back", {-40, -30}, 2, {800, 400}, {1000, 500}, {10, -5}},
        {"first layout from zero", {3, 4}, 1, {0, 0}, {1000, 500}, {3, 4}},
        {"from a width of one", {3, 4}, 1, {1, 600}, {1000, 600}, {3, 4}},
        {"to a width of one", {3, 4}, 1, {800, 600}, {1, 600}, {3, 4}},
        {"same size", {3, 4}, 1, {800, 600}, {800, 600}, {3, 4}},
        {"zero zoom", {3, 4}, 0, {800, 600}, {900, 600}, {3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectNear(BoardViewGeometry::cameraCenterPinned(c.center, c.zoom, c.oldSize, c.newSize), c.expected);
    }
    // Pinning keeps the board point under the top-left corner.
    auto before = geometry({12, 34}, 1.7, {900, 700});
    auto after = before;
    after.boundsSize = {1300, 500};
    // The centre moves by 400 / 3.4 and -200 / 3.4, about (117.6, -58.8), which is just how far
    // the view's half size changed in board points.
    after.camera.center = BoardViewGeometry::cameraCenterPinned(
        before.camera.center, 1.7, before.boundsSize, after.boundsSize);
    expectNear(after.boardPoint({0, 0}), before.boardPoint({0, 0}), 1e-9);
}

TEST(BoardViewGeometry, VisibleAndKeepRectangles)
{
    const auto g = geometry({0, 0}, 2, {800, 600});
    // 40 view points of margin are 20 board points at zoom 2.
    EXPECT_EQ(g.visibleRect(), QRectF(-220, -170, 440, 340));
    // Each side moves out by 35 % of the rectangle's own length in that direction: 35 for the
    // width of 100, 70 for the height of 200.
    EXPECT_EQ(BoardViewGeometry::keepRect(QRectF(0, 0, 100, 200)), QRectF(-35, -70, 170, 340));

    // Flipped about a far axis: the visible rectangle is the mirror, still a proper rectangle.
    const auto flipped = geometry({0, 0}, 2, {800, 600}, true, 500);
    // The range -220 to 220 mirrored about 500 is 780 to 1220, so the left edge is the mirror of
    // the old right one.
    EXPECT_EQ(flipped.visibleRect(), QRectF(1000 - 220, -170, 440, 340));
}

TEST(BoardViewGeometry, BoardTransformAgreesWithViewPoint)
{
    for (bool flipped : {false, true}) {
        const auto g = geometry({-20, 45}, 0.8, {1024, 768}, flipped, 33);
        // The single matrix has to include centring, zoom and mirror in the right order. Board x 0
        // lands at 512 + 20 * 0.8 = 528 unflipped, and at 512 + (66 + 20) * 0.8 = 580.8 when
        // mirrored about 33.
        const QTransform t = g.boardTransform();
        for (QPointF b : {QPointF(0, 0), QPointF(300, -200), QPointF(-1000, 7)})
            expectNear(t.map(b), g.viewPoint(b), 1e-9);
    }
}

TEST(BoardViewGeometry, OfReadsTheScene)
{
    Scene scene;
    scene.camera = Camera{{1, 2}, 3};
    scene.boardFlipped = true;
    scene.flipCenterX = 9;
    // The scene supplies camera and flip, the caller the view size.
    const auto g = BoardViewGeometry::of(scene, {10, 20});
    EXPECT_EQ(g.camera, scene.camera);
    EXPECT_TRUE(g.boardFlipped);
    EXPECT_EQ(g.flipCenterX, 9);
    EXPECT_EQ(g.boundsSize, QSizeF(10, 20));
}
