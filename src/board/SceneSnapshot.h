#pragma once

#include "board/Scene.h"

#include <optional>
#include <vector>

namespace mosaro {

// One undo state of a board: copies of every item (same ids, shared pictures), the selection,
// camera and background, and the Focus view's navigation state, which the controller hands to the
// Focus view itself. Applying never puts the snapshot's own copies into a scene, so a snapshot can
// be applied any number of times. Snapshots share the copies of items that did not change between
// them, so a step of the history costs what the edit changed, not the whole board.
struct SceneSnapshot
{
    std::vector<BoardItemPtr> items;
    ItemIDSet selection;
    Camera camera;
    RGBA background;
    std::optional<ItemID> focusCurrentID;
    std::vector<ItemID> focusGridOrder;
    ItemIDSet focusGridSelection;
    std::optional<ItemID> focusGridSelectionAnchor;
    bool focusGridMultiSelect = false;

    SceneSnapshot() = default;
    SceneSnapshot(const Scene& scene, std::optional<ItemID> focusCurrentID = std::nullopt,
        std::vector<ItemID> focusGridOrder = {}, ItemIDSet focusGridSelection = {},
        std::optional<ItemID> focusGridSelectionAnchor = std::nullopt, bool focusGridMultiSelect = false);

    void apply(Scene& scene) const;
};

} // namespace mosaro
