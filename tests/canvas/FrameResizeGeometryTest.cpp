#include "canvas/FrameResizeGeometry.h"
#include "board/BoardItem.h"
#include "board/PicturePlacement.h"
#include "board/Renderer.h"
#include "board/Scene.h"
#include "canvas/HandleScaling.h"
#include "platform/Image.h"
#include "support/FrameHandleDrag.h"

#include <QImage>
#include <QLineF>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace mosaro;
using mosaro::fixtures::dragHandle;
using mosaro::fixtures::HandleDrag;

namespace {

void expectNear(QPointF actual, QPointF expected, const char* what)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << what;
}

// Where a point of the picture lies on the board, `unit` running from (-0.5, -0.5) at its top-left
// corner to (0.5, 0.5) at its bottom-right, as the renderer places it.
QPointF picturePoint(const BoardItem& item, QPointF unit)
{
    const QRectF drawn = PicturePlacement::drawnRect(item);
    return PicturePlacement::pictureToBoard(item).map(
        drawn.center() + QPointF(unit.x() * drawn.width(), unit.y() * drawn.height()));
}

double farthestMove(const std::array<QPointF, 4>& before, const std::array<QPointF, 4>& after)
{
    double d = 0;
    for (size_t i = 0; i < before.size(); ++i)
        d = std::max(d, QLineF(before[i], after[i]).length());
    return d;
}

// A picture whose every region differs: red grows to the right, green downwards, and blue marks
// a checkerboard of 8-pixel squares, so a picture that moves, turns or mirrors changes its pixels.
ImageRef gradientPicture()
{
    QImage image(64, 32, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 8, ((x / 8 + y / 8) % 2) * 255));
    return Image::fromPixels(image);
}

QImage render(BoardItem& item, QSize canvas)
{
    QImage image(canvas, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    Renderer::drawItem(item, painter);
    painter.end();
    return image;
}

int channelDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
        std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
}

} // namespace

TEST(HandleScaling, FactorsByHandleKind)
{
    struct Case
    {
        const char* name;
        int handle;
        QPointF start;
        QPointF current;
        bool keep;
        std::optional<QPointF> factors;
    } cases[] = {
        {"right handle doubles", 3, {100, 0}, {200, 0}, false, QPointF(2, 1)},
        {"right handle with keep", 3, {100, 0}, {200, 0}, true, QPointF(2, 2)},
        {"right handle past the anchor", 3, {100, 0}, {-50, 0}, true, QPointF(-0.5, 0.5)},
        {"bottom handle", 5, {0, 50}, {0, 25}, false, QPointF(1, 0.5)},
        {"corner with keep takes the larger", 4, {100, 50}, {200, 25}, true, QPointF(2, 2)},
        {"corner onto the anchor", 4, {100, 50}, {0, 0}, false, QPointF(0.02, 0.02)},
        {"tiny negative keeps its sign", 4, {100, 100}, {-1, 1}, false, QPointF(-0.02, 0.02)},
        {"press on the anchor line", 3, {0.0005, 20}, {200, 0}, false, std::nullopt},
        {"corner needs both axes", 0, {100, 0}, {200, 50}, false, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto f = HandleScaling::factors(c.handle, {0, 0}, 0, c.start, c.current, c.keep);
        ASSERT_EQ(f.has_value(), c.factors.has_value()) << c.name;
        if (f)
            expectNear(*f, *c.factors, c.name);
    }
    // In a turned frame the axes turn too: the right handle of a card turned by 90 degrees points
    // down the board.
    const auto turned = HandleScaling::factors(3, {0, 0}, std::numbers::pi / 2, {0, 100}, {0, 150}, false);
    ASSERT_TRUE(turned);
    expectNear(*turned, {1.5, 1}, "turned frame");
}

TEST(FrameResizeGeometry, HandlePointsAndAnchorsOfATurnedCard)
{
    BoardItem item(ItemKind::image);
    item.setCenter({10, 20});
    item.setSize({100, 50});
    item.setCardRotation(std::numbers::pi / 2);
    expectNear(FrameResizeGeometry::handleBoardPoint(item, 4), {10 - 25, 20 + 50}, "bottom-right");
    expectNear(
        FrameResizeGeometry::anchor(item, 4), FrameResizeGeometry::handleBoardPoint(item, 0), "anchor of 4");
    expectNear(
        FrameResizeGeometry::anchor(item, 3), FrameResizeGeometry::handleBoardPoint(item, 7), "anchor of 3");
}

TEST(FrameResizeGeometry, DragKeepsThePictureInPlace)
{
    for (double turn : {0.0, 0.4, -2.0}) {
        Scene scene;
        scene.items.push_back(BoardItem::make(ItemKind::image));
        BoardItem& item = *scene.items.back();
        item.setCenter({30, -10});
        item.setSize({200, 100});
        item.setCardRotation(turn);
        item.setContentScale({1.2, 1.1});
        item.setContentOffset({5, -3});
        item.setFocusZoom(3);
        const QPointF corner = picturePoint(item, {0.5, 0.5});
        const QPointF middle = picturePoint(item, {-0.1, 0.2});
        const FrameResizeOriginal original = FrameResizeOriginal::of(item);

        // The right handle dragged half way towards the anchor: the card narrows, the picture stays.
        const QPointF anchor = FrameResizeGeometry::anchor(item, 3);
        FrameResizeGeometry::applyDrag(item, original, anchor, turn, {0.5, 1});
        EXPECT_NEAR(item.size().width(), 100, 1e-9);
        EXPECT_NEAR(item.size().height(), 100, 1e-9);
        EXPECT_NEAR(item.contentScale().width(), 2.4, 1e-9);
        expectNear(picturePoint(item, {0.5, 0.5}), corner, "picture corner stays");
        expectNear(picturePoint(item, {-0.1, 0.2}), middle, "picture point stays");
        expectNear(FrameResizeGeometry::anchor(item, 3), anchor, "anchor stays");
        EXPECT_EQ(item.focusZoom(), 1) << "the Focus view follows the board";

        // Past the anchor the card mirrors its position but never its size, and stays 4 wide.
        FrameResizeGeometry::applyDrag(item, original, anchor, turn, {-0.02, 1});
        EXPECT_NEAR(item.size().width(), 4, 1e-9);
        expectNear(picturePoint(item, {0.5, 0.5}), corner, "picture stays past the anchor");

        // The record puts every field back.
        original.restore(scene);
        EXPECT_EQ(item.size(), QSizeF(200, 100));
        EXPECT_EQ(item.center(), QPointF(30, -10));
        EXPECT_EQ(item.contentScale(), QSizeF(1.2, 1.1));
        EXPECT_EQ(item.contentOffset(), QPointF(5, -3));
        EXPECT_EQ(item.focusZoom(), 3);
    }
}

// The picture is drawn turned by its own rotation and mirrored inside the card, which is turned by
// its card rotation; whatever the combination, a handle drag moves the card's edges only.
TEST(FrameResizeGeometry, HandleDragsKeepThePictureOnTheBoardUnderEveryTurnAndMirror)
{
    constexpr double degree = std::numbers::pi / 180;
    const HandleDrag drags[] = {
        {"right edge inwards", 3, {-70, 10}},
        {"bottom-right corner outwards", 4, {35, 25}},
        {"top-left corner inwards, proportions kept", 0, {30, 12}, true},
        {"top edge downwards", 1, {5, 30}},
        {"left edge dragged far right", 7, {260, -5}},
    };
    for (bool flip : {false, true})
        for (double rotation : {0.0, 30 * degree, 90 * degree, 180 * degree, -135 * degree})
            for (double cardRotation : {0.0, 30 * degree, 90 * degree, -60 * degree})
                for (const HandleDrag& drag : drags) {
                    BoardItem item(ItemKind::image);
                    item.setCenter({30, -10});
                    item.setSize({200, 100});
                    item.setCardRotation(cardRotation);
                    item.setRotation(rotation);
                    item.setFlipX(flip);
                    item.setContentZoom(1.5);
                    item.setContentScale({1.2, 0.9});
                    item.setContentOffset({7, -4});
                    const auto before = PicturePlacement::boardCorners(item);
                    ASSERT_TRUE(dragHandle(item, drag));
                    EXPECT_LT(farthestMove(before, PicturePlacement::boardCorners(item)), 1e-6)
                        << drag.name << ", flip " << flip << ", picture turned " << rotation / degree
                        << ", card turned " << cardRotation / degree;
                }
}

// What the renderer draws inside the new frame is what it drew there before the drag; the side
// the frame left is empty.
TEST(FrameResizeGeometry, RenderedPictureStaysUnderAResizedFrame)
{
    constexpr double degree = std::numbers::pi / 180;
    struct Case
    {
        const char* name;
        double rotation;
        double cardRotation;
        HandleDrag drag;
    } cases[] = {
        {"mirrored, picture and card turned by 30 degrees", 30 * degree, 30 * degree,
            {"right edge", 3, {-60, 0}}},
        {"mirrored, picture turned a quarter", 90 * degree, 0, {"bottom-right corner", 4, {-50, -20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardItem item(ItemKind::image);
        item.setImage(gradientPicture());
        item.setCenter({200, 200});
        item.setSize({240, 120});
        item.setCardRotation(c.cardRotation);
        item.setRotation(c.rotation);
        item.setFlipX(true);
        item.setContentZoom(1.4);
        const QImage before = render(item, {400, 400});
        const QRectF oldBounds = item.bounds();
        ASSERT_TRUE(dragHandle(item, c.drag));
        const QImage after = render(item, {400, 400});

        int inside = 0, changedInside = 0, shownOutside = 0, left = 0;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 400; ++x) {
                const QPointF centre(x + 0.5, y + 0.5);
                // Pixels on the card's antialiased edges are left out.
                if (item.hitTest(centre, -2)) {
                    ++inside;
                    if (channelDistance(before.pixel(x, y), after.pixel(x, y)) > 12)
                        ++changedInside;
                } else if (!item.hitTest(centre, 2) && oldBounds.contains(centre)) {
                    ++left;
                    if (qAlpha(after.pixel(x, y)) != 0)
                        ++shownOutside;
                }
            }
        ASSERT_GT(inside, 5000);
        ASSERT_GT(left, 2000);
        // Nearest-pixel sampling may pick the neighbouring pixel where a pixel centre falls on a
        // source pixel's edge; a moved picture changes nearly all of them.
        EXPECT_LT(changedInside, inside / 100) << "of " << inside;
        EXPECT_EQ(shownOutside, 0);
    }
}

TEST(FrameResizeGeometry, ConfirmBarPlacement)
{
    const QRectF bounds(0, 0, 800, 600);
    struct Case
    {
        const char* name;
        QRectF card;
        QRectF bar;
    } cases[] = {
        {"below the card, centred", QRectF(300, 100, 200, 100), QRectF(306, 214, 188, 30)},
        {"above a card near the bottom", QRectF(300, 500, 200, 80), QRectF(306, 456, 188, 30)},
        {"8 from the right edge", QRectF(700, 100, 200, 100), QRectF(604, 214, 188, 30)},
        {"8 from the left edge", QRectF(-300, 100, 200, 100), QRectF(8, 214, 188, 30)},
        {"a card filling the view: no room below, clamped to the top", QRectF(0, 0, 800, 600),
            QRectF(306, 8, 188, 30)},
    };
    for (const auto& c : cases) {
        const ConfirmBarMetrics m = FrameResizeGeometry::confirmBar(c.card, bounds);
        EXPECT_EQ(m.bar, c.bar) << c.name;
        EXPECT_EQ(m.apply, QRectF(c.bar.left() + 5, c.bar.top() + 5, 86, 20)) << c.name;
        EXPECT_EQ(m.cancel, QRectF(c.bar.left() + 97, c.bar.top() + 5, 86, 20)) << c.name;
    }
    // A canvas narrower than the bar: the far edge wins.
    EXPECT_EQ(FrameResizeGeometry::confirmBar(QRectF(0, 0, 50, 50), QRectF(0, 0, 100, 300)).bar.left(),
        100 - 8 - 188);
}
