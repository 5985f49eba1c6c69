/*
 * Checks a board canvas without ever showing a window. A test builds a scene, hands it to a view,
 * sizes the view with setFrame and then reads the camera, the view's state or the pixels of a
 * frame drawn into an image. The scene stays shared with the view, so edits made after
 * construction show up in the next render. Timed state, the detail hold and the zoom refinement,
 * clears only while the event loop runs, so those tests wait on a condition.
 */
#include "canvas/BoardView.h"
#include "canvas/AddImagesButton.h"
#include "canvas/DrawDetailState.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

using namespace mosaro;

namespace {

std::shared_ptr<Scene> emptyScene()
{
    return std::make_shared<Scene>();
}

// Draws one frame synchronously at the view's current size, so setFrame must come first. The black
// fill gives pixels the view leaves unpainted a brightness of 0.
QImage render(BoardView& view)
{
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    view.render(&image);
    return image;
}

// Sums the three channels, giving 0 for black up to 765 for white.
int brightness(const QImage& image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    return c.red() + c.green() + c.blue();
}

} // namespace

TEST(BoardView, NewCanvasIsAtRest)
{
    BoardView view(emptyScene());
    EXPECT_TRUE(view.isFlipped());
    EXPECT_FALSE(view.boardLocked());
    EXPECT_FALSE(view.marqueeRect());
    EXPECT_FALSE(view.hoverItemID());
    EXPECT_FALSE(view.editingNoteID());
    EXPECT_FALSE(view.frameResizeItemID());
    EXPECT_TRUE(view.emptyAddButton()->isHidden());
    EXPECT_FALSE(view.detailHold());
    EXPECT_FALSE(view.lastDrawZoom());
    EXPECT_EQ(view.frame(), QRectF());
}

TEST(BoardView, ResizingPinsTheCameraAndHoldsDetail)
{
    auto scene = emptyScene();
    scene->camera = Camera{{0, 0}, 2};
    BoardView view(scene);

    // The first layout from a zero size shifts nothing and holds nothing.
    view.setFrame(QRectF(0, 0, 800, 600));
    EXPECT_EQ(scene->camera.center, QPointF(0, 0));
    EXPECT_FALSE(view.detailHold());

    const QPointF topLeft = view.boardPoint({0, 0});
    view.setFrame(QRectF(0, 0, 1000, 600));
    // Half of the 200 added points is 100, which at zoom 2 is 50 board points; moving the centre
    // by that keeps the top left corner still.
    EXPECT_EQ(scene->camera.center, QPointF(50, 0));
    EXPECT_EQ(view.boardPoint({0, 0}), topLeft);
    EXPECT_TRUE(view.detailHold());
    EXPECT_TRUE(view.detailSettlePending());

    // The same size again changes nothing.
    view.setFrame(QRectF(0, 0, 1000, 600));
    EXPECT_EQ(scene->camera.center, QPointF(50, 0));

    // The hold ends 0.15 s after the last step, never sooner, however late the loop runs.
    QTest::qWait(100);
    // Started before the resize, so the measured time can't come out shorter than the hold itself.
    QElapsedTimer sinceLastStep;
    sinceLastStep.start();
    view.setFrame(QRectF(0, 0, 1000, 500));
    EXPECT_TRUE(view.detailHold());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view.detailHold(); }, 10000));
    EXPECT_GE(sinceLastStep.elapsed(), DrawDetailState::detailSettleDelay * 1000);
    EXPECT_EQ(scene->camera.center, QPointF(50, -25));
}

TEST(BoardView, DegenerateSizesNeitherPinNorHold)
{
    auto scene = emptyScene();
    BoardView view(scene);
    view.setFrame(QRectF(0, 0, 800, 600));
    view.setFrame(QRectF(0, 0, 1, 600));
    EXPECT_EQ(scene->camera.center, QPointF(0, 0));
    EXPECT_FALSE(view.detailHold());
    view.setFrame(QRectF(0, 0, 900, 600));
    // Had the 800 wide layout still been the reference, the centre would have moved by 50.
    EXPECT_EQ(scene->camera.center, QPointF(0, 0));
    EXPECT_FALSE(view.detailHold());
}

TEST(BoardView, LayoutPlacesTheAddButtonAboveTheBottomLeft)
{
    BoardView view(emptyScene());
    view.setFrame(QRectF(0, 0, 640, 480));
    EXPECT_EQ(view.emptyAddButton()->frame(), QRectF(20, 480 - 92, 56, 56));
}

TEST(BoardView, AddButtonShowsExactlyWhileTheBoardIsEmpty)
{
    auto scene = emptyScene();
    BoardView view(scene);
    view.setFrame(QRectF(0, 0, 400, 300));
    render(view);
    // Visibility is brought up to date by drawing, so each change to the items needs a render
    // before the check.
    EXPECT_FALSE(view.emptyAddButton()->isHidden());
    scene->items.push_back(BoardItem::make(ItemKind::note));
    render(view);
    EXPECT_TRUE(view.emptyAddButton()->isHidden());
    scene->items.clear();
    render(view);
    EXPECT_FALSE(view.emptyAddButton()->isHidden());
}

TEST(BoardView, EmptyBoardShowsItsHintAtTheCentre)
{
    auto scene = emptyScene();
    scene->grid.visible = false;
    BoardView view(scene);
    view.setFrame(QRectF(0, 0, 400, 300));
    const QImage empty = render(view);
    scene->items.push_back(BoardItem::make(ItemKind::note));
    // Far outside the 400 by 300 view, the note makes the board non-empty without painting in the
    // compared area.
    scene->items.back()->setCenter({5000, 5000});
    const QImage filled = render(view);
    int differing = 0;
    for (int y = 130; y < 170; ++y)
        for (int x = 100; x < 300; ++x)
            differing += brightness(empty, x, y) > brightness(filled, x, y) + 20;
    EXPECT_GT(differing, 50);
}

TEST(BoardView, FramesArmTheZoomRefinementOnlyOnZoomChanges)
{
    auto scene = emptyScene();
    BoardView view(scene);
    view.setFrame(QRectF(0, 0, 200, 100));
    render(view);
    // The first frame has no earlier zoom to differ from.
    EXPECT_FALSE(view.zoomRefinementPending());
    EXPECT_EQ(view.lastDrawZoom(), 1);
    render(view);
    EXPECT_FALSE(view.zoomRefinementPending());
    scene->camera.zoom = 1.25;
    render(view);
    EXPECT_TRUE(view.zoomRefinementPending());
    EXPECT_EQ(view.lastDrawZoom(), 1.25);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view.zoomRefinementPending(); }, 10000));
}

TEST(BoardView, GridLinesAndDotsFollowTheFlip)
{
    auto scene = emptyScene();
    scene->background = RGBA(0, 0, 0, 1);
    scene->camera = Camera{{0, 0}, 1}; // cell 100 at zoom 1 draws every 50 board points
    scene->items.push_back(BoardItem::make(ItemKind::note));
    // A distant note keeps the empty board's hint and button away from the sampled pixels.
    scene->items.back()->setCenter({1e5, 1e5});
    BoardView view(scene);
    view.setFrame(QRectF(0, 0, 400, 300));

    // Unflipped, board x 0 is view x 200, between lines every 50 points.
    QImage image = render(view);
    // Row 20 is board y -130, between the horizontal lines at -150 and -100, so only a vertical
    // line can light it.
    EXPECT_GT(brightness(image, 200, 20), 0);
    EXPECT_EQ(brightness(image, 225, 20), 0);

    // Flipped about x = 10, board x 0 shows at view x 220, where the lines move.
    scene->boardFlipped = true;
    scene->flipCenterX = 10;
    image = render(view);
    EXPECT_GT(brightness(image, 220, 20), 0);
    EXPECT_EQ(brightness(image, 200, 20), 0);

    // Dots sit on the crossings only.
    scene->boardFlipped = false;
    scene->grid.style = GridStyle::dots;
    image = render(view);
    EXPECT_GT(brightness(image, 200, 150), 0);
    EXPECT_EQ(brightness(image, 200, 125), 0);

    scene->grid.style = GridStyle::none;
    image = render(view);
    EXPECT_EQ(brightness(image, 200, 150), 0);
}

TEST(BoardView, SetCameraCenterKeepsTheBoardPointUnderTheViewPoint)
{
    auto scene = emptyScene();
    scene->boardFlipped = true;
    scene->flipCenterX = 40;
    BoardView view(scene);
    view.setFrame(QRectF(0, 0, 800, 600));
    // The centre is worked out for the zoom passed in, while the camera still has its old one; the
    // two agree once the next line sets 2.5.
    view.setCameraCenter({123, 45}, {10, 500}, 2.5);
    scene->camera.zoom = 2.5;
    const QPointF b = view.boardPoint({10, 500});
    EXPECT_NEAR(b.x(), 123, 1e-9);
    EXPECT_NEAR(b.y(), 45, 1e-9);
}
