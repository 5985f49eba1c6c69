/*
 * Checks the layout of the hover controls as plain numbers, with no window. controlMetrics picks
 * the bar's place and button size from the canvas and an optional overlay, controlRects turns them
 * into an ordered list of rectangles, and controlAt finds the enabled control at a point in that
 * list. moveControlRect places the separate move button. The order of the list matters, since the
 * first enabled hit wins.
 */
#include "canvas/HoverControlGeometry.h"
#include "board/BoardItem.h"

#include <gtest/gtest.h>

using namespace mosaro;
using namespace mosaro::HoverControlGeometry;

namespace {

struct MetricsCase
{
    const char* name;
    QRectF bounds;
    // None when nothing lies over the canvas; otherwise the area the bar keeps clear of where it
    // can.
    std::optional<QRectF> overlay;
    QRectF bar;
    double button;
};

} // namespace

TEST(HoverControlGeometry, BarPlacementAndSize)
{
    // The bar is four buttons, three gaps of 2 and a margin of 5 at each end: 4 * 26 + 6 + 10 =
    // 120, or 4 * 20 + 6 + 10 = 96. Centred on 900 it starts at (900 - 120) / 2 = 390. The tall
    // overlay grown by 4 ends at 424, so the bar goes to 428.
    const MetricsCase cases[] = {
        {"wide canvas: full buttons, top centre", QRectF(0, 0, 900, 600), std::nullopt,
            QRectF(390, 12, 120, 36), 26},
        {"narrow canvas: buttons shrink to 20", QRectF(0, 0, 100, 400), std::nullopt, QRectF(2, 12, 96, 30),
            20},
        {"136 wide is the last full size", QRectF(0, 0, 136, 400), std::nullopt, QRectF(8, 12, 120, 36), 26},
        {"overlay elsewhere leaves the bar", QRectF(0, 0, 900, 600), QRectF(8, 200, 300, 100),
            QRectF(390, 12, 120, 36), 26},
        // The overlay grown by 4 spans y 6..64; the bar goes 4 below that.
        {"overlay over the top middle pushes it below", QRectF(0, 0, 900, 600), QRectF(300, 10, 300, 50),
            QRectF(390, 68, 120, 36), 26},
        // Centre above the overlay's centre but no room above: the second choice, below.
        {"tall overlay with room below", QRectF(0, 0, 900, 600), QRectF(400, 20, 100, 400),
            QRectF(390, 428, 120, 36), 26},
        // Neither above nor below fits and the clamped bar would still cover it: normal place.
        {"overlay covering everything", QRectF(0, 0, 900, 600), QRectF(0, 0, 900, 600),
            QRectF(390, 12, 120, 36), 26},
    };
    for (const auto& c : cases) {
        const ControlMetrics m = controlMetrics(c.bounds, c.overlay);
        EXPECT_EQ(m.bar, c.bar) << c.name;
        EXPECT_DOUBLE_EQ(m.button, c.button) << c.name;
    }
}

TEST(HoverControlGeometry, BarButtonsSitSideBySide)
{
    const ControlMetrics wide{QRectF(100, 12, 120, 36), 26};
    const ControlRects rects = controlRects(wide, std::nullopt);
    ASSERT_EQ(rects.size(), size_t(4));
    const double xs[] = {105, 133, 161, 189};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(rects[i].first, ItemControls::barControls[i]);
        EXPECT_EQ(rects[i].second, QRectF(xs[i], 17, 26, 26));
    }

    // A narrow bar shrinks the buttons in proportion; the move button leads the list.
    const ControlMetrics narrow{QRectF(0, 12, 96, 30), 20};
    // A move rectangle adds one entry in front, so the bar's buttons take places 1 to 4; the last
    // starts at 5 + 3 * 22 = 71.
    const ControlRects small = controlRects(narrow, QRectF(50, 50, 30, 30));
    ASSERT_EQ(small.size(), size_t(5));
    EXPECT_EQ(small[0].first, ItemControl::move);
    EXPECT_EQ(small[1].second, QRectF(5, 17, 20, 20));
    EXPECT_EQ(small[4].second, QRectF(71, 17, 20, 20));
}

TEST(HoverControlGeometry, MoveButtonNeedsRoomOnScreen)
{
    const QRectF bounds(0, 0, 800, 600);
    // The button is 30 square, centred on the part of the card within the bounds inset by 8. The
    // card from -100 to 200 is seen from 8 on, so its centre is 104 and the button starts at 89. A
    // card beyond the right edge is reduced to x 792, which gives 777.
    struct Case
    {
        const char* name;
        QRectF card;
        std::optional<QRectF> button;
    } cases[] = {
        {"visible part centred", QRectF(100, 100, 200, 100), QRectF(185, 135, 30, 30)},
        {"clipped by the inset bounds", QRectF(-100, 100, 300, 100), QRectF(89, 135, 30, 30)},
        {"visible part too low", QRectF(100, 100, 200, 60), std::nullopt},
        {"visible part too narrow", QRectF(100, 100, 89, 200), std::nullopt},
        {"off screen: clamped to the edge", QRectF(1000, 200, 200, 100), QRectF(777, 235, 30, 30)},
        {"off screen and small: none", QRectF(1000, 200, 50, 50), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(moveControlRect(c.card, bounds), c.button) << c.name;
}

TEST(HoverControlGeometry, HitsSkipDisabledControls)
{
    BoardItem image(ItemKind::image);
    image.setSize({200, 100});
    // The zoom button spans 5 to 31 and reset 89 to 115, so (10, 10) lies in both move and zoom,
    // and (115, 31) is the far corner of reset.
    const ControlRects rects = controlRects({QRectF(0, 0, 120, 36), 26}, QRectF(0, 0, 30, 30));
    // The move button overlaps the zoom button here; without a pannable picture the zoom one wins.
    EXPECT_EQ(controlAt(rects, {10, 10}, image), ItemControl::zoom);
    EXPECT_EQ(controlAt(rects, {100, 10}, image), std::nullopt) << "reset without transform changes";
    EXPECT_EQ(controlAt(rects, {300, 10}, image), std::nullopt);
    // Zoom 2 gives the picture room to pan and reset something to undo, which enables both
    // controls.
    image.setContentZoom(2);
    EXPECT_EQ(controlAt(rects, {10, 10}, image), ItemControl::move);
    EXPECT_EQ(controlAt(rects, {100, 10}, image), ItemControl::resetImage);
    // Upper edges are outside, lower edges inside.
    EXPECT_EQ(controlAt(rects, {5, 5}, image), ItemControl::move);
    EXPECT_EQ(controlAt(rects, {115, 31}, image), std::nullopt);
}

TEST(ItemControl, TableOfControls)
{
    struct Case
    {
        ItemControl control;
        int raw;
        const char* tooltip;
        std::optional<RoundedToolbarIcon> icon;
    } cases[] = {
        {ItemControl::move, 0, "Drag to pan zoomed image content", std::nullopt},
        {ItemControl::zoom, 1, "Drag/click to zoom image", RoundedToolbarIcon::zoom},
        {ItemControl::rotate, 2, "Drag/click to rotate image", RoundedToolbarIcon::rotate},
        {ItemControl::flip, 3, "Flip image horizontally", RoundedToolbarIcon::flipImage},
        {ItemControl::resetImage, 4, "Reset image", RoundedToolbarIcon::reset},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ItemControls::fromRawValue(c.raw), c.control);
        EXPECT_EQ(ItemControls::tooltip(c.control), QString::fromUtf8(c.tooltip));
        EXPECT_EQ(ItemControls::toolbarIcon(c.control).has_value(), c.icon.has_value());
        if (c.icon) {
            EXPECT_EQ(ItemControls::toolbarIcon(c.control)->rawValue(), c.icon->rawValue());
        }
    }
    // Raw values run from 0 to 4; one step outside either end gives none.
    EXPECT_FALSE(ItemControls::fromRawValue(5));
    EXPECT_FALSE(ItemControls::fromRawValue(-1));
}
