/*
 * Checks the frame around selected cards and the parts a pointer can grab on it: resize handles,
 * the green handle, the outline band and the rotation zones. Tests put cards into a Scene, select
 * them and ask a BoardView that shares the scene, so a change to a card, the camera or the
 * selection shows in the next query. Grab distances are fixed in view points, which is why several
 * tests vary the zoom. What is offered also depends on the kinds of the selected cards and on the
 * board's lock.
 */
#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "support/BoardFixtures.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace mosaro;

namespace {

constexpr double pi = std::numbers::pi;

// A canvas of 800 × 600 view points with the camera at the origin, without a window.
class GizmoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene = std::make_shared<Scene>();
        view = std::make_unique<BoardView>(scene);
        // This size puts the board origin at view point (400, 300), which the expected view
        // coordinates below rely on.
        view->setFrame(QRectF(0, 0, 800, 600));
        scene->camera = Camera{{0, 0}, 1};
    }
    BoardItemPtr add(ItemKind kind, QSizeF size, QPointF center)
    {
        return fixtures::addItem(*scene, kind, size, center);
    }
    // Replaces the selection, so a test can go through several selections in turn.
    void select(std::initializer_list<BoardItemPtr> items) { fixtures::selectItems(*scene, items); }

    std::shared_ptr<Scene> scene;
    std::unique_ptr<BoardView> view;
};

} // namespace

TEST_F(GizmoTest, TheFrameHoldsEveryCardInTheLowestCardsOrientation)
{
    EXPECT_FALSE(view->selectionFrame());

    // Added first, so this is the lowest card and the one whose rotation the frame takes; swapping
    // the two lines would change the test.
    auto a = add(ItemKind::image, {100, 50}, {0, 0});
    auto b = add(ItemKind::image, {100, 50}, {150, 0});
    select({a});
    auto frame = view->selectionFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->center, QPointF(0, 0));
    EXPECT_EQ(frame->size, QSizeF(100, 50));

    select({a, b});
    frame = view->selectionFrame();
    ASSERT_TRUE(frame);
    // The cards span x from -50 to 50 and from 100 to 200, together -50 to 200: width 250 about a
    // centre of 75.
    EXPECT_NEAR(frame->center.x(), 75, 1e-9);
    EXPECT_NEAR(frame->center.y(), 0, 1e-9);
    EXPECT_NEAR(frame->size.width(), 250, 1e-9);
    EXPECT_NEAR(frame->size.height(), 50, 1e-9);
    EXPECT_EQ(frame->rotation, 0);

    // The lowest selected card turned by 45 degrees turns the frame, which still holds the other.
    a->setCardRotation(pi / 4);
    frame = view->selectionFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->rotation, pi / 4);
    // A frame built from b's own values serves only to get its corners. Turned into the selection
    // frame's axes and measured from its centre, each must lie within half the frame's size; the
    // small allowance is for corners right on an edge.
    for (const QPointF& corner : SelectionFrame{b->center(), b->size(), 0}.boardCorners()) {
        const QPointF local = frame->toLocal(corner);
        EXPECT_LE(std::abs(local.x()), frame->size.width() / 2 + 1e-9);
        EXPECT_LE(std::abs(local.y()), frame->size.height() / 2 + 1e-9);
    }
}

TEST_F(GizmoTest, UsableOnlyWhenBigEnoughOnScreen)
{
    // What counts is size times zoom, and both sides must be long enough: 100 × 20 fails on its
    // height, while 10 × 10 at zoom 4 covers 40 view points and passes. Notes get by with less,
    // since 30 is enough for them but not for an image.
    const struct
    {
        const char* name;
        ItemKind kind;
        QSizeF size;
        double zoom;
        bool usable;
    } cases[] = {
        {"a note of 30 × 30", ItemKind::note, {30, 30}, 1, true},
        {"an image of 30 × 30", ItemKind::image, {30, 30}, 1, false},
        {"an image of 36 × 36", ItemKind::image, {36, 36}, 1, true},
        {"wide but flat", ItemKind::image, {100, 20}, 1, false},
        {"small on the board, zoomed in", ItemKind::image, {10, 10}, 4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene->items.clear();
        scene->camera.zoom = c.zoom;
        select({add(c.kind, c.size, {0, 0})});
        EXPECT_EQ(view->selectionGizmoVisibleForTesting(), c.usable);
        // An unusable frame has no green handle and no band.
        EXPECT_EQ(bool(view->greenHandleInfo()), c.usable && c.kind == ItemKind::image);
    }
}

TEST_F(GizmoTest, TheOutlineBandIsSixViewPointsWideOnEachSide)
{
    scene->camera.zoom = 2;
    select({add(ItemKind::image, {100, 100}, {0, 0})});
    // The right edge at board x = 50 is view x = 500; the band reaches 3 board points either side.
    const struct
    {
        double viewX;
        bool on;
    } cases[] = {{500, true}, {494.5, true}, {493.5, false}, {505.5, true}, {506.5, false}, {400, false}};
    // The cases lie half a point to either side of the limits 494 and 506, so whether the limits
    // themselves count is left open. The point at 400 is the middle of the card, which is not part
    // of its outline.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.viewX);
        EXPECT_EQ(view->selectionLineContains(QPointF(c.viewX, 300)), c.on);
    }
    // Locking turns off the hit on the same point that counted above.
    view->setBoardLocked(true);
    EXPECT_FALSE(view->selectionLineContains(QPointF(500, 300)));
}

TEST_F(GizmoTest, RotationZonesKeepTheirDistanceAtEveryZoom)
{
    auto a = add(ItemKind::image, {200, 100}, {0, 0});
    select({a});
    for (double zoom : {0.5, 1.0, 3.0}) {
        SCOPED_TRACE(zoom);
        scene->camera.zoom = zoom;
        const auto frame = view->selectionFrame();
        // The order of the zones matters here: index 0 lies above the top edge and index 5 off the
        // bottom right corner.
        const auto zones = view->rotationHandlePoints(*frame);
        const QPointF top = view->viewPoint({0, -50});
        const QPointF bottomRight = view->viewPoint({100, 50});
        // The gap is added after mapping to the view, so it doesn't scale: the top edge is at view
        // y 275 for zoom 0.5 and at 150 for zoom 3, with the zone at 249 and 124.
        EXPECT_NEAR(zones[0].point.y(), top.y() - 26, 1e-9);
        EXPECT_EQ(zones[0].radius, 10);
        EXPECT_NEAR(zones[5].point.x(), bottomRight.x() + 18, 1e-9);
        EXPECT_NEAR(zones[5].point.y(), bottomRight.y() + 18, 1e-9);
        EXPECT_EQ(zones[5].radius, 12);
    }
}

TEST_F(GizmoTest, HandleSetsAndTheGreenHandleFollowTheSelection)
{
    auto image = add(ItemKind::image, {200, 100}, {0, 0});
    auto note = add(ItemKind::note, {200, 100}, {300, 0});
    auto other = add(ItemKind::note, {200, 100}, {600, 0});

    select({note});
    EXPECT_TRUE(view->handleIndices(*view->selectionFrame()).empty()); // a note not being edited
    // A second note makes the selection resizable as a group, with all eight handles.
    select({note, other});
    EXPECT_EQ(view->handleIndices(*view->selectionFrame()).size(), size_t(8));

    select({image});
    const auto green = view->greenHandleInfo();
    ASSERT_TRUE(green);
    // The green handle sits exactly on the resize handle with index 4, so the two must move
    // together.
    EXPECT_EQ(green->point, view->handleViewPoint(*view->selectionFrame(), 4));
    EXPECT_EQ(green->items.size(), size_t(1));
    // One note among the selected cards is enough to take the green handle away.
    select({image, note});
    EXPECT_FALSE(view->greenHandleInfo());
}

TEST_F(GizmoTest, RotationZonesLieOffTheCornersAndTheTopAndBottomOnly)
{
    auto a = add(ItemKind::image, {420, 300}, {0, 0});
    auto note = add(ItemKind::note, {100, 60}, {600, 0});
    select({a});
    // Four corners plus top and bottom.
    EXPECT_EQ(view->rotationHandlePointsForTesting().size(), size_t(6));
    // At zoom 1 a board point is as long as a view point, so the distance of 18 can be added in
    // board coordinates.
    const double d = 18;
    for (const QPointF corner : {QPointF(-210 - d, -150 - d), QPointF(210 + d, -150 - d),
             QPointF(-210 - d, 150 + d), QPointF(210 + d, 150 + d)})
        EXPECT_TRUE(view->rotationHitForTesting(view->viewPoint(corner))) << corner.x() << ", " << corner.y();
    // These points are 168 away from the nearest corner zones, far beyond their radius of 12.
    for (const QPointF side : {QPointF(-210 - d, 0), QPointF(210 + d, 0)})
        EXPECT_FALSE(view->rotationHitForTesting(view->viewPoint(side)));
    EXPECT_TRUE(view->rotationHitForTesting(view->viewPoint({0, -150 - 26})));

    // None with a note in the selection, nor on a locked board.
    select({a, note});
    EXPECT_TRUE(view->rotationHandlePointsForTesting().empty());
    // The image is selected alone again because the mixed selection has no zones anyway; only then
    // does the miss below show the effect of the lock, at a point that was hit before.
    select({a});
    view->setBoardLocked(true);
    EXPECT_FALSE(view->rotationHitForTesting(view->viewPoint({0, -150 - 26})));
}
