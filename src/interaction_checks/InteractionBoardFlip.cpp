/*
 * Checks board mirroring, grid commands, fitting and zooming by setting up the scene's camera and
 * selection directly, then calling the controller or sending pointer input. The first group
 * watches the document's dirty flag, which has to be cleared before the actions under test,
 * because earlier edits would otherwise make those checks fail. The second group starts from
 * cameras that are plainly off target, so that a command which does nothing is noticed. The first
 * group ends with an empty selection, which the second one needs on entry.
 */
#include "interaction_checks/InteractionContext.h"

#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "selfcheck/UITestFiles.h"
#include "selfcheck/UITestLookups.h"
#include "shell/BoardController.h"
#include "shell/MosaroWindow.h"
#include "stores/AppSettings.h"

#include <cmath>

namespace mosaro::InteractionGroups {

namespace {

const QString fitCapture = QStringLiteral("/tmp/mosaro_fit.png");

// Both comparisons are strict, so an offset equal to the tolerance counts as a miss.
bool near(QPointF a, QPointF b, double tolerance)
{
    return std::abs(a.x() - b.x()) < tolerance && std::abs(a.y() - b.y()) < tolerance;
}

// Keeps the order of scene.items, so back() of the result is the frontmost image even when items
// of another kind lie above it.
std::vector<BoardItemPtr> images(const Scene& scene)
{
    std::vector<BoardItemPtr> found;
    for (const BoardItemPtr& item : scene.items)
        if (item->kind() == ItemKind::image)
            found.push_back(item);
    return found;
}

} // namespace

void boardFlip(InteractionContext& context)
{
    BoardController& controller = context.controller;
    BoardView& board = context.board();
    const auto scene = [&]() -> Scene& { return context.scene(); };
    const auto notEdited = [&] { return !controller.document().isDirty(); };

    AppSettings::shared().setFlipPivot(FlipPivot::cursor);
    controller.document().setDirty(false);
    // The flip pivot is set to the cursor, so the pointer gets a known position before the command
    // runs.
    context.input.mouse(UITestInput::Mouse::moved, board.viewPoint(QPointF(150, 80)));
    controller.execute(QStringLiteral("flipBoard"));
    context.check([&] { return scene().boardFlipped; }, QStringLiteral("board flip enabled"));
    context.check(notEdited, QStringLiteral("board flip does not mark the document edited"));
    // Converts a board point to the view and back while the board is mirrored, which fails if only
    // one of the two conversions takes the flip into account.
    context.check(
        [&] { return near(board.boardPoint(board.viewPoint(QPointF(90, 40))), QPointF(90, 40), 0.01); },
        QStringLiteral("flipped coordinates round trip"));
    const QPointF anchorView(720, 380);
    // The board point under a fixed view point is read on both sides of the zoom; anchored zooming
    // must leave it within half a board unit.
    const QPointF before = board.boardPoint(anchorView);
    board.zoom(1.3, anchorView);
    const QPointF after = board.boardPoint(anchorView);
    context.check(
        [&] { return near(before, after, 0.5); }, QStringLiteral("flipped zoom keeps pointer anchor"));
    // The dirty flag has not been cleared since the first flip, so the check after this one also
    // covers the zoom in between.
    controller.execute(QStringLiteral("flipBoard"));
    context.check([&] { return !scene().boardFlipped; }, QStringLiteral("board flip disabled"));
    context.check(notEdited, QStringLiteral("board unflip does not mark the document edited"));

    // Drops the anchored zoom from above, so the steps below start from a known camera.
    scene().camera.center = QPointF(0, 0);
    scene().camera.zoom = 1;
    AppSettings::shared().setFlipPivot(FlipPivot::cursor);
    // The four commands below change the grid settings, so a copy is kept and written back after
    // the loop.
    const GridOptions grid = scene().grid;
    controller.document().setDirty(false);
    for (const char* id : {"toggleGrid", "gridLines", "gridDots", "snapToGrid"}) {
        controller.execute(QString::fromLatin1(id));
        context.check(
            notEdited, QString::fromLatin1(id) + QStringLiteral(" does not mark the document edited"));
    }
    scene().grid = grid;

    const std::vector<BoardItemPtr> shown = images(scene());
    // An empty list is reported as a failure rather than skipped, because the click needs a target
    // and back() needs an element.
    if (shown.empty()) {
        context.fail(QStringLiteral("frontmost image for click test"));
    } else {
        scene().selection.clear();
        controller.selectionDidChange();
        // Cleared after the selection notification, so that only the click can set the flag.
        controller.document().setDirty(false);
        context.click(board.viewPoint(shown.back()->center()));
        context.check(
            notEdited, QStringLiteral("selecting a frontmost image does not mark the document edited"));
    }
    scene().selection.clear();
}

void fitAndZoom(InteractionContext& context)
{
    BoardController& controller = context.controller;
    BoardView& board = context.board();
    const auto scene = [&]() -> Scene& { return context.scene(); };

    auto item = MenuItem::make();
    item->setCommandID(QStringLiteral("optimizeSelected"));
    // Nothing here clears the selection first, so the caller must arrive with none.
    context.check([&] { return !controller.validateMenuItem(*item); },
        QStringLiteral("optimize selected is disabled without selection"));
    if (const BoardItemPtr image = UITestLookups::firstImage(scene().items)) {
        scene().selection = ItemIDSet{image->id()};
        context.check([&] { return controller.validateMenuItem(*item); },
            QStringLiteral("optimize selected is enabled with selection"));
    }

    scene().selection.clear();
    // Zoom 4 and a distant centre guarantee that the fit has to change both values.
    scene().camera.zoom = 4;
    scene().camera.center = QPointF(900, -700);
    controller.execute(QStringLiteral("fitBoard"));
    if (const auto bounds = Scene::bounds(images(scene()))) {
        context.check([&] { return near(scene().camera.center, bounds->center(), 0.5); },
            QStringLiteral("fit board centres the board"));
        context.check(
            [&] {
                // Half a point of slack for rounding in the fit.
                const double zoom = scene().camera.zoom;
                // Tests an upper limit only. Bounds 2000 wide in a view 1000 wide pass at zoom 0.5
                // (1000 against 1000.5) and fail at 0.51 (1020); a smaller zoom passes too.
                return board.bounds().width() + 0.5 >= bounds->width() * zoom
                    && board.bounds().height() + 0.5 >= bounds->height() * zoom;
            },
            QStringLiteral("fit board fits the window"));
    }
    // The drawing and capture happen here because the next lines overwrite the fitted camera.
    controller.window()->display();
    UITestFiles::capture(controller, fitCapture, context.log);

    scene().camera.center = QPointF(0, 0);
    scene().camera.zoom = 1;
    controller.boardZoom(1.2);
    context.check([&] { return scene().camera.zoom > 1; }, QStringLiteral("board zoom in control"));
    // Both centre and zoom are moved away again, since the reset is expected to restore the two
    // together.
    scene().camera.center = QPointF(1800, -1200);
    scene().camera.zoom = 2.4;
    controller.resetBoardZoom();
    context.check([&] { return std::abs(scene().camera.zoom - 1) < 0.001; },
        QStringLiteral("board zoom reset control"));
    if (const auto bounds = scene().sceneBounds())
        context.check([&] { return near(scene().camera.center, bounds->center(), 0.5); },
            QStringLiteral("board zoom reset centres the board"));
}

} // namespace mosaro::InteractionGroups
