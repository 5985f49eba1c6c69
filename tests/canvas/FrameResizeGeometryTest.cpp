#include "canvas/FrameResizeGeometry.h"
#include "board/BoardItem.h"
#include "board/Scene.h"
#include "canvas/HandleScaling.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace mosaro;

namespace {

void expectNear(QPointF actual, QPointF expected, const char* what)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << what;
}

// Where a point of the picture (in unit coordinates of the card's content box) lies on the board:
// the card's centre plus the content offset and the content box turned with the card.
QPointF picturePoint(const BoardItem& item, QPointF unit)
{
    const QSizeF content(item.size().width() * item.contentScale().width(),
        item.size().height() * item.contentScale().height());
    const QPointF local(unit.x() * content.width() + item.contentOffset().x(),
        unit.y() * content.height() + item.contentOffset().y());
    return item.center() + HandleScaling::rotated(local, item.cardRotation());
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
