/*
 * Steps the grid tile size up and down, checks how width, columns and button states respond, and
 * then checks where the toolbar, header and scroll area lie. Each run of size steps is undone by
 * an equal run the other way, so the group ends at the scale it began with. The frames measured at
 * that scale are stored in context.state, where gridSelectAll later reads them.
 */
#include "interaction_checks/InteractionContext.h"

#include "focus/FocusView.h"
#include "focus/ImageGridView.h"
#include "shell/BoardController.h"

#include <cmath>

namespace mosaro::InteractionGroups {

void gridTileSizes(InteractionContext& context)
{
    FocusView& focus = *context.controller.focusView();
    // The lambdas query the view at each call. Values that must survive a size change are copied
    // into constants instead.
    const auto scale = [&] { return focus.gridTileScale(); };
    const auto columns = [&] { return focus.gridView()->columns(); };
    const auto tileWidth = [&] { return focus.gridTileSizeForTesting().width(); };
    // Calls the given step count times in a row. Both size directions share it.
    const auto steps = [](int count, const auto& step) {
        for (int i = 0; i < count; ++i)
            step();
    };
    const auto larger = [&](int count) { steps(count, [&] { focus.gridIncreaseSize(); }); };
    const auto smaller = [&](int count) { steps(count, [&] { focus.gridDecreaseSize(); }); };
    const auto bothEnabled = [&] {
        return focus.gridSizeDecreaseEnabledForTesting() && focus.gridSizeIncreaseEnabledForTesting();
    };

    // Reference values for all later comparisons. The scale is compared within 0.001 because
    // repeated steps may leave a small rounding difference.
    const double startScale = scale();
    const int startColumns = columns();
    const auto atStartScale = [&] { return std::abs(scale() - startScale) < 0.001; };
    // Both buttons can be enabled just when the starting size is at neither limit, so this also
    // guards the step counts used below.
    context.check(bothEnabled, QStringLiteral("grid size buttons start enabled between their limits"));

    const double startWidth = tileWidth();
    // One step has to show in the tile width. The column count is not checked until after the
    // second step, since a single step need not change it.
    larger(1);
    context.check([&] { return tileWidth() > startWidth + 0.5; },
        QStringLiteral("one grid size step visibly enlarges tiles"));
    larger(1);
    context.check([&] { return scale() > startScale; }, QStringLiteral("grid plus button enlarges tiles"));
    context.check(
        [&] { return columns() < startColumns; }, QStringLiteral("larger grid tiles use fewer columns"));
    smaller(2);
    context.check(atStartScale, QStringLiteral("grid size returns to its starting scale"));

    // Two steps down must reach the minimum. A change to the number of sizes below the starting
    // one would need new counts here and in the two steps back up.
    smaller(2);
    context.check([&] { return scale() < startScale; }, QStringLiteral("grid minus button shrinks tiles"));
    context.check(
        [&] { return columns() > startColumns; }, QStringLiteral("smaller grid tiles use more columns"));
    context.check(
        [&] {
            return !focus.gridSizeDecreaseEnabledForTesting() && focus.gridSizeIncreaseEnabledForTesting();
        },
        QStringLiteral("grid minus button disables at the minimum size"));
    larger(2);
    context.check(atStartScale, QStringLiteral("grid size returns from the smaller scale"));

    // The fourth step up is taken separately, so the last two sizes can be compared. The last step
    // must widen a tile by more than 8.
    larger(3);
    const double belowMaximum = tileWidth();
    larger(1);
    const double atMaximum = tileWidth();
    context.check([&] { return atMaximum > belowMaximum + 8; },
        QStringLiteral("largest grid size is visibly larger than the previous size"));
    context.check(
        [&] {
            return !focus.gridSizeIncreaseEnabledForTesting() && focus.gridSizeDecreaseEnabledForTesting();
        },
        QStringLiteral("grid plus button disables at the maximum size"));
    // Matches the three steps plus one above. An extra size or a missing one would show up as a
    // wrong scale here.
    smaller(4);
    context.check(atStartScale, QStringLiteral("grid size returns after the largest-size check"));
    context.check(bothEnabled, QStringLiteral("grid size buttons re-enable between their limits"));

    // Read after the scale is back at its start, so the stored frames fit the tile size that the
    // next checks see.
    const QRectF toolbar = focus.gridMenuFrameForTesting();
    // The nearer of two limits wins. In a view 800 wide with a clearance of 16, a tile edge at 770
    // gives 770, while a tile edge at 790 gives 784.
    const double expectedRight = std::min(focus.bounds().width() - focus.gridScrollbarClearanceForTesting(),
        focus.gridTileGridRightEdgeForTesting());
    context.check(
        [&] { return std::abs(toolbar.right() - expectedRight) < 0.5 && std::abs(toolbar.top() - 12) < 0.5; },
        QStringLiteral("grid options menu clamps to the tile right edge, clear of the scrollbar"));

    const QPointF firstTile = focus.gridFirstTileOriginForTesting();
    const QRectF header = focus.gridHeaderFrameForTesting();
    const QRectF scrollArea = focus.gridScrollFrameForTesting();
    context.check([&] { return focus.gridHeaderIsVisibleForTesting(); },
        QStringLiteral("grid header stays visible above the scrolling tiles"));
    // The scroll area must begin where the header ends, so scrolled tiles neither slip under the
    // header nor leave a gap.
    context.check([&] { return std::abs(scrollArea.top() - header.bottom()) < 0.5; },
        QStringLiteral("grid tiles scroll below the fixed header"));
    // The toolbar rectangle has to lie wholly inside the header, and the header must span at least
    // y 12 to 42.
    context.check([&] { return header.contains(toolbar) && header.top() <= 12 && header.bottom() >= 42; },
        QStringLiteral("grid header contains the toolbar and status labels"));
    // The y value is measured within the scroll area. In view coordinates it could not be 12 or
    // less, as the header alone reaches to 42 or beyond.
    context.check([&] { return firstTile.y() > 0 && firstTile.y() <= 12; },
        QStringLiteral("grid tiles start just inside the scrolling area"));

    // gridSelectAll compares its labels with the bottoms of these two frames, so they have to be
    // set before it runs.
    context.state.gridToolbarFrame = toolbar;
    context.state.gridHeaderFrame = header;
}

} // namespace mosaro::InteractionGroups
