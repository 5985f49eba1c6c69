/*
 * Drives board editing commands through the controller on the live scene and compares the result
 * with values captured just before each command. The scene and its image list are fetched anew
 * through small lambdas, so a check sees the state the command left. Steps run in sequence on one
 * board: grayscale is toggled twice, and the optimize, add and delete steps are each followed by
 * an undo, so the next step finds the earlier items. The selection is written straight into the
 * scene and cleared or replaced between steps.
 */
#include "interaction_checks/InteractionContext.h"

#include "board/BoardOperations.h"
#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "platform/Pasteboard.h"
#include "selfcheck/UITest.h"
#include "shell/BoardController.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace mosaro::InteractionGroups {

namespace {

// Compares per axis, so the accepted area is a square: with tolerance 0.5 an offset of (0.4, 0.4)
// passes although its length is about 0.57.
bool near(QPointF a, QPointF b, double tolerance)
{
    return std::abs(a.x() - b.x()) < tolerance && std::abs(a.y() - b.y()) < tolerance;
}

// Whether every item of the set lies above every item outside it in the stacking order.
bool setIsOnTop(const Scene& scene, const ItemIDSet& ids)
{
    // The start values make the edge cases true: with no item outside, -1 is below any index, and
    // with none inside, INT_MAX is above any. For items A, B, C, D the set {C, D} gives 1 < 2 and
    // passes, while {B, D} gives 2 < 1 and fails.
    int highestOutside = -1;
    int lowestInside = INT_MAX;
    for (int index = 0; index < int(scene.items.size()); ++index) {
        if (ids.contains(scene.items[size_t(index)]->id()))
            lowestInside = std::min(lowestInside, index);
        else
            highestOutside = std::max(highestOutside, index);
    }
    return highestOutside < lowestInside;
}

} // namespace

void boardEdits(InteractionContext& context)
{
    BoardController& controller = context.controller;
    BoardView& board = context.board();
    const auto scene = [&]() -> Scene& { return context.scene(); };
    const auto images = [&] { return BoardOperations::images(scene().items); };

    // Without this guard front() would be undefined on an empty list, and all_of would pass with
    // nothing to test.
    if (!images().empty()) {
        controller.execute(QStringLiteral("grayscaleImages"));
        context.check(
            [&] {
                const auto shown = images();
                return std::all_of(
                    shown.begin(), shown.end(), [](const BoardItemPtr& item) { return item->grayscale(); });
            },
            QStringLiteral("grayscale applies to every image"));
        context.check([&] { return images().front()->grayscaleImage() != nullptr; },
            QStringLiteral("grayscale image is generated"));
        controller.execute(QStringLiteral("grayscaleImages"));
        context.check(
            [&] {
                const auto shown = images();
                return std::none_of(
                    shown.begin(), shown.end(), [](const BoardItemPtr& item) { return item->grayscale(); });
            },
            QStringLiteral("grayscale can be toggled off"));
    }

    // Two images form the selection and the third is the control that must not move, hence the
    // minimum of three. Its centre and the zoom are copied before the command runs.
    if (const auto shown = images(); shown.size() >= 3) {
        const BoardItemPtr third = shown[2];
        const QPointF thirdCenter = third->center();
        const double zoom = scene().camera.zoom;
        scene().selection = ItemIDSet{shown[0]->id(), shown[1]->id()};
        controller.execute(QStringLiteral("optimizeSelected"));
        context.check([&] { return near(third->center(), thirdCenter, 0.5); },
            QStringLiteral("optimize leaves unselected images in place"));
        context.check([&] { return std::abs(scene().camera.zoom - zoom) < 0.001; },
            QStringLiteral("optimize selected keeps zoom"));
        context.check(
            [&] {
                ItemIDSet selected;
                for (const BoardItemPtr& item : scene().sortedSelection())
                    selected.insert(item->id());
                return setIsOnTop(scene(), selected);
            },
            QStringLiteral("optimized selection is on top"));

        // Undoing first lets the board-wide command start from the earlier arrangement, and
        // clearing the selection keeps it from running with the two images still selected.
        controller.execute(QStringLiteral("undo"));
        scene().selection.clear();
        controller.execute(QStringLiteral("optimizeBoard"));
        // The bounds are read after the command, so the expected zoom follows from the new
        // arrangement.
        if (const std::optional<QRectF> bounds = Scene::bounds(images())) {
            const QRectF area = board.bounds().adjusted(8, 8, -8, -8);
            // The smaller ratio is the one at which both dimensions fit, and the floor of 1
            // prevents division by zero. A 1016 by 616 view leaves 1000 by 600 after the margins,
            // so bounds of 2000 by 800 give min(0.5, 0.75) = 0.5.
            const double fill = std::min(area.width() / std::max(1.0, bounds->width()),
                area.height() / std::max(1.0, bounds->height()));
            // Tiny bounds reach the upper limit: 50 by 50 in that same area gives 12, which is
            // clamped to 8.
            const double expected = std::clamp(fill, 0.02, 8.0);
            context.check([&] { return std::abs(scene().camera.zoom - expected) < 0.001; },
                QStringLiteral("optimize board fills the current window"));
        }
        controller.execute(QStringLiteral("undo"));
    }

    if (const auto png = UITest::sampleImage(0)) {
        if (const ImageRef image = Pasteboard::decodeImage(*png)) {
            // Taken before the image is added, so a camera change during the add cannot shift the
            // expected point.
            const QPointF visibleCenter = board.boardPoint(board.bounds().center());
            // Pictures without a file land at the centre of the visible board; no point is asked for.
            controller.add({image});
            if (!scene().items.empty()) {
                const BoardItemPtr added = scene().items.back();
                context.check([&] { return near(added->center(), visibleCenter, 1); },
                    QStringLiteral("new image is centered in the window"));
            }
            controller.execute(QStringLiteral("undo"));
            scene().selection.clear();
        }
    }

    if (scene().items.empty())
        return;
    // The last item is the topmost one. Since the selection is assigned directly, the controller
    // is notified separately before the command relies on it.
    scene().selection = ItemIDSet{scene().items.back()->id()};
    controller.selectionDidChange();
    const size_t count = scene().items.size();
    controller.execute(QStringLiteral("delete"));
    context.check([&] { return scene().items.size() + 1 == count; },
        QStringLiteral("delete removes the selected image"));
    context.check([&] { return controller.toastMessageForTesting() == QStringLiteral("Deleted 1 image"); },
        QStringLiteral("delete shows a toast"));
    // Puts the item back for whatever runs next; the check compares only the item count, not
    // identity or order.
    controller.execute(QStringLiteral("undo"));
    context.check([&] { return scene().items.size() == count; }, QStringLiteral("delete is undoable"));
}

} // namespace mosaro::InteractionGroups
