/*
 * Imports a picture into Focus, moves its grid tile, then walks the undo and redo history over
 * both steps. The history must hold two entries in order, the import and then the tile move. Undo
 * therefore gives back the tile order first and removes the picture second, and redo replays them
 * the other way round. The two tile orders recorded at the start are what the later grid checks
 * compare against.
 */
#include "interaction_checks/InteractionContext.h"

#include "board/ImageCodec.h"
#include "board/Scene.h"
#include "focus/FocusView.h"
#include "selfcheck/UITestFiles.h"
#include "shell/BoardController.h"

#include <QFile>
#include <QUrl>

namespace mosaro::InteractionGroups {

void loadingIntoFocus(InteractionContext& context)
{
    BoardController& controller = context.controller;
    FocusView& focus = *controller.focusView();
    // An empty scene has no picture to encode, and front() may not be called on an empty list.
    if (context.scene().items.empty())
        return;
    const size_t focusCount = focus.images().size();
    const std::optional<QByteArray> png = ImageCodec::pngData(context.scene().items.front()->currentImage());
    if (!png)
        return;

    // In this run's private folder: a fixed name in a shared temporary folder could be planted.
    const QString path = UITestFiles::samplePath(QStringLiteral("board-undo-focus.png"));
    // The file object lives only for this if statement, so it is closed and its data written out
    // before the import reads the path.
    if (QFile file(path); file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(*png);
    // The board's count is kept apart from the Focus count: notes count on the board only.
    const size_t sceneCount = context.scene().items.size();
    // The IDs present before the import; the new picture is recognised by being absent from this
    // set.
    ItemIDSet before;
    for (const BoardItemPtr& item : context.scene().items)
        before.insert(item->id());

    controller.load({QUrl::fromLocalFile(path)}, true);
    context.check([&] { return focus.images().size() == focusCount + 1; },
        QStringLiteral("loading adds the image to Focus"));

    // Stays empty if nothing was imported. The reorder is then skipped, both recorded orders are
    // equal, and the drag check fails.
    std::optional<ItemID> loaded;
    for (const BoardItemPtr& item : context.scene().items)
        if (!before.contains(item->id())) {
            loaded = item->id();
            break;
        }
    focus.toggleGridForTesting();
    const std::vector<ItemID> importOrder = focus.gridOrderForTesting();
    if (loaded)
        focus.reorderGridItem(*loaded, 0);
    const std::vector<ItemID> draggedOrder = focus.gridOrderForTesting();
    context.check(
        [&] { return draggedOrder != importOrder; }, QStringLiteral("drag moves the imported tile"));

    // The tile move is the newest step, so this undo must leave the import in place.
    controller.execute(QStringLiteral("undo"));
    context.check([&] { return focus.gridVisibleItemIDsForTesting() == importOrder; },
        QStringLiteral("first undo restores the tile order and keeps the import"));
    // A drop on the tile's own slot moves nothing and must leave the redo list alone.
    if (loaded)
        if (const auto at = std::find(importOrder.begin(), importOrder.end(), *loaded);
            at != importOrder.end())
            focus.reorderGridItem(*loaded, int(at - importOrder.begin()) + 1);

    // The drop above passes the gap just after the tile: a tile at index 2 passes 3. As that
    // records no step, this undo reaches the import.
    controller.execute(QStringLiteral("undo"));
    context.check([&] { return context.scene().items.size() == sceneCount; },
        QStringLiteral("undo removes the loaded image from the board"));
    context.check([&] { return focus.images().size() == focusCount; },
        QStringLiteral("undo removes the loaded image from Focus"));
    context.check(
        [&] {
            // Focus may show nothing, or a picture that is still in the scene; an ID whose item is
            // gone fails.
            const std::optional<ItemID> current = focus.currentID();
            return !current || context.scene().item(*current);
        },
        QStringLiteral("Focus does not keep a stale current image after undo"));

    // Replays the import alone. The tile move is still waiting, so the grid must show the import
    // order, not the dragged one.
    controller.execute(QStringLiteral("redo"));
    context.check([&] { return context.scene().items.size() == sceneCount + 1; },
        QStringLiteral("redo restores the loaded image on the board"));
    context.check([&] { return focus.images().size() == focusCount + 1; },
        QStringLiteral("redo restores the loaded image in Focus"));
    context.check([&] { return focus.currentID() == loaded; },
        QStringLiteral("redo returns Focus to the loaded image"));
    context.check([&] { return focus.gridVisibleItemIDsForTesting() == importOrder; },
        QStringLiteral("first redo restores the import in its original order"));

    // This entry exists only if the same-slot drop did not clear the redo list.
    controller.execute(QStringLiteral("redo"));
    context.check([&] { return focus.gridVisibleItemIDsForTesting() == draggedOrder; },
        QStringLiteral("second redo restores the drag after a same-slot drop"));

    // Closes the grid opened earlier and deletes the sample. The early returns come before either
    // exists, so they have nothing to tidy.
    focus.toggleGridForTesting();
    QFile::remove(path);
}

} // namespace mosaro::InteractionGroups
