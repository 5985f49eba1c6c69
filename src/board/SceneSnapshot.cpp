/*
 * Captures a scene item by item, in its order, and rebuilds it by pairing each stored copy with
 * the live item of the same id. The focus values are only stored here; applying leaves them
 * untouched for the caller.
 */
#include "board/SceneSnapshot.h"

namespace mosaro {

SceneSnapshot::SceneSnapshot(const Scene& scene, std::optional<ItemID> currentID,
    std::vector<ItemID> gridOrder, ItemIDSet gridSelection, std::optional<ItemID> anchor, bool multiSelect)
    : selection(scene.selection)
    , camera(scene.camera)
    , background(scene.background)
    , focusCurrentID(std::move(currentID))
    , focusGridOrder(std::move(gridOrder))
    , focusGridSelection(std::move(gridSelection))
    , focusGridSelectionAnchor(std::move(anchor))
    , focusGridMultiSelect(multiSelect)
{
    items.reserve(scene.items.size());
    for (const auto& it : scene.items)
        items.push_back(it->snapshotCopy());
}

void SceneSnapshot::apply(Scene& scene) const
{
    std::vector<BoardItemPtr> fresh;
    fresh.reserve(items.size());
    for (const auto& it : items) {
        // Looks in the live scene, so its items must stay in place until the loop is done; an item
        // removed since the snapshot has no counterpart to find.
        const BoardItemPtr current = scene.items.find(it->id());
        fresh.push_back(it->restoredCopy(current.get()));
    }
    scene.items = std::move(fresh);
    scene.selection = selection;
    scene.camera = camera;
    scene.background = background;
}

} // namespace mosaro
