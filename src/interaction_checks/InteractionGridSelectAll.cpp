/*
 * Switches Select All on, off and on again, checking the selection, the Select Multiple state and
 * the count label along the way. It records the current images in context.state.gridImages, which
 * gridNavigation and gridMultiDelete read. The layout checks use the header and toolbar frames
 * that gridTileSizes stores, so that group has to run first. The image count is taken once at the
 * start, so the images must not change while this runs.
 */
#include "interaction_checks/InteractionContext.h"

#include "focus/FocusView.h"
#include "shell/BoardController.h"

#include <cmath>

namespace mosaro::InteractionGroups {

void gridSelectAll(InteractionContext& context)
{
    FocusView& focus = *context.controller.focusView();
    // Stores the list in the shared state before any check, since the count below is taken from
    // it.
    context.state.gridImages = focus.images();
    const qsizetype imageCount = qsizetype(context.state.gridImages.size());
    // Reads the selection anew at each use, so the same lambda serves the first and the last
    // Select All.
    const auto everySelected = [&] { return focus.gridSelectionForTesting().size() == imageCount; };

    focus.gridSelectAll();
    context.check(everySelected, QStringLiteral("grid Select All selects every image"));
    context.check([&] { return focus.gridMultiSelectForTesting(); },
        QStringLiteral("Select All turns on Select Multiple"));
    context.check([&] { return focus.gridAllButtonSelectedForTesting(); },
        QStringLiteral("Select All shows a filled check while everything is selected"));
    context.check([&] { return focus.gridSelectionLabelIsVisibleForTesting(); },
        QStringLiteral("Select All shows the selection count"));
    context.check(
        [&] {
            return focus.gridSelectionLabelTextForTesting()
                == QString::number(imageCount) + QStringLiteral(" selected");
        },
        QStringLiteral("selection count shows N selected after Select All"));

    // Measured while everything is selected, because the selection count is visible then and the
    // two labels can be compared.
    const QRectF index = focus.indexLabelFrameForTesting();
    context.check(
        [&] {
            // The left edge may be off by less than 1 from 14, and the label must fit between the
            // view's top and the bottom of the stored header.
            return std::abs(index.left() - 14) < 1 && index.top() >= 0
                && index.bottom() <= context.state.gridHeaderFrame.bottom();
        },
        QStringLiteral("grid index sits at the top-left"));
    context.check([&] { return focus.indexLabelIsVisibleForTesting(); },
        QStringLiteral("grid keeps the index label visible"));
    const QRectF count = focus.gridSelectionLabelFrameForTesting();
    // Both labels share the left edge at 14, and the index starts 2 below the count. If the count
    // ends at 24, the index top must lie between 25 and 27.
    context.check(
        [&] { return std::abs(count.left() - 14) < 1 && std::abs(index.top() - (count.bottom() + 2)) < 1; },
        QStringLiteral("selection count sits above the grid index"));
    context.check([&] { return focus.indexLabelFontSizeForTesting() < 11; },
        QStringLiteral("grid index uses slightly smaller text than the image view"));
    context.check(
        [&] { return focus.gridSelectionLabelFontSizeForTesting() < focus.indexLabelFontSizeForTesting(); },
        QStringLiteral("selection count uses smaller text than the grid index"));
    context.check(
        [&] {
            // The lower of the two labels decides, which is the index when the stacking check
            // above holds. Its bottom must be within 1 of the toolbar bottom stored by
            // gridTileSizes, so the toolbar must not have moved since.
            return std::abs(
                       std::max(index.bottom(), count.bottom()) - context.state.gridToolbarFrame.bottom())
                < 1;
        },
        QStringLiteral("grid status lines end level with the toolbar bottom edge"));

    // With everything already selected the same call works as the off switch. The selection falls
    // back to the displayed image instead of becoming empty, which is why Delete stays enabled.
    focus.gridSelectAll();
    if (const auto current = focus.currentID()) {
        context.check([&] { return focus.gridSelectionForTesting() == ItemIDSet{*current}; },
            QStringLiteral("Select All off keeps the displayed image selected"));
        context.check([&] { return focus.gridDeleteButtonEnabledForTesting(); },
            QStringLiteral("Delete stays enabled after Select All off"));
    }
    context.check([&] { return !focus.gridMultiSelectForTesting(); },
        QStringLiteral("Select All off also turns off Select Multiple"));
    context.check([&] { return !focus.gridSelectionLabelIsVisibleForTesting(); },
        QStringLiteral("selection count hides when Select All turns Select Multiple off"));
    context.check([&] { return !focus.gridAllButtonSelectedForTesting(); },
        QStringLiteral("Select All returns to an empty check after deselecting"));

    // A third call starts again from the reduced selection and leaves every image selected when
    // the group returns.
    focus.gridSelectAll();
    context.check(everySelected, QStringLiteral("Select All reselects every image"));
}

} // namespace mosaro::InteractionGroups
