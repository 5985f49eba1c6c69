/*
 * Runs board commands through a BoardController and checks what each did to the items, the camera,
 * the message shown to the user and the undo history. Items are placed straight into the scene, so
 * the undo depth starts at zero and counts only the commands. Commands that change items are
 * expected to add one step each, while opacity, flipping and fitting leave the history and the
 * dirty flag alone. The toast keeps its last message until another replaces it, so the order of
 * the calls matters where a test expects none.
 */
#include "board/BoardOperations.h"
#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "platform/Image.h"
#include "platform/SettingsStore.h"
#include "shell/BoardController.h"
#include "shell/MosaroWindow.h"
#include "stores/AppSettings.h"
#include "support/BoardFixtures.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace mosaro;

namespace {

// A board window over a private settings file with a few items on its board.
class OperationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SettingsStore::shared().usePrivateStore();
        // OptimizeArrangesTheRightImages calls this again in mid-test. The assignment then
        // destroys the old controller, together with its board and history, once the new one is
        // built.
        controller = std::make_unique<BoardController>();
    }

    Scene& scene() { return *controller->scene(); }
    size_t undoSteps() const { return controller->document().undoDepth(); }
    QString toast() const { return controller->toastMessageForTesting(); }

    // Bypasses the controller, so no step is recorded. Without a size and centre the items lie on
    // top of each other at the origin.
    BoardItemPtr add(ItemKind kind, QSizeF size = {100, 80}, QPointF center = {0, 0})
    {
        return fixtures::addItem(scene(), kind, size, center);
    }
    void select(std::initializer_list<BoardItemPtr> items) { fixtures::selectItems(scene(), items); }

    std::unique_ptr<BoardController> controller;
};

} // namespace

TEST_F(OperationsTest, DeleteNamesWhatWentAndOneUndoBringsItBack)
{
    auto a = add(ItemKind::image);
    auto note = add(ItemKind::note);
    auto b = add(ItemKind::image);
    auto keep = add(ItemKind::image);
    // A mixed selection, so the message must speak of "items"; the single image deleted at the end
    // is named by its kind.
    select({a, note, b});

    controller->execute(QStringLiteral("delete"));
    EXPECT_EQ(toast(), QStringLiteral("Deleted 3 items"));
    ASSERT_EQ(scene().items.size(), size_t(1));
    EXPECT_EQ(scene().items[0]->id(), keep->id());
    EXPECT_TRUE(scene().selection.isEmpty());
    EXPECT_EQ(undoSteps(), size_t(1));
    EXPECT_TRUE(controller->document().isDirty());

    controller->execute(QStringLiteral("undo"));
    ASSERT_EQ(scene().items.size(), size_t(4));
    // Undo must put the items back at their old places in the list, not append them: the kept
    // image has to be last again.
    const std::vector<ItemID> order{a->id(), note->id(), b->id(), keep->id()};
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(scene().items[i]->id(), order[i]);

    select({scene().items[3]});
    controller->execute(QStringLiteral("delete"));
    EXPECT_EQ(toast(), QStringLiteral("Deleted 1 image"));
}

TEST_F(OperationsTest, DeleteOfIdsNotOnTheBoardDoesNothing)
{
    add(ItemKind::image);
    // First an id that matches no item, then an empty set. Neither may show a message, record a
    // step or mark the document.
    controller->deleteItems({QUuid::createUuid()});
    controller->deleteItems({});
    EXPECT_EQ(scene().items.size(), size_t(1));
    EXPECT_EQ(undoSteps(), size_t(0));
    EXPECT_TRUE(toast().isEmpty());
    EXPECT_FALSE(controller->document().isDirty());
}

TEST_F(OperationsTest, PictureZoomRotationAndResetOfSelectedImages)
{
    auto image = add(ItemKind::image);
    auto note = add(ItemKind::note);
    select({image, note});

    // Set directly, so it adds no step. Zooming in from 7 stops at the upper limit of 8, and
    // zooming out from 0.12 stops at the lower limit of 0.1.
    image->setContentZoom(7);
    controller->execute(QStringLiteral("imageZoomIn"));
    EXPECT_DOUBLE_EQ(image->contentZoom(), 8);
    image->setContentZoom(0.12);
    controller->execute(QStringLiteral("imageZoomOut"));
    EXPECT_DOUBLE_EQ(image->contentZoom(), 0.1);

    // Eight turns of 45 degrees make a full circle. The angle is kept as minus two pi and not
    // wrapped to zero, and the turn to the right adds to that.
    for (int i = 0; i < 8; ++i)
        controller->execute(QStringLiteral("imageRotateLeft45"));
    EXPECT_NEAR(image->rotation(), -2 * M_PI, 1e-12);
    controller->execute(QStringLiteral("imageRotateRight45"));
    EXPECT_NEAR(image->rotation(), -2 * M_PI + M_PI / 4, 1e-12);
    // Two zooms, eight turns to the left and one to the right.
    EXPECT_EQ(undoSteps(), size_t(11));

    // Rotation and zoom are reset together in one step.
    controller->execute(QStringLiteral("resetImage"));
    EXPECT_DOUBLE_EQ(image->rotation(), 0);
    EXPECT_DOUBLE_EQ(image->contentZoom(), 1);
    EXPECT_EQ(undoSteps(), size_t(12));
    // The note is not a picture: nothing happened to it.
    EXPECT_DOUBLE_EQ(note->rotation(), 0);
}

TEST_F(OperationsTest, ImageCommandsWithOnlyNotesSelectedRecordNothing)
{
    select({add(ItemKind::note)});
    for (const char* id :
        {"imageZoomIn", "imageZoomOut", "imageRotateLeft45", "imageRotateRight45", "resetImage"})
        controller->execute(QString::fromLatin1(id));
    // With no image among the selected items there is nothing to change, so not even an empty step
    // may be recorded.
    EXPECT_EQ(undoSteps(), size_t(0));
    EXPECT_FALSE(controller->document().isDirty());
}

TEST_F(OperationsTest, OpacityStepsStoreRoundedValuesAndNeverMarkTheBoard)
{
    controller->window()->setAlphaValue(1.0);
    // Already at the top: the value stays at 1.0, but the message is still shown.
    controller->execute(QStringLiteral("increaseOpacity"));
    EXPECT_EQ(toast(), QStringLiteral("Opacity 100%"));
    EXPECT_EQ(controller->window()->alphaValue(), 1.0);

    // More than enough steps to reach the lower limit, so the later ones show that it holds at
    // 20%.
    for (int i = 0; i < 12; ++i)
        controller->execute(QStringLiteral("decreaseOpacity"));
    EXPECT_EQ(toast(), QStringLiteral("Opacity 20%"));
    // Compared exactly, so repeated stepping must not leave a rounding remainder near 0.2. The
    // window and the stored setting have to agree.
    EXPECT_EQ(controller->window()->alphaValue(), 0.2);
    EXPECT_EQ(AppSettings::shared().windowOpacity(), 0.2);

    for (int i = 0; i < 10; ++i)
        controller->execute(QStringLiteral("increaseOpacity"));
    EXPECT_EQ(toast(), QStringLiteral("Opacity 100%"));
    EXPECT_EQ(controller->window()->alphaValue(), 1.0);
    EXPECT_EQ(AppSettings::shared().windowOpacity(), 1.0);
    EXPECT_EQ(undoSteps(), size_t(0));
    EXPECT_FALSE(controller->document().isDirty());
}

TEST_F(OperationsTest, LockClearsTheSelectionAndRefusesEdits)
{
    auto image = add(ItemKind::image);
    select({image});
    controller->execute(QStringLiteral("lockBoard"));
    EXPECT_TRUE(controller->boardLocked());
    EXPECT_EQ(toast(), QStringLiteral("Board locked"));
    EXPECT_TRUE(scene().selection.isEmpty());

    select({image});
    for (const char* id : {"delete", "optimize", "optimizeBoard", "optimizeSelected", "imageZoomIn",
             "imageZoomOut", "imageRotateLeft45", "imageRotateRight45", "resetImage", "extractFrame"}) {
        controller->execute(QStringLiteral("clearSelection"));
        // Placed directly in the scene, which the lock does not prevent. Each command then has an
        // image to work on, so it is the lock that stops it.
        select({image});
        controller->execute(QString::fromLatin1(id));
        EXPECT_EQ(toast(), QStringLiteral("Board is locked")) << id;
    }
    EXPECT_EQ(scene().items.size(), size_t(1));
    EXPECT_EQ(undoSteps(), size_t(0));

    // Grayscale is not refused: it runs on a locked board too.
    controller->execute(QStringLiteral("grayscaleImages"));
    EXPECT_TRUE(image->grayscale());

    // Drops the selection made in the loop, so the last check would notice if unlocking brought
    // one back.
    scene().selection.clear();
    controller->execute(QStringLiteral("lockBoard"));
    EXPECT_FALSE(controller->boardLocked());
    EXPECT_EQ(toast(), QStringLiteral("Board unlocked"));
    EXPECT_TRUE(scene().selection.isEmpty());
}

TEST_F(OperationsTest, FlipPicksItsPivotAndIsNoEdit)
{
    AppSettings::shared().setFlipPivot(FlipPivot::center);
    scene().camera.center = QPointF(120, 5);
    controller->execute(QStringLiteral("flipBoard"));
    EXPECT_TRUE(scene().boardFlipped);
    // The pivot is taken from the camera's centre at the moment the board is flipped.
    EXPECT_DOUBLE_EQ(scene().flipCenterX, 120);

    scene().camera.center = QPointF(-30, 5);
    controller->toggleBoardFlip();
    EXPECT_FALSE(scene().boardFlipped);
    // Flipping back keeps the old pivot although the camera has moved; only the next flip picks a
    // new one, here -30.
    EXPECT_DOUBLE_EQ(scene().flipCenterX, 120);
    controller->toggleBoardFlip();
    EXPECT_DOUBLE_EQ(scene().flipCenterX, -30);

    // With the cursor setting, the pointer's board x once the canvas has seen the pointer.
    AppSettings::shared().setFlipPivot(FlipPivot::cursor);
    // Two toggles, off and on again, because the pivot is chosen only when the flip is turned on.
    // The canvas has no pointer position yet, so the camera's centre is used instead.
    controller->toggleBoardFlip();
    controller->toggleBoardFlip();
    EXPECT_DOUBLE_EQ(scene().flipCenterX, -30);
    BoardView* canvas = controller->board();
    canvas->setHasMousePosition(true);
    // 50 view units to the right of the middle. At a zoom of 1 that puts the pivot at -30 + 50 =
    // 20; at a higher zoom it lies closer to -30.
    canvas->setLastMouseView(canvas->bounds().center() + QPointF(50, 0));
    controller->toggleBoardFlip();
    controller->toggleBoardFlip();
    EXPECT_TRUE(scene().boardFlipped);
    EXPECT_DOUBLE_EQ(scene().flipCenterX, -30 + 50 / scene().camera.zoom);
    EXPECT_EQ(undoSteps(), size_t(0));
    EXPECT_FALSE(controller->document().isDirty());
}

TEST_F(OperationsTest, OptimizeArrangesTheRightImages)
{
    struct Case
    {
        const char* name;
        int selected;
        bool arrangesAll;
        const char* message;
    };
    // A single selected image is not enough to arrange by itself, so it counts as the whole board,
    // and so does a selection of every image.
    const Case cases[] = {
        {"one selected: whole board", 1, true, "Board optimized"},
        {"two of four: only them", 2, false, "Selected images optimized"},
        {"all selected: whole board", 4, true, "Board optimized"},
    };
    for (const auto& c : cases) {
        // Gives each case a fresh board, camera and undo history, so the depth can be compared
        // with 1 every time.
        SetUp();
        std::vector<BoardItemPtr> images;
        for (int i = 0; i < 4; ++i)
            images.push_back(add(ItemKind::image, QSizeF(100, 100), QPointF(i * 1000, i * 1000)));
        auto note = add(ItemKind::note, QSizeF(50, 50), QPointF(-500, -500));
        scene().selection.clear();
        // Selects from the last image backwards: with two selected these are images 3 and 2, the
        // pair that arranged holds below.
        for (int i = 0; i < c.selected; ++i)
            scene().selection.insert(images[size_t(3 - i)]->id());
        const Camera before = scene().camera;

        controller->execute(QStringLiteral("optimize"));
        EXPECT_EQ(toast(), QString::fromLatin1(c.message)) << c.name;
        EXPECT_EQ(undoSteps(), size_t(1)) << c.name;
        EXPECT_EQ(note->center(), QPointF(-500, -500)) << c.name;
        const auto arranged = c.arrangesAll ? images : std::vector<BoardItemPtr>{images[2], images[3]};
        const QRectF block = *Scene::bounds(arranged);
        // The arranged block is centred on the point the camera was looking at before the command.
        EXPECT_NEAR(block.center().x(), before.center.x(), 1e-6) << c.name;
        EXPECT_NEAR(block.center().y(), before.center.y(), 1e-6) << c.name;
        if (c.arrangesAll) {
            // Arranging the whole board also reframes it, while arranging a selection leaves the
            // camera as it was.
            EXPECT_NE(scene().camera.zoom, before.zoom) << c.name;
        } else {
            EXPECT_EQ(scene().camera, before) << c.name;
            EXPECT_EQ(images[0]->center(), QPointF(0, 0)) << c.name;
            // The arranged images are on top, in their old relative order.
            EXPECT_EQ(scene().items[3]->id(), images[2]->id()) << c.name;
            // Four images and a note make five items, so the top places are 3 and 4. The note was
            // added last and lay above the images before.
            EXPECT_EQ(scene().items[4]->id(), images[3]->id()) << c.name;
        }

        // Again: everything is already where the layout puts it, so there is no step to undo.
        const QPointF placed = images[3]->center();
        // The message is shown again even though nothing moves.
        controller->execute(QStringLiteral("optimize"));
        EXPECT_EQ(images[3]->center(), placed) << c.name;
        EXPECT_EQ(undoSteps(), size_t(1)) << c.name;
        EXPECT_EQ(toast(), QString::fromLatin1(c.message)) << c.name;
    }
}

TEST_F(OperationsTest, OptimizeWithNothingToArrange)
{
    add(ItemKind::note);
    controller->execute(QStringLiteral("optimize"));
    controller->execute(QStringLiteral("optimizeBoard"));
    // Checked before "optimizeSelected", which does show a message when there is no image to
    // arrange.
    EXPECT_TRUE(toast().isEmpty());
    controller->execute(QStringLiteral("optimizeSelected"));
    EXPECT_EQ(toast(), QStringLiteral("Select images to optimize"));
    EXPECT_EQ(undoSteps(), size_t(0));
}

TEST_F(OperationsTest, GrayscaleTurnsAllGreyThenAllBack)
{
    auto a = add(ItemKind::image);
    auto b = add(ItemKind::image);
    // Starts from a mixed board: as long as one image is in colour the command turns them all
    // grey, and only when all are grey does it turn them back.
    b->setGrayscale(true);
    controller->execute(QStringLiteral("grayscaleImages"));
    EXPECT_TRUE(a->grayscale());
    EXPECT_TRUE(b->grayscale());
    controller->execute(QStringLiteral("grayscaleImages"));
    EXPECT_FALSE(a->grayscale());
    EXPECT_FALSE(b->grayscale());
    EXPECT_EQ(undoSteps(), size_t(2));
}

TEST_F(OperationsTest, FitFramesTheBoardWithoutAnEdit)
{
    const Camera start = scene().camera;
    // An empty board has no bounds to frame, so the camera must stay where it is.
    controller->execute(QStringLiteral("fitBoard"));
    EXPECT_EQ(toast(), QStringLiteral("Nothing to fit"));
    EXPECT_EQ(scene().camera, start);

    add(ItemKind::note, QSizeF(2, 1), QPointF(40, 50));
    controller->execute(QStringLiteral("fitBoard"));
    // The item is only 2 by 1, so filling the window would need a far higher zoom; fitting stops
    // at 8.
    EXPECT_DOUBLE_EQ(scene().camera.zoom, 8);
    EXPECT_EQ(scene().camera.center, QPointF(40, 50));

    add(ItemKind::image, QSizeF(10000, 100), QPointF(0, 0));
    controller->fitBoardToWindow();
    const QSizeF canvas = controller->board()->bounds().size();
    // The wide image decides the zoom, with 16 view units of the width left free. A canvas 1016
    // wide would give 1000 / 10000 = 0.1.
    EXPECT_NEAR(scene().camera.zoom, (canvas.width() - 16) / 10000, 1e-12);
    EXPECT_EQ(undoSteps(), size_t(0));
    EXPECT_FALSE(controller->document().isDirty());

    controller->resetBoardZoom();
    EXPECT_DOUBLE_EQ(scene().camera.zoom, 1);
    // Reset centres on the content and not on the origin: the image spans -50 to 50 in y and the
    // note reaches 50.5, so the centre is at (0, 0.25).
    EXPECT_EQ(scene().camera.center, scene().sceneBounds()->center());
}
