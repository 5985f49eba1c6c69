/*
 * Drives the open Focus grid by reordering, arrow keys, Shift ranges, clicks and Escape, and
 * compares the current tile and the selection after each stage. A few checks run on the images in
 * context.state.gridImages. Then forty extra tiles are added so that rows, scrolling and a partial
 * last row can come into play. Expected results are worked out from a snapshot of the grid order
 * and the live column count, so no window width is assumed. The extra tiles are erased at the end
 * and the earlier current image is shown again.
 */
#include "interaction_checks/InteractionContext.h"

#include "board/Scene.h"
#include "focus/FocusView.h"
#include "focus/ImageGridView.h"
#include "platform/Image.h"
#include "selfcheck/UITestLookups.h"
#include "shell/BoardController.h"
#include "shell/MosaroWindow.h"

#include <algorithm>

namespace mosaro::InteractionGroups {

namespace {

// Enough tiles to give the grid several rows at ordinary column counts, and to guarantee the
// positions the click checks use.
constexpr int addedImageCount = 40;
// Offset in x and in y between the centres of neighbouring added images, so the last one, number
// 39, is centred at 1170, 1170.
constexpr double addedImageStep = 30;

// Gives the zero-based position of the id, or nothing when the order lacks it. The position is a
// signed int, so a caller can subtract a whole row and test for a negative result without wrapping
// round.
std::optional<int> positionOf(const std::vector<ItemID>& order, const ItemID& id)
{
    const auto it = std::find(order.begin(), order.end(), id);
    return it == order.end() ? std::nullopt : std::optional<int>(int(it - order.begin()));
}

// The ids at positions from through to, both included, of an order long enough to hold them.
ItemIDSet span(const std::vector<ItemID>& order, int from, int to)
{
    // Both ends are clamped: a negative start becomes 0 and an end past the order stops at the
    // last tile. Positions 2 to 5 give four ids, and a start greater than the end gives an empty
    // set.
    ItemIDSet ids;
    for (int i = std::max(from, 0); i <= to && i < int(order.size()); ++i)
        ids.insert(order[size_t(i)]);
    return ids;
}

} // namespace

void gridNavigation(InteractionContext& context)
{
    BoardController& controller = context.controller;
    FocusView& focus = *controller.focusView();
    // The group works on the open grid in Focus mode; establish it when an earlier group left
    // something else.
    if (controller.mode() != AppViewMode::focus)
        controller.setMode(int(AppViewMode::focus));
    // The call is a toggle, so calling it on an open grid would close it. Hence the test first.
    if (!focus.isGridActiveForTesting())
        focus.toggleGridForTesting();

    const std::vector<BoardItemPtr> images = context.state.gridImages;
    if (images.empty())
        return;
    const BoardItemPtr first = images.front();
    const ItemID firstID = first->id();
    // Taken before the drag. Comparing it later with focus.images() shows that moving a tile in
    // the grid leaves the board's own order alone.
    const std::vector<ItemID> imageIDs = UITestLookups::idsOf(images);

    // Sends the key to the Focus view with no text, so the result depends on the key and its
    // modifiers alone.
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        context.input.key(key, QString(), &focus, modifiers);
    };
    // This and the selection lambda ask the view again on every call, so a check sees the state
    // after the latest key or click and not an earlier copy.
    const auto current = [&] { return focus.currentID(); };
    const auto selection = [&] { return focus.gridSelectionForTesting(); };

    // Reorder and stacking.
    if (focus.gridMultiSelectForTesting())
        focus.toggleGridMultiSelect();
    // The target is one past the last index: with 5 images it is 5, and the dragged tile must end
    // up at the back. Select Multiple is turned off beforehand because a later check expects the
    // dragged tile to be the sole selection.
    focus.reorderGridItem(firstID, int(images.size()));
    context.check(
        [&] {
            const QSizeF tile = focus.gridTileSizeForTesting();
            return tile.width() > 0 && tile.width() <= 132 && tile.height() <= 106;
        },
        QStringLiteral("grid tiles stay compact"));
    context.check(
        [&] {
            const std::vector<ItemID> order = focus.gridOrderForTesting();
            return !order.empty() && order.back() == firstID;
        },
        QStringLiteral("grid drag reorders tiles"));
    context.check([&] { return current() == firstID; },
        QStringLiteral("the dragged tile stays current after reordering"));
    context.check([&] { return selection() == ItemIDSet{firstID}; },
        QStringLiteral("the dragged tile stays selected after reordering"));
    context.check([&] { return UITestLookups::idsOf(focus.images()) == imageIDs; },
        QStringLiteral("grid reorder keeps board stacking"));

    // Arrow keys across the reordered grid.
    if (const std::vector<ItemID> order = focus.gridOrderForTesting(); order.size() >= 2) {
        // After the reorder this is expected to be firstID, so the Right key below lands on the
        // very tile whose preview is being compared.
        const ItemID last = order.back();
        const ItemID beforeLast = order[order.size() - 2];
        focus.select(beforeLast);
        // Drawn first, as on screen: tiles make their thumbnails when drawn, and an absent one
        // would compare equal to an absent one after the key.
        context.window().display();
        // The pointer serves as an identity and is never dereferenced here. An equal value after
        // the key means the tile still holds the same preview.
        const void* preview = focus.gridPreviewIdentityForTesting(firstID);
        press(Qt::Key_Right);
        context.check([&] { return current() == last; },
            QStringLiteral("right follows the reordered grid across a row boundary"));
        context.check([&] { return focus.gridPreviewIdentityForTesting(firstID) == preview; },
            QStringLiteral("grid navigation keeps previews stable"));
        context.check([&] { return selection() == ItemIDSet{last}; },
            QStringLiteral("grid selection follows the displayed image"));
        press(Qt::Key_Left);
        context.check([&] { return current() == beforeLast; },
            QStringLiteral("left follows the reordered grid across a row boundary"));
        // The first press returns to the last tile and the second tries to go beyond it. The
        // current tile must stay where the first press put it.
        press(Qt::Key_Right);
        press(Qt::Key_Right);
        context.check(
            [&] { return current() == last; }, QStringLiteral("right stops at the end of the grid"));
    }

    // The tall grid: forty more tiles sharing the first image's picture.
    const ImageRef picture = first->image();
    if (!picture)
        return;
    // Read before any tile is added, so the closing reload can bring back the image that was on
    // display. It may be empty when nothing is current.
    const std::optional<ItemID> savedCurrent = current();
    std::vector<BoardItemPtr> added;
    for (int i = 0; i < addedImageCount; ++i) {
        BoardItemPtr item = BoardItem::make(ItemKind::image);
        item->setImage(picture);
        item->setSize(QSizeF(picture->size()));
        item->setCenter(QPointF(addedImageStep * i, addedImageStep * i));
        item->setName(QStringLiteral("grid ") + QString::number(i));
        // Pushing into the scene does not go through the view, so the reload after the loop is
        // what makes the grid list the new tiles.
        context.scene().items.push_back(item);
        added.push_back(item);
    }
    // Making the last added image current puts the grid near its end, which gives the scroll
    // checks something to find and leaves rows above for the Up key.
    const ItemID lastAdded = added.back()->id();
    focus.reload(lastAdded);
    // Drawn once before the content height and the scroll offset are measured.
    context.window().display();
    context.check(
        [&] { return current() == lastAdded; }, QStringLiteral("Focus grid uses the selected image"));

    const double contentHeight = focus.gridContentHeightForTesting();
    // Which check applies depends on the window size. Content taller than the viewport must have
    // been scrolled to reach the current tile, while content that fits must sit at the top, give
    // or take one unit.
    if (contentHeight > focus.gridViewportHeightForTesting() + 0.5) {
        context.check([&] { return focus.gridScrollOffsetForTesting() > 1; },
            QStringLiteral("Focus grid scrolls to the current image"));
        // Taken before the Up key so that the position after the move can be compared with it.
        // Going up may lower the offset or keep it, but may not raise it by more than 0.5.
        const double offset = focus.gridScrollOffsetForTesting();
        press(Qt::Key_Up);
        context.check([&] { return focus.gridContentHeightForTesting() == contentHeight; },
            QStringLiteral("grid navigation keeps the content height stable"));
        // Applies any scroll still pending. Otherwise the offset read next could be the one from
        // before the key.
        focus.flushGridScrollForTesting();
        context.check([&] { return focus.gridScrollOffsetForTesting() <= offset + 0.5; },
            QStringLiteral("navigating up does not jump the scroller"));
        // Undoes the Up above. The row checks that follow start by pressing Up and expect
        // lastAdded to be current at that moment.
        press(Qt::Key_Down);
    } else {
        context.check([&] { return focus.gridScrollOffsetForTesting() <= 1; },
            QStringLiteral("compact grid shows every image without scrolling"));
    }

    const int columns = focus.gridView()->columns();
    // A snapshot of the order. The keys and clicks below change the current tile and the selection
    // but not the order, so positions in it stay valid to the end.
    const std::vector<ItemID> order = focus.gridOrderForTesting();
    const int n = int(order.size());
    const std::optional<int> p = positionOf(order, lastAdded);
    // The row checks need a full row of positions before the added tile. At position 41 with 6
    // columns the tile above is 35; at position 3 the difference is negative and the block is
    // skipped. A positive column count also protects the division further down.
    if (columns > 0 && p && *p - columns >= 0) {
        const int above = *p - columns;
        const ItemID rowAbove = order[size_t(above)];

        // Rows and Shift ranges.
        press(Qt::Key_Up);
        context.check([&] { return current() == rowAbove; }, QStringLiteral("grid up arrow moves one row"));
        press(Qt::Key_Down);
        context.check(
            [&] { return current() == lastAdded; }, QStringLiteral("grid down arrow moves one row back"));
        // Clearing and then selecting one tile sets a fresh anchor for the Shift range. A range
        // left from earlier keys would otherwise grow from the wrong end.
        focus.gridClearSelectionForTesting();
        focus.select(rowAbove);
        press(Qt::Key_Down, Qt::ShiftModifier);
        // The range runs in reading order and takes in both ends. From 35 down to 41 with 6
        // columns it holds seven tiles, not just the two that lie in one column.
        context.check([&] { return selection() == span(order, above, *p); },
            QStringLiteral("Shift+down selects every tile up to the target"));
        press(Qt::Key_Up, Qt::ShiftModifier);
        // Moving back up puts the moving end on the anchor again, and a range from a tile to
        // itself holds just that tile.
        context.check([&] { return selection() == ItemIDSet{rowAbove}; },
            QStringLiteral("Shift+up collapses the range back to the anchor"));
        press(Qt::Key_Right, Qt::ShiftModifier);
        context.check([&] { return selection().size() == 2; },
            QStringLiteral("Shift+right extends the grid selection horizontally"));
        // With one column, index columns - 2 would be negative. Requiring more tiles than columns
        // keeps columns - 1 inside the order and makes the first row a full one. With 6 columns
        // the pair selected is 4 and 5.
        if (columns != 1 && columns < n) {
            focus.clearGridSelection();
            focus.select(order[size_t(columns - 2)]);
            press(Qt::Key_Right, Qt::ShiftModifier);
            context.check([&] { return selection() == span(order, columns - 2, columns - 1); },
                QStringLiteral("Shift+right extends within the row"));
            focus.clearGridSelection();
            // The tile at columns - 1 ends the first row, so Right has no target there. The
            // expected span starts and ends at that position and therefore holds one tile, even
            // though the next row has tiles to offer.
            focus.select(order[size_t(columns - 1)]);
            press(Qt::Key_Right, Qt::ShiftModifier);
            context.check([&] { return selection() == span(order, columns - 1, columns - 1); },
                QStringLiteral("Shift+right at the last column keeps the selection"));
        }
        focus.gridClearSelectionForTesting();
        // Anchors the range at position 0. With 6 columns the first Shift+Down covers 0 to 6,
        // seven tiles, and the second covers 0 to 12, thirteen tiles. If the order ends sooner,
        // span stops at its last tile.
        focus.select(order.front());
        press(Qt::Key_Down, Qt::ShiftModifier);
        context.check([&] { return selection() == span(order, 0, columns); },
            QStringLiteral("Shift+down from the first tile selects every tile up to the target"));
        press(Qt::Key_Down, Qt::ShiftModifier);
        context.check([&] { return selection() == span(order, 0, 2 * columns); },
            QStringLiteral("another Shift+down grows the same range"));
        // The moving end goes from 12 back to 6 while the anchor stays at 0, which is why the
        // expected span is again the one from the first press.
        press(Qt::Key_Up, Qt::ShiftModifier);
        context.check([&] { return selection() == span(order, 0, columns); },
            QStringLiteral("Shift+up shrinks the range without losing the anchor"));
        // An arrow without Shift ends the range: the mode goes off, the count disappears and the
        // selection shrinks to the tile now shown.
        press(Qt::Key_Right);
        context.check([&] { return !focus.gridMultiSelectForTesting(); },
            QStringLiteral("plain navigation turns Select Multiple off"));
        if (const std::optional<ItemID> shown = current())
            context.check([&] { return selection() == ItemIDSet{*shown}; },
                QStringLiteral("plain navigation leaves only the new tile selected"));
        context.check([&] { return !focus.gridSelectionLabelIsVisibleForTesting(); },
            QStringLiteral("plain navigation hides the selection count"));

        // Clicks with Select Multiple; the forty added tiles make positions 6 and 8 exist.
        if (n > 8) {
            // Positions count from zero, so this is the seventh tile on screen and the next one is
            // the ninth. The bound n > 8 is exactly what index 8 needs.
            const ItemID sixth = order[6];
            const ItemID eighth = order[8];
            focus.clearGridSelection();
            focus.select(sixth);
            // Shift+click on the tile that is already selected turns the mode on and keeps that
            // tile selected, as the check after the next click relies on.
            focus.gridTileClicked(sixth, ModifierFlag::shift);
            context.check([&] { return focus.gridMultiSelectForTesting(); },
                QStringLiteral("Shift+click starts Select Multiple"));
            // No modifiers are passed. While Select Multiple is on, a plain click toggles one tile
            // and also displays it, instead of replacing the selection.
            focus.gridTileClicked(eighth, {});
            context.check([&] { return focus.gridMultiSelectForTesting(); },
                QStringLiteral("plain click keeps Select Multiple on"));
            context.check([&] { return selection().contains(sixth) && selection().contains(eighth); },
                QStringLiteral("plain click adds the clicked tile to the selection"));
            context.check(
                [&] { return current() == eighth; }, QStringLiteral("plain click displays the clicked tile"));
            context.check([&] { return focus.gridSelectionLabelIsVisibleForTesting(); },
                QStringLiteral("plain click keeps the selection count visible"));
            // A second click on the same tile takes it out of the selection again, with the mode
            // staying on.
            focus.gridTileClicked(eighth, {});
            context.check([&] { return focus.gridMultiSelectForTesting(); },
                QStringLiteral("plain click on a selected tile keeps Select Multiple on"));
            context.check([&] { return !selection().contains(eighth); },
                QStringLiteral("plain click toggles the clicked tile off"));
            // Escape has to be pressed while Select Multiple is on. In that state it ends the mode
            // and leaves the grid open, which is the behaviour checked next.
            focus.gridTileClicked(sixth, ModifierFlag::shift);
            context.check([&] { return focus.gridMultiSelectForTesting(); },
                QStringLiteral("Shift+click keeps multi-select for the Esc test"));
            press(Qt::Key_Escape);
            context.check([&] { return focus.isGridActiveForTesting(); },
                QStringLiteral("Esc keeps the grid open when clearing a multi-selection"));
            context.check([&] { return !focus.gridMultiSelectForTesting(); },
                QStringLiteral("Esc turns Select Multiple off"));
            if (const std::optional<ItemID> shown = current())
                context.check([&] { return selection() == ItemIDSet{*shown}; },
                    QStringLiteral("Esc leaves only the displayed tile selected"));
            context.check([&] { return !focus.gridSelectionLabelIsVisibleForTesting(); },
                QStringLiteral("Esc hides the selection count"));
        }

        // The partial last row: Down from a column with no tile below lands on the last tile.
        const int lastRowStart = ((n - 1) / columns) * columns;
        // Runs when there is a row above and the last row is not full. With 45 tiles in 6 columns
        // the last row starts at 42 and holds 3, so the checks run; with 48 tiles the last row is
        // full and they are skipped.
        if (lastRowStart - columns >= 0 && n - lastRowStart < columns) {
            // The first column without a tile in the last row. For 45 tiles and 6 columns that is
            // 42 - 6 + 3 = 39; a full row down would be 45, one past the end, so the move must
            // land on 44.
            const int start = lastRowStart - columns + (n - lastRowStart);
            const ItemID target = order.back();
            focus.select(order[size_t(start)]);
            press(Qt::Key_Down);
            context.check([&] { return current() == target; },
                QStringLiteral("down clamps to an available tile in a partial last row"));
            // The plain Down moved the current tile to the end, so the start is selected again to
            // anchor the Shift range there. In the example the range is 39 to 44, six tiles.
            focus.select(order[size_t(start)]);
            press(Qt::Key_Down, Qt::ShiftModifier);
            context.check([&] { return selection() == span(order, start, n - 1); },
                QStringLiteral("Shift+down selects every tile up to the partial-row target"));
            context.check([&] { return selection().contains(target); },
                QStringLiteral("Shift+down includes the partial-row target"));
        }
    }

    // The added tiles leave as they came: directly, without an undo step.
    ItemIDSet addedIDs;
    for (const BoardItemPtr& item : added)
        addedIDs.insert(item->id());
    // Erased by id in one pass. The reload after it makes the view drop the extra tiles and show
    // the saved image again.
    context.scene().items.eraseIf([&](const BoardItemPtr& item) { return addedIDs.contains(item->id()); });
    focus.reload(savedCurrent);
}

} // namespace mosaro::InteractionGroups
