/*
 * Drives the focus view of a scene holding four images and one note, by key events, direct calls
 * and controller commands, and checks which image is shown and what the labels and buttons report.
 * The fixture supplies the controller, the view, the images and the note, and the tests count on
 * images[0] being shown at the start. Steps within a test build on one another, as the view is not
 * reset between table rows. Zoom, rotation and flip made here live in focus fields of the item,
 * apart from the board's own transform, so the document stays unedited and its undo depth
 * unchanged.
 */
#include "FocusFixtures.h"

#include "canvas/HoverButton.h"
#include "platform/Menu.h"
#include "stores/AppViewMode.h"

#include <QApplication>
#include <QKeyEvent>

using namespace mosaro;
using mosaro::FocusFixtures::FocusWindowTest;

namespace {

// Events go out through sendEvent, which returns after the view has handled them, so a test can
// check the outcome on its next line without running the event loop.
void press(QWidget* view, Qt::Key key, Qt::KeyboardModifiers modifiers = {}, const QString& text = {},
    bool repeat = false)
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text, repeat);
    QApplication::sendEvent(view, &down);
    // An auto-repeated press stands for a key still held down, so no release follows it.
    if (repeat)
        return;
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(view, &up);
}

std::vector<ItemID> ids(const std::vector<BoardItemPtr>& items)
{
    std::vector<ItemID> result;
    for (const auto& item : items)
        result.push_back(item->id());
    return result;
}

} // namespace

TEST_F(FocusWindowTest, EnteringFocusShowsTheBottomMostImageOnItsFirstVisit)
{
    EXPECT_EQ(current(), images[0]);
    EXPECT_TRUE(images[0]->focusInitialized());
    EXPECT_FALSE(images[1]->focusInitialized());
    EXPECT_EQ(view->indexLabelTextForTesting(), "1 / 4");
    EXPECT_EQ(view->zoomStatusLabelTextForTesting(), "100%");
    // An untouched image has nothing to reset.
    EXPECT_FALSE(view->resetImageEnabledForTesting());
    EXPECT_DOUBLE_EQ(view->resetImageAlphaForTesting(), FocusView::dimmedAlpha);
    EXPECT_TRUE(view->nextButton()->isEnabled());
}

TEST_F(FocusWindowTest, NavigationPutsTheGridOrderFirstAndSkipsWhatIsGone)
{
    const ItemID a = images[0]->id(), b = images[1]->id(), c = images[2]->id(), d = images[3]->id();
    const ItemID gone = QUuid::createUuid();
    struct Row
    {
        const char* name;
        std::vector<ItemID> order;
        std::vector<ItemID> expected;
    };
    // The rows share one view, so each order has to replace the one before it completely. Listed
    // images come first and the others follow in stacking order: {c, a} leaves b and d, which
    // gives c, a, b, d. Ids that belong to no image, such as a removed one or the note's, drop
    // out.
    const Row rows[] = {
        {"no order: stacking order", {}, {a, b, c, d}},
        {"order first, rest after", {c, a}, {c, a, b, d}},
        {"a removed id is skipped", {gone, c}, {c, a, b, d}},
        {"the note never counts", {note->id(), d}, {d, a, b, c}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        view->applyGridOrder(row.order);
        EXPECT_EQ(ids(view->navigationItems()), row.expected);
    }
}

TEST_F(FocusWindowTest, RestoringAGridOrderOnlyWhenItBringsBackAnImage)
{
    const ItemID a = images[0]->id(), b = images[1]->id(), c = images[2]->id();
    struct Row
    {
        const char* name;
        std::vector<ItemID> present;
        std::vector<ItemID> expected;
    };
    // The order to restore is a, b, c. With {b, c} in place, a is missing, so the whole saved
    // order replaces it, giving {a, b, c} and not {b, c, a}. With {b, a, c} nothing would be
    // gained, so the present arrangement stays.
    const Row rows[] = {
        {"every image listed: present order kept", {b, a, c}, {b, a, c}},
        {"an image missing: restored", {b, c}, {a, b, c}},
        {"empty order misses every id", {}, {a, b, c}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        view->applyGridOrder(row.present);
        view->restoreGridOrder({a, b, c});
        EXPECT_EQ(view->currentGridOrder(), row.expected);
    }
}

TEST_F(FocusWindowTest, ArrowKeysStepWithWrapAndJumpToTheEnds)
{
    struct Step
    {
        Qt::Key key;
        int expected;
    };
    // Each step starts where the last one ended, so the order of the rows matters. From 0, Left
    // wraps to 3, and a later Right from 3 wraps back to 0; Down goes straight to the last image
    // and Up to the first.
    const Step steps[] = {
        {Qt::Key_Left, 3},
        {Qt::Key_Left, 2},
        {Qt::Key_Right, 3},
        {Qt::Key_Right, 0},
        {Qt::Key_Down, 3},
        {Qt::Key_Up, 0},
    };
    for (const Step& step : steps) {
        press(view, step.key);
        EXPECT_EQ(currentIndex(), step.expected) << "after key " << step.key;
    }
    EXPECT_EQ(view->indexLabelTextForTesting(), "1 / 4");

    // A held arrow steps on every auto-repeat.
    press(view, Qt::Key_Right, {}, {}, true);
    press(view, Qt::Key_Right, {}, {}, true);
    // Two presses from index 0 with no release between them must count as two steps.
    EXPECT_EQ(currentIndex(), 2);
    EXPECT_FALSE(controller->document().isDirty());
}

TEST_F(FocusWindowTest, SelectingIgnoresNotesAndUnknownIdsAndKeepsEachTransform)
{
    // The note is in the scene but is not an image, and the second id belongs to nothing; both
    // calls must leave the shown image alone.
    view->select(note->id());
    view->select(QUuid::createUuid());
    EXPECT_EQ(current(), images[0]);

    // The zoom is written to the item behind the view's back, so the view is refreshed before its
    // label is read. The label rounds to whole percent: 0.125 is 12.5%, shown as 13%.
    images[0]->setFocusZoom(0.125);
    view->refreshViewState();
    EXPECT_EQ(view->zoomStatusLabelTextForTesting(), "13%");

    view->select(images[2]->id());
    EXPECT_EQ(view->indexLabelTextForTesting(), "3 / 4");
    EXPECT_EQ(images[2]->focusZoom(), 1);
    // The zoom has to survive mode changes as well as a visit to another image, since it is kept
    // with the item.
    controller->setMode(1);
    controller->setMode(2);
    view->select(images[0]->id());
    EXPECT_DOUBLE_EQ(images[0]->focusZoom(), 0.125);
}

TEST_F(FocusWindowTest, DeletingTheShownImageShowsTheBottomMostOne)
{
    view->select(images[2]->id());
    controller->execute(QStringLiteral("delete"));
    // Five items less the deleted image leave three images and the note; the label counts the
    // images alone, hence 1 / 3 below.
    EXPECT_EQ(controller->scene()->items.size(), 4u);
    EXPECT_EQ(current(), images[0]);
    EXPECT_EQ(view->indexLabelTextForTesting(), "1 / 3");

    // Undo brings it back; the view keeps showing what it shows unless told otherwise.
    controller->execute(QStringLiteral("undo"));
    EXPECT_EQ(view->indexLabelTextForTesting().right(1), "4");
}

TEST_F(FocusWindowTest, TransformCommandsNeverMarkTheBoardEditedOrRecordUndo)
{
    // The depth is taken before the commands, so the test compares against it instead of assuming
    // an empty undo history.
    const size_t steps = controller->document().undoDepth();
    // The zoom steps and the two 45 degree turns cancel each other, leaving the flip as the one
    // lasting change. The tolerance below allows for rounding on the way there and back.
    for (const char* id : {"imageZoomIn", "imageRotateRight45", "flipH", "imageZoomOut", "imageRotateLeft45"})
        controller->execute(QString::fromLatin1(id));
    const BoardItemPtr item = current();
    EXPECT_NEAR(item->focusZoom(), 1, 1e-9);
    EXPECT_NEAR(item->focusRotation(), 0, 1e-9);
    EXPECT_TRUE(item->focusFlipX());
    EXPECT_TRUE(view->flipButton()->state());
    EXPECT_TRUE(view->flipBadgeIsVisibleForTesting());
    EXPECT_TRUE(view->resetImageEnabledForTesting());
    controller->execute(QStringLiteral("resetImage"));
    EXPECT_FALSE(item->focusFlipX());
    EXPECT_FALSE(view->flipBadgeIsVisibleForTesting());
    EXPECT_FALSE(view->resetImageEnabledForTesting());
    EXPECT_FALSE(controller->document().isDirty());
    EXPECT_EQ(controller->document().undoDepth(), steps);
    // The board's own picture transform is untouched.
    EXPECT_FALSE(item->flipX());
    EXPECT_EQ(item->rotation(), 0);
}

TEST_F(FocusWindowTest, ShowInBoardNeedsAnItemAndFramesTheImageShown)
{
    // An image other than the first is chosen, so the camera check below can tell the shown image
    // from the default one.
    view->select(images[1]->id());
    const MenuPtr menu = view->contextMenu();
    const MenuItemPtr show = menu->itemWithTitle(QStringLiteral("Show in Board"));
    ASSERT_TRUE(show);
    EXPECT_TRUE(show->isEnabled());
    EXPECT_TRUE(menu->itemWithSubmenuTitled(QStringLiteral("File")));
    show->trigger();
    EXPECT_TRUE(isBoard(controller->mode()));
    EXPECT_EQ(controller->scene()->camera.center, images[1]->bounds().center());

    // The items are removed straight from the scene, and a newly requested menu must then find
    // nothing to show.
    controller->scene()->items.clear();
    EXPECT_FALSE(view->contextMenu()->itemWithTitle(QStringLiteral("Show in Board"))->isEnabled());
}
