/*
 * Checks that a new window is placed 24 right of and 24 below the newest one, and that an axis on
 * which it would leave the area returns to the area's left or top edge.
 */
#include "platform/WindowCascade.h"

#include <gtest/gtest.h>

using namespace mosaro;

TEST(WindowCascade, StepsDownAndRightAndStaysOnTheScreen)
{
    const QRectF area(0, 30, 1920, 1170); // a screen with a top panel
    const QSizeF size(900, 640);
    struct Case
    {
        const char* name;
        QRectF newest;
        QPointF expected;
    };
    // Each axis is settled alone: 1010 + 24 + 900 = 1934 passes 1920, so x becomes 0 while y still
    // steps to 304.
    const Case cases[] = {
        {"centred", {510, 280, 900, 640}, {534, 304}},
        {"smaller newest", {100, 100, 300, 200}, {124, 124}},
        {"past the right edge", {1010, 280, 900, 640}, {0, 304}},
        {"past the bottom edge", {510, 550, 900, 640}, {534, 30}},
        {"past both", {1010, 550, 900, 640}, {0, 30}},
        {"newest above the area", {-500, -200, 900, 640}, {0, 30}},
    };
    for (const Case& c : cases) {
        const QPointF origin = WindowCascade::origin(c.newest, size, area);
        EXPECT_EQ(origin, c.expected) << c.name;
        EXPECT_TRUE(area.contains(QRectF(origin, size))) << c.name;
    }
}
