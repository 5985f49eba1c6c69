#pragma once

#include "board/FocusNavigation.h"
#include "board/Scene.h"

#include <vector>

namespace mosaro {

// One undo state of a board: copies of every item (same ids, shared pictures), the selection,
// camera and background, and the Focus navigation, which the document's owner hands back to the
// Focus view. Snapshots share the copies of items that did not change between them, so a step of
// the history costs what the edit changed, not the whole board.
struct SceneSnapshot
{
    std::vector<BoardItemPtr> items;
    ItemIDSet selection;
    Camera camera;
    RGBA background;
    FocusNavigation focus;

    SceneSnapshot() = default;
    explicit SceneSnapshot(const Scene& scene, FocusNavigation focus = {});

    // Puts this state into the scene (the items, selection, camera and background; never the grid
    // or the flip) and returns the state the scene held, with the Focus navigation given, so that
    // exchanging the result in turn undoes this. It spends this snapshot's items, and costs what
    // changed between the two states, not the whole board: an item unchanged since this snapshot
    // stays in the scene as it is, the snapshot's own item of one that changed goes into the scene
    // itself, and the items the scene gives up become the returned state's. Only items that
    // something else holds too (another step, a view) are copied. The Focus navigation of this
    // snapshot stays for the caller to apply.
    SceneSnapshot exchange(Scene& scene, FocusNavigation focus = {});
};

} // namespace mosaro
