#include "platform/WindowFit.h"

#include <gtest/gtest.h>

using namespace mosaro;

TEST(WindowFit, TheWholeFrameEndsInsideTheAvailableArea)
{
    // A 1920 x 1200 screen at a scale of 2 with a 15-point top panel; the frame's title bar is 10
    // points high with 1-point borders, as a window manager draws it.
    const QRect area(0, 15, 960, 585);
    const QMargins frame(1, 10, 1, 3);
    const QSize minimum(320, 265);
    struct Case
    {
        const char* name;
        QRect client;
        QRect expected;
    };
    const Case cases[] = {
        {"fits already", {100, 100, 500, 300}, {100, 100, 500, 300}},
        {"the default size centred, taller than the screen", {30, -10, 900, 625}, {30, 25, 900, 572}},
        {"wider and taller than the screen", {-50, -50, 3000, 2000}, {1, 25, 958, 572}},
        {"past the right and bottom edges", {800, 500, 400, 300}, {559, 297, 400, 300}},
        {"above and left of the area", {-400, -300, 400, 300}, {1, 25, 400, 300}},
        // A screen smaller than the smallest window: the top left corner of the frame stays in.
        {"under the minimum", {0, 0, 200, 100}, {1, 25, 320, 265}},
    };
    for (const Case& c : cases) {
        const QRect fitted = WindowFit::inside(c.client, frame, minimum, area);
        EXPECT_EQ(fitted, c.expected) << c.name;
        if (c.expected.width() + 2 <= area.width() && c.expected.height() + 13 <= area.height())
            EXPECT_TRUE(area.contains(fitted.marginsAdded(frame))) << c.name;
    }
    const QRect tiny(0, 0, 300, 200);
    EXPECT_EQ(WindowFit::inside({50, 50, 900, 600}, frame, minimum, tiny).topLeft(), QPoint(1, 10));
}
