/*
 * Opens and closes the Focus grid by command, opens it once more and inspects what an open grid
 * presents: accessibility tiles, menu states, the starting selection and the toolbar. The grid
 * must be closed on entry, because opening is done by toggling. The grid is left open on return.
 * The Images and Playback menu items found here are stored in context.state.
 */
#include "interaction_checks/InteractionContext.h"

#include "canvas/DrawnAccessibilityElement.h"
#include "focus/FocusView.h"
#include "focus/ImageGridView.h"
#include "platform/ApplicationMenu.h"
#include "platform/Menu.h"
#include "selfcheck/UITestLookups.h"
#include "shell/BoardController.h"

namespace mosaro::InteractionGroups {

void gridOpening(InteractionContext& context)
{
    BoardController& controller = context.controller;
    FocusView& focus = *controller.focusView();

    // Run twice, so the command is checked in both directions. The third toggle goes through the
    // view itself and leaves the grid open for all the checks below.
    controller.execute(QStringLiteral("toggleSubViewGrid"));
    context.check(
        [&] { return focus.isGridActiveForTesting(); }, QStringLiteral("Grid shortcut opens the grid"));
    controller.execute(QStringLiteral("toggleSubViewGrid"));
    context.check(
        [&] { return !focus.isGridActiveForTesting(); }, QStringLiteral("Grid shortcut closes the grid"));
    focus.toggleGridForTesting();
    context.check([&] { return focus.isGridActiveForTesting(); }, QStringLiteral("Focus Grid opens"));

    // Collected once while the grid is open. The pointers are borrowed from the grid view, so
    // nothing here deletes them, and the checks read them before anything reloads the grid.
    const std::vector<DrawnAccessibilityElement*> tiles = focus.gridView()->accessibilityTiles();
    context.check([&] { return tiles.size() == focus.images().size(); },
        QStringLiteral("grid exposes one accessibility element per tile"));
    context.check(
        [&] {
            // all_of is also true for an empty list, so this relies on the count check before it
            // and on the label check after it, which fails when there are no tiles.
            return std::all_of(tiles.begin(), tiles.end(), [](const DrawnAccessibilityElement* tile) {
                return tile->accessibilityRole() == QAccessible::Button;
            });
        },
        QStringLiteral("grid tiles expose button roles"));
    // Looks for a case-sensitive fragment in any tile's label. The full text is not compared, so
    // the total after "image 1 of" can be any number.
    const auto anyLabel = [&](const QString& part) {
        return std::any_of(tiles.begin(), tiles.end(), [&](const DrawnAccessibilityElement* tile) {
            return tile->labelText.contains(part, Qt::CaseSensitive);
        });
    };
    context.check(
        [&] { return anyLabel(QStringLiteral("image 1 of")) && anyLabel(QStringLiteral(", displayed")); },
        QStringLiteral("grid tiles expose position and displayed state"));
    context.check([&] { return focus.gridMenuIsVisibleForTesting(); },
        QStringLiteral("grid options toolbar is visible"));

    // Read as they stand: no menu validation is asked for first.
    const MenuPtr main = ApplicationMenu::mainMenu();
    // Without a main menu the list is empty, so the lookups still have something to search.
    const std::vector<MenuItemPtr> topLevel = main ? main->items() : std::vector<MenuItemPtr>{};
    const MenuItemPtr images = UITestLookups::topLevelItem(topLevel, QStringLiteral("Images"));
    const MenuItemPtr playback = UITestLookups::topLevelItem(topLevel, QStringLiteral("Playback"));
    // Stored as found, even when the lookup gave null, so a reader of these fields must test them
    // first.
    context.state.imagesMenuItem = images;
    context.state.playbackMenuItem = playback;
    // The pointer is tested before isEnabled is called, so a missing menu is reported as a failed
    // check instead of a crash.
    context.check(
        [&] { return images && !images->isEnabled(); }, QStringLiteral("Grid turns the Images menu off"));
    context.check([&] { return playback && !playback->isEnabled(); },
        QStringLiteral("Grid turns the Playback menu off"));

    // With no current image there is no expected selection, so both checks are skipped.
    if (const auto current = focus.currentID()) {
        context.check([&] { return focus.gridSelectionForTesting() == ItemIDSet{*current}; },
            QStringLiteral("the active image starts selected in Grid"));
        context.check([&] { return focus.gridDeleteButtonEnabledForTesting(); },
            QStringLiteral("grid Delete is enabled for the active image"));
    }
    context.check([&] { return focus.gridToolbarButtonCountForTesting() == 5; },
        QStringLiteral("grid toolbar shows size and action buttons"));
    context.check([&] { return focus.gridToolbarTitlesForTesting() == QStringList(5, QString()); },
        QStringLiteral("grid toolbar actions are icon only"));
    context.check(
        [&] {
            // List equality goes by position, so this fixes the order of the buttons as well as
            // their wording. Adding or moving a button means changing this list and the two checks
            // that expect five.
            return focus.gridToolbarTooltipsForTesting()
                == QStringList{QStringLiteral("Smaller tiles"), QStringLiteral("Larger tiles"),
                    QStringLiteral("Select multiple"), QStringLiteral("Select all"),
                    QStringLiteral("Delete selected")};
        },
        QStringLiteral("icon-only grid actions have descriptive tooltips"));
    context.check([&] { return focus.gridMenuFrameForTesting().width() <= 160; },
        QStringLiteral("icon-only grid toolbar stays compact"));
    const QRectF sizeUp = focus.gridSizeUpButtonFrameForTesting();
    const QRectF separator = focus.gridToolbarSeparatorFrameForTesting();
    const QRectF multi = focus.gridMultiButtonFrameForTesting();
    context.check(
        [&] {
            // The strict comparisons demand a gap on both sides. A plus button ending at 60, a
            // separator from 64 to 65 and a next button at 69 would pass. The width test rules out
            // an empty separator frame.
            return separator.width() > 0 && separator.left() > sizeUp.right()
                && multi.left() > separator.right();
        },
        QStringLiteral("grid toolbar separates size controls from selection actions"));
}

} // namespace mosaro::InteractionGroups
