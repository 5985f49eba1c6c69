#include "FocusFixtures.h"

#include "canvas/HoverButton.h"
#include "focus/ImageGridView.h"
#include "focus/ScrollView.h"
#include "platform/Menu.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>
#include <algorithm>
#include <functional>
#include <optional>

using namespace mosaro;
using mosaro::FocusFixtures::FocusWindowTest;

namespace {

void press(QWidget* view, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(view, &down);
}

} // namespace

class FocusGridTest : public FocusWindowTest
{
protected:
    void SetUp() override
    {
        FocusWindowTest::SetUp();
        auto fifth = FocusFixtures::image(300, 300);
        images.push_back(fifth);
        controller->scene()->items.push_back(fifth);
        view->refreshFromScene();
    }
    ItemID id(int i) const { return images[size_t(i)]->id(); }
    ItemIDSet ids(std::initializer_list<int> indices) const
    {
        ItemIDSet set;
        for (int i : indices)
            set.insert(id(i));
        return set;
    }
    void open()
    {
        view->toggleGrid();
        ASSERT_TRUE(view->isGridVisible());
    }
};

TEST_F(FocusGridTest, OpeningSelectsTheShownImageAndHidesTheImageBars)
{
    view->select(id(2));
    open();
    EXPECT_EQ(view->gridSelectionForTesting(), ids({2}));
    EXPECT_FALSE(view->currentGridMultiSelect());
    EXPECT_EQ(view->gridVisibleItemIDsForTesting().size(), 5u);
    EXPECT_EQ(view->gridOrderForTesting().size(), 5u);
    EXPECT_TRUE(view->gridHeaderIsVisibleForTesting());
    EXPECT_TRUE(view->gridMenuIsVisibleForTesting());
    EXPECT_FALSE(view->topBarIsVisibleForTesting());
    EXPECT_TRUE(view->bottomBarIsVisibleForTesting());
    EXPECT_FALSE(view->zoomStatusLabelIsVisibleForTesting());
    EXPECT_EQ(view->indexLabelFontSizeForTesting(), 10.5);
    EXPECT_EQ(view->gridTileSizeForTesting(), QSizeF(120, 96));
    EXPECT_TRUE(view->gridButton()->state());
    // Item commands act on the grid selection while it shows.
    EXPECT_EQ(controller->activeItems(), std::vector<BoardItemPtr>{images[2]});

    controller->execute(QStringLiteral("toggleSubViewGrid"));
    EXPECT_FALSE(view->isGridVisible());
    EXPECT_TRUE(view->gridSelectionForTesting().isEmpty());
    EXPECT_TRUE(view->gridSelectedItems().empty());
    EXPECT_TRUE(view->topBarIsVisibleForTesting());
}

// The flip button's badge follows the top bar: no stray dot over the grid or while the bars are away.
TEST_F(FocusGridTest, FlipBadgeShowsOnlyWithTheTopBar)
{
    view->select(id(3));
    controller->execute(QStringLiteral("flipH"));
    ASSERT_TRUE(images[3]->focusFlipX());
    EXPECT_TRUE(view->flipBadgeIsVisibleForTesting());
    view->select(id(2));
    EXPECT_FALSE(view->flipBadgeIsVisibleForTesting());

    // Showing the mirrored image while the grid is up changes the badge's state, not its bar.
    open();
    view->select(id(3));
    ASSERT_EQ(current(), images[3]);
    EXPECT_FALSE(view->topBarIsVisibleForTesting());
    EXPECT_FALSE(view->flipBadgeIsVisibleForTesting());

    controller->execute(QStringLiteral("toggleSubViewGrid"));
    ASSERT_FALSE(view->isGridVisible());
    view->select(id(3));
    EXPECT_TRUE(view->topBarIsVisibleForTesting());
    EXPECT_TRUE(view->flipBadgeIsVisibleForTesting());

    // The same while the bars are away with the pointer: the badge follows the top bar.
    view->setBottomBarVisible(false);
    EXPECT_FALSE(view->topBarIsVisibleForTesting());
    EXPECT_FALSE(view->flipBadgeIsVisibleForTesting());
    view->select(id(2));
    view->select(id(3));
    EXPECT_EQ(view->flipBadgeIsVisibleForTesting(), view->topBarIsVisibleForTesting());
    view->setBottomBarVisible(true);
    EXPECT_TRUE(view->flipBadgeIsVisibleForTesting());
}

TEST_F(FocusGridTest, ClicksFollowTheirModifiers)
{
    open();
    // Ctrl-click in single mode selects the shown image and the clicked one.
    view->gridTileClicked(id(3), ModifierFlags(ModifierFlag::cmd));
    EXPECT_TRUE(view->currentGridMultiSelect());
    EXPECT_EQ(view->gridSelectionForTesting(), ids({0, 3}));
    EXPECT_EQ(current(), images[0]);
    EXPECT_TRUE(view->gridSelectionLabelIsVisibleForTesting());
    EXPECT_EQ(view->gridSelectionLabelTextForTesting(), "2 selected");

    // Shift-click selects exactly the run from the anchor.
    view->gridTileClicked(id(1), ModifierFlags(ModifierFlag::shift));
    EXPECT_EQ(view->gridSelectionForTesting(), ids({1, 2, 3}));
    EXPECT_EQ(current(), images[1]);

    // A plain click in multi mode makes the tile current and flips its membership.
    view->gridTileClicked(id(2), ModifierFlags());
    EXPECT_EQ(view->gridSelectionForTesting(), ids({1, 3}));
    EXPECT_EQ(current(), images[2]);
    EXPECT_TRUE(view->isGridVisible());

    // Escape with several selected keeps the grid with only the shown tile; a second closes it.
    press(view, Qt::Key_Escape);
    EXPECT_TRUE(view->isGridVisible());
    EXPECT_EQ(view->gridSelectionForTesting(), ids({2}));
    EXPECT_FALSE(view->currentGridMultiSelect());
    press(view, Qt::Key_Escape);
    EXPECT_FALSE(view->isGridVisible());
    EXPECT_EQ(current(), images[2]);

    // A plain click in single mode closes the grid and shows the clicked image.
    open();
    view->gridTileClicked(id(4), ModifierFlags());
    EXPECT_FALSE(view->isGridVisible());
    EXPECT_EQ(current(), images[4]);
}

TEST_F(FocusGridTest, ArrowKeysMoveByRowsAndColumnsAndShiftExtends)
{
    view->setFrame(QRectF(0, 0, 400, 500)); // 2 columns of 120
    open();
    ASSERT_EQ(view->gridView()->columns(), 2);
    press(view, Qt::Key_Down);
    EXPECT_EQ(current(), images[2]);
    EXPECT_EQ(view->gridSelectionForTesting(), ids({2}));
    press(view, Qt::Key_Right);
    EXPECT_EQ(current(), images[3]);
    press(view, Qt::Key_Down, Qt::ShiftModifier);
    // Row 2 has only tile 4: the move clamps to it and the run 3..4 is selected.
    EXPECT_EQ(current(), images[4]);
    EXPECT_EQ(view->gridSelectionForTesting(), ids({3, 4}));
    EXPECT_TRUE(view->currentGridMultiSelect());
    press(view, Qt::Key_Up);
    EXPECT_FALSE(view->currentGridMultiSelect());
    EXPECT_EQ(view->gridSelectionForTesting(), ids({2}));
    press(view, Qt::Key_Return);
    EXPECT_FALSE(view->isGridVisible());
    EXPECT_EQ(current(), images[2]);
}

TEST_F(FocusGridTest, SelectAllTogglesAndMultiSelectFollows)
{
    open();
    view->gridSelectAll();
    EXPECT_EQ(view->gridSelectionForTesting().size(), 5);
    EXPECT_TRUE(view->currentGridMultiSelect());
    EXPECT_TRUE(view->gridAllButtonSelectedForTesting());
    view->gridSelectAll();
    EXPECT_EQ(view->gridSelectionForTesting(), ids({0}));
    EXPECT_FALSE(view->currentGridMultiSelect());
    EXPECT_FALSE(view->gridSelectionLabelIsVisibleForTesting());
    EXPECT_FALSE(view->gridAllButtonSelectedForTesting());

    view->toggleGridMultiSelect();
    EXPECT_TRUE(view->currentGridMultiSelect());
    EXPECT_EQ(view->gridSelectionForTesting(), ids({0}));
    controller->execute(QStringLiteral("clearSelection"));
    EXPECT_FALSE(view->currentGridMultiSelect());
}

TEST_F(FocusGridTest, DeletingShowsTheTileBeforeAndUndoRestoresTheSelection)
{
    open();
    view->select(id(2));
    controller->execute(QStringLiteral("delete"));
    EXPECT_EQ(current(), images[1]);
    EXPECT_EQ(view->gridSelectionForTesting(), ids({1}));
    EXPECT_EQ(view->gridVisibleItemIDsForTesting().size(), 4u);
    EXPECT_EQ(controller->toastMessageForTesting(), "Deleted 1 image");

    view->gridTileClicked(id(3), ModifierFlags(ModifierFlag::cmd));
    ASSERT_EQ(view->gridSelectionForTesting(), ids({1, 3}));
    view->gridDelete();
    EXPECT_FALSE(view->currentGridMultiSelect());
    EXPECT_EQ(current(), images[0]);
    EXPECT_EQ(controller->toastMessageForTesting(), "Deleted 2 images");

    controller->execute(QStringLiteral("undo"));
    EXPECT_EQ(view->gridVisibleItemIDsForTesting().size(), 4u);
    EXPECT_EQ(view->gridSelectionForTesting(), ids({1, 3}));
    EXPECT_TRUE(view->currentGridMultiSelect());

    controller->setBoardLockedForTesting(true);
    view->gridDelete();
    EXPECT_EQ(view->gridVisibleItemIDsForTesting().size(), 4u);
}

TEST_F(FocusGridTest, ReorderingMovesOneIdAsAnUndoStepThatLeavesTheBoardUnedited)
{
    open();
    const std::vector<ItemID> before = view->gridOrderForTesting();
    view->reorderGridItem(id(0), 3);
    EXPECT_EQ(view->gridOrderForTesting(), (std::vector<ItemID>{id(1), id(2), id(0), id(3), id(4)}));
    EXPECT_EQ(current(), images[0]);
    EXPECT_EQ(view->gridSelectionForTesting(), ids({0}));
    EXPECT_EQ(view->indexLabelTextForTesting(), "3 / 5");
    EXPECT_FALSE(controller->document().isDirty());

    const size_t steps = controller->document().undoDepth();
    view->reorderGridItem(id(0), 2); // its own place
    view->reorderGridItem(id(0), 3); // just after it
    EXPECT_EQ(controller->document().undoDepth(), steps);

    controller->execute(QStringLiteral("undo"));
    EXPECT_EQ(view->gridOrderForTesting(), before);
    EXPECT_FALSE(controller->document().isDirty());
}

TEST_F(FocusGridTest, TileSizeStepsStopAtTheEnds)
{
    open();
    view->gridDecreaseSize();
    view->gridDecreaseSize();
    EXPECT_NEAR(view->gridTileScale(), 0.6, 1e-9);
    EXPECT_FALSE(view->gridSizeDecreaseEnabledForTesting());
    EXPECT_NEAR(view->gridTileSizeForTesting().width(), 72, 1e-9);
    for (int i = 0; i < 6; ++i)
        view->gridIncreaseSize();
    EXPECT_NEAR(view->gridTileScale(), 1.8, 1e-9);
    EXPECT_FALSE(view->gridSizeIncreaseEnabledForTesting());
    EXPECT_TRUE(view->gridSizeDecreaseEnabledForTesting());
}

TEST_F(FocusGridTest, DraggingATileReordersAndAClickSelects)
{
    open();
    ImageGridView* grid = view->gridView();
    const QRectF first = grid->cells().at(0).rect;
    const QRectF third = grid->cells().at(2).rect;
    grid->mouseDown(PointerEvent::make(PointerEventType::leftMouseDown, *grid, first.center()));
    grid->mouseDragged(
        PointerEvent::make(PointerEventType::leftMouseDragged, *grid, first.center() + QPointF(3, 0)));
    EXPECT_FALSE(grid->ghostIsVisibleForTesting());
    const QPointF drop = third.center() + QPointF(10, 0); // right of the third tile's centre
    grid->mouseDragged(PointerEvent::make(PointerEventType::leftMouseDragged, *grid, drop));
    EXPECT_TRUE(grid->ghostIsVisibleForTesting());
    EXPECT_EQ(grid->caretFrameForTesting().x(), grid->cells().at(3).rect.left() - 6);
    grid->mouseUp(PointerEvent::make(PointerEventType::leftMouseUp, *grid, drop));
    EXPECT_FALSE(grid->ghostIsVisibleForTesting());
    EXPECT_EQ(view->gridOrderForTesting(), (std::vector<ItemID>{id(1), id(2), id(0), id(3), id(4)}));

    // A press and release without travel is a click: in single mode it opens that image.
    const QRectF last = grid->cells().at(4).rect;
    grid->mouseDown(PointerEvent::make(PointerEventType::leftMouseDown, *grid, last.center()));
    grid->mouseUp(PointerEvent::make(PointerEventType::leftMouseUp, *grid, last.center()));
    EXPECT_FALSE(view->isGridVisible());
    EXPECT_EQ(current(), images[4]);
}

TEST_F(FocusGridTest, ClosingWithTheToggleEndsADragAndStopsTheTicker)
{
    open();
    ImageGridView* grid = view->gridView();
    const QRectF first = grid->cells().at(0).rect;
    grid->mouseDown(PointerEvent::make(PointerEventType::leftMouseDown, *grid, first.center()));
    grid->mouseDragged(
        PointerEvent::make(PointerEventType::leftMouseDragged, *grid, first.center() + QPointF(3, 0)));
    grid->mouseDragged(
        PointerEvent::make(PointerEventType::leftMouseDragged, *grid, grid->cells().at(2).rect.center()));
    ASSERT_TRUE(grid->ghostIsVisibleForTesting());
    grid->scrollTargetY = 40;
    grid->ticker().start();

    view->toggleGrid();
    EXPECT_FALSE(view->isGridVisible());
    EXPECT_FALSE(grid->ghostIsVisibleForTesting());
    EXPECT_TRUE(std::holds_alternative<ImageGridView::Idle>(grid->dragState()));
    EXPECT_FALSE(grid->scrollTargetY.has_value());
    EXPECT_FALSE(grid->ticker().isRunning());
}

TEST_F(FocusGridTest, RightClickOnAnUnselectedTileSelectsItForTheMenu)
{
    open();
    view->gridSelectAll();
    view->gridTileClicked(id(1), ModifierFlags(ModifierFlag::cmd)); // now 0, 2, 3, 4
    const QRectF second = view->gridView()->cells().at(1).rect;
    const QPointF inView = view->convertPoint(second.center(), view->gridView());
    const MenuPtr menu = view->gridContextMenu(inView);
    EXPECT_TRUE(menu->itemWithTitle(QStringLiteral("Show in Board")));
    EXPECT_EQ(view->gridSelectionForTesting(), ids({1}));
    EXPECT_EQ(current(), images[1]);
    EXPECT_TRUE(view->currentGridMultiSelect());
}

// A right press on the grid, given to the window as a person's is, reaches the Focus view: on a
// tile it targets that tile and opens the Focus menu there, held or not; between the tiles it
// opens the same menu and leaves the selection and the shown image alone.
TEST_F(FocusGridTest, ARightPressOnTheGridOpensTheFocusMenuUnderThePointer)
{
    struct Case
    {
        const char* name;
        std::optional<int> tile; // none: below the tiles
        ItemIDSet selection; // afterwards; empty: as before
        std::optional<int> current; // afterwards; none: as before
    };
    // Before each press tiles 0, 2, 3 and 4 are selected under Select Multiple.
    const Case cases[] = {
        {"an unselected tile", 1, ids({1}), 1},
        {"a selected tile", 3, ids({0, 2, 3, 4}), 3},
        {"below the tiles", std::nullopt, {}, std::nullopt},
    };
    open();
    QWidget* window = view->window();
    ASSERT_TRUE(window->windowHandle());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->gridSelectAll();
        view->gridTileClicked(id(1), ModifierFlags(ModifierFlag::cmd));
        view->select(id(4));
        const ItemIDSet before = view->gridSelectionForTesting();
        ASSERT_EQ(before, ids({0, 2, 3, 4}));
        const BoardItemPtr shown = current();

        const std::vector<ImageGridView::Cell>& cells = view->gridView()->cells();
        const QRectF last = cells.back().rect;
        const QPointF inView = c.tile
            ? *view->gridTileCenterForTesting(id(*c.tile))
            : view->convertPoint(QPointF(last.center().x(), last.bottom() + 40), view->gridView());
        const QPoint inWindow = view->mapTo(window, inView.toPoint());
        QTest::mousePress(window->windowHandle(), Qt::RightButton, {}, inWindow);

        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu) << "no menu opened";
        QStringList titles;
        for (const QAction* action : menu->actions())
            titles.append(action->text());
        EXPECT_TRUE(titles.contains(QStringLiteral("Show in Board"))) << titles.join(u',').toStdString();
        EXPECT_EQ(menu->pos(), window->mapToGlobal(inWindow));
        EXPECT_EQ(view->gridSelectionForTesting(), c.selection.isEmpty() ? before : c.selection);
        EXPECT_EQ(current(), c.current ? images[size_t(*c.current)] : shown);
        EXPECT_TRUE(view->isGridVisible());

        menu->close();
        QTest::mouseRelease(window->windowHandle(), Qt::RightButton, {}, inWindow);
    }
}

// A right press while the left button holds a tile, drags one or rests between the tiles, or while
// the middle button pans the grid, given to the window as a person's is, belongs to that gesture:
// no menu opens and the gesture goes on to its end; then a right press opens the menu again.
TEST_F(FocusGridTest, ARightPressDuringAHeldGestureLeavesTheGestureGoingOn)
{
    // Enough tiles for the grid to scroll by hand.
    for (int i = 0; i < 40; ++i) {
        images.push_back(FocusFixtures::image(300, 300));
        controller->scene()->items.push_back(images.back());
    }
    view->refreshFromScene();

    ImageGridView* grid = nullptr;
    ScrollView* scroll = nullptr;
    const auto cell = [&](int i) { return grid->cells().at(size_t(i)).rect; };
    const auto between = [&](int left, int right) {
        return QPointF((cell(left).right() + cell(right).left()) / 2, cell(left).center().y());
    };
    struct Case
    {
        const char* name;
        Qt::MouseButton button;
        // Where the press starts, in the grid's coordinates, and where the button goes by the time
        // of the right press (halfway there) and of its own release.
        std::function<QPointF()> start;
        std::function<QPointF()> end;
        std::function<void(const std::vector<ItemID>& order)> expect;
    };
    const Case cases[] = {
        {"a held press on a tile", Qt::LeftButton, [&] { return cell(1).center(); },
            [&] { return cell(1).center(); },
            [&](const std::vector<ItemID>&) {
                // The click opens the tile's image, as without the right press.
                EXPECT_FALSE(view->isGridVisible());
                EXPECT_EQ(current(), images[1]);
            }},
        {"a tile's drag", Qt::LeftButton, [&] { return cell(0).center(); },
            [&] { return cell(2).center() + QPointF(10, 0); },
            [&](const std::vector<ItemID>& order) {
                std::vector<ItemID> moved = order;
                std::rotate(moved.begin(), moved.begin() + 1, moved.begin() + 3);
                EXPECT_EQ(view->gridOrderForTesting(), moved);
                EXPECT_FALSE(grid->ghostIsVisibleForTesting());
            }},
        {"a held press between the tiles", Qt::LeftButton, [&] { return between(0, 1); },
            [&] { return between(0, 1); },
            [&](const std::vector<ItemID>& order) {
                EXPECT_TRUE(view->isGridVisible());
                EXPECT_EQ(view->gridOrderForTesting(), order);
            }},
        {"a pan by hand", Qt::MiddleButton, [&] { return cell(13).center(); },
            [&] { return cell(13).center() - QPointF(0, 100); },
            [&](const std::vector<ItemID>& order) {
                // The content follows the hand up by the whole way.
                EXPECT_DOUBLE_EQ(scroll->offset(), 100);
                EXPECT_EQ(view->gridOrderForTesting(), order);
            }},
    };
    QWidget* window = view->window();
    ASSERT_TRUE(window->windowHandle());
    QWindow* handle = window->windowHandle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!view->isGridVisible())
            open();
        grid = view->gridView();
        scroll = qobject_cast<ScrollView*>(grid->parentWidget());
        ASSERT_TRUE(scroll);
        scroll->setOffset(0);
        ASSERT_GE(scroll->maxOffset(), 100);
        const std::vector<ItemID> order = view->gridOrderForTesting();
        // The points on the window, fixed before the grid may scroll under them.
        const auto inWindow
            = [&](QPointF inGrid) { return view->mapTo(window, view->convertPoint(inGrid, grid).toPoint()); };
        const QPoint start = inWindow(c.start());
        const QPoint end = inWindow(c.end());
        const QPoint halfway = (start + end) / 2;

        QTest::mousePress(handle, c.button, {}, start);
        QTest::mouseMove(handle, halfway);
        QTest::mousePress(handle, Qt::RightButton, {}, halfway);
        QWidget* popup = QApplication::activePopupWidget();
        EXPECT_FALSE(popup) << "a menu opened";
        if (popup)
            popup->close();
        QTest::mouseRelease(handle, Qt::RightButton, {}, halfway);
        QTest::mouseMove(handle, end);
        QTest::mouseRelease(handle, c.button, {}, end);
        c.expect(order);

        // The gesture over, the right button opens the Focus menu again.
        const QPoint free = view->mapTo(window, QPoint(view->width() / 2, view->height() / 2));
        QTest::mousePress(handle, Qt::RightButton, {}, free);
        popup = QApplication::activePopupWidget();
        EXPECT_TRUE(popup) << "no menu after the gesture";
        if (popup)
            popup->close();
        QTest::mouseRelease(handle, Qt::RightButton, {}, free);
    }
}

TEST_F(FocusGridTest, TilesAreAnnouncedAndPressedLikePlainClicks)
{
    view->select(id(2));
    open();
    auto tiles = view->gridView()->accessibilityTiles();
    ASSERT_EQ(tiles.size(), 5u);
    EXPECT_EQ(tiles[2]->labelText, "Image 3, image 3 of 5, displayed, selected");
    EXPECT_EQ(tiles[2]->helpText, "Press to view this image");
    EXPECT_EQ(tiles[0]->labelText, "Image 1, image 1 of 5");
    EXPECT_EQ(view->gridView()->accessibilityTiles()[1], tiles[1]); // the same element while the tile exists

    view->toggleGridMultiSelect();
    EXPECT_EQ(
        view->gridView()->accessibilityTiles()[0]->helpText, "Press to toggle this image in the selection");
    EXPECT_TRUE(tiles[4]->accessibilityPerformPress());
    EXPECT_EQ(current(), images[4]);
    EXPECT_TRUE(view->gridSelectionForTesting().contains(id(4)));

    view->gridDelete();
    EXPECT_EQ(view->gridView()->accessibilityTiles().size(), 3u);
}

TEST_F(FocusGridTest, CheckHooksEmptyTheSelectionKeepingSelectMultipleAndFindTileCentres)
{
    open();
    view->gridSelectAll();
    view->gridClearSelectionForTesting();
    EXPECT_TRUE(view->gridSelectionForTesting().isEmpty());
    EXPECT_TRUE(view->currentGridMultiSelect());
    EXPECT_FALSE(view->gridDeleteButtonEnabledForTesting());

    const std::optional<QPointF> centre = view->gridTileCenterForTesting(id(3));
    ASSERT_TRUE(centre);
    view->gridContextMenu(*centre);
    EXPECT_EQ(current(), images[3]);
    EXPECT_EQ(view->gridSelectionForTesting(), ids({3}));
    EXPECT_FALSE(view->gridTileCenterForTesting(FocusFixtures::image(10, 10)->id()));
}
