/*
 * Checks the arithmetic behind sideways grid moves and drag autoscroll by calling GridNavigator
 * and GridAutoscroll directly with fixed numbers. No view or window is involved, and the context
 * serves just to record results. Two tables hold the cases, and the velocity checks compare pairs
 * of speeds rather than exact values.
 */
#include "interaction_checks/InteractionContext.h"

#include "focus/GridAutoscroll.h"
#include "focus/GridNavigator.h"

#include <cmath>

namespace mosaro::InteractionGroups {

namespace {

// Indexes count from 0. With 18 tiles in 4 columns the last row holds 16 and 17. Right from 17, in
// column 1, finds no tile 18, so the target is 14, which is column 2 of the row above.
struct ArrowCase
{
    const char* message;
    int from;
    int itemCount;
    int columns;
    int delta;
    // Empty means that there is no tile to move to, as at index 3, the end of the first row of
    // four.
    std::optional<int> expected;
};

// Right from the end of a short last row climbs to the row above; moves never wrap to a row.
const ArrowCase arrowCases[] = {
    {"right from a partial row end clamps to the up-right tile", 17, 18, 4, +1, 14},
    {"left moves to the previous tile in the same row", 17, 18, 4, -1, 16},
    {"right continues within the same row", 14, 18, 4, +1, 15},
    {"left continues within the same row", 14, 18, 4, -1, 13},
    {"right stops at the last column instead of crossing rows", 3, 18, 4, +1, std::nullopt},
    {"right stops at the end of a full last row", 19, 20, 4, +1, std::nullopt},
};

struct AutoscrollCase
{
    const char* message;
    double pointY;
    // Just the direction is compared: negative scrolls up, positive scrolls down, and 0 demands a
    // step of exactly zero.
    int expectedSign;
};

const AutoscrollCase autoscrollCases[] = {
    {"dragging near the grid top scrolls up", 110, -1},
    {"dragging near the grid bottom scrolls down", 390, +1},
    {"dragging away from grid edges does not autoscroll", 250, 0},
};

} // namespace

void gridNavigationCases(InteractionContext& context)
{
    for (const ArrowCase& row : arrowCases)
        context.check(
            [&] {
                return GridNavigator::horizontalTargetIndex(row.from, row.itemCount, row.columns, row.delta)
                    == row.expected;
            },
            QString::fromUtf8(row.message));

    // Spans y from 100 to 400, so the table's 110 and 390 lie 10 inside the top and bottom edges,
    // and 250 is the exact middle.
    const QRectF visible(0, 100, 400, 300);
    for (const AutoscrollCase& row : autoscrollCases)
        context.check(
            [&] {
                const double step = GridAutoscroll::delta(row.pointY, visible);
                return row.expectedSign < 0 ? step < 0 : row.expectedSign > 0 ? step > 0 : step == 0;
            },
            QString::fromUtf8(row.message));

    context.check(
        [] {
            // The second argument is the same in both calls, so the difference comes from depth
            // alone. Upward speeds are negative, hence the deeper one must be the smaller number.
            const double shallow = GridAutoscroll::velocity(-5, 0.5);
            const double deep = GridAutoscroll::velocity(-26, 0.5);
            return shallow < 0 && deep < shallow;
        },
        QStringLiteral("autoscroll grows when the pointer moves deeper into the edge"));
    context.check(
        [] {
            // Here the depth stays at 20 and the second argument changes. Absolute values keep the
            // scroll direction out of the comparison.
            return std::abs(GridAutoscroll::velocity(20, 0.2)) > std::abs(GridAutoscroll::velocity(20, 0.01));
        },
        QStringLiteral("autoscroll ramps in instead of jumping to full speed"));
}

} // namespace mosaro::InteractionGroups
