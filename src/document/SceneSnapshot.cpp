#include "document/SceneSnapshot.h"

#include <QHash>

namespace mosaro {

SceneSnapshot::SceneSnapshot(const Scene& scene, FocusNavigation focus)
    : selection(scene.selection)
    , camera(scene.camera)
    , background(scene.background)
    , focus(std::move(focus))
{
    items.reserve(scene.items.size());
    for (const auto& it : scene.items)
        items.push_back(it->snapshotCopy());
}

SceneSnapshot SceneSnapshot::exchange(Scene& scene, FocusNavigation focus)
{
    SceneSnapshot previous;
    previous.selection = std::move(scene.selection);
    previous.camera = scene.camera;
    previous.background = scene.background;
    previous.focus = std::move(focus);

    std::vector<BoardItemPtr> given = scene.items.take();
    // Each scene item is matched with the snapshot item of its id at most once. Most edits keep
    // the stacking order, so an item is looked for at its own position first, and the others are
    // found through an index made only when one is needed.
    std::vector<char> matched(given.size(), 0);
    std::vector<char> kept(given.size(), 0);
    QHash<ItemID, size_t> positions;
    bool indexed = false;
    const auto position = [&](size_t i, const ItemID& id) -> std::optional<size_t> {
        if (i < given.size() && given[i] && !matched[i] && given[i]->id() == id)
            return i;
        if (!indexed) {
            positions.reserve(qsizetype(given.size()));
            for (size_t j = given.size(); j-- > 0;)
                if (given[j])
                    positions.insert(given[j]->id(), j);
            indexed = true;
        }
        const auto found = positions.constFind(id);
        if (found == positions.cend() || matched[*found])
            return std::nullopt;
        return *found;
    };

    // Both lists are rewritten where they lie, the snapshot's into the scene's new items and the
    // scene's into the returned state's, so that a step allocates no board-sized list: a first
    // undo or redo would otherwise take fresh pages from the system for two of them.
    bool sameOrder = items.size() == given.size();
    for (size_t i = 0; i < items.size(); ++i) {
        BoardItemPtr& state = items[i];
        const std::optional<size_t> at = position(i, state->id());
        const BoardItem* current = at ? given[*at].get() : nullptr;
        sameOrder = sameOrder && at == i;
        if (at)
            matched[*at] = 1;
        if (current && current->unchangedSince(*state)) {
            // The scene's item stays; this snapshot's copy of it is what the returned state holds.
            kept[*at] = 1;
            std::swap(state, given[*at]);
        } else if (state.use_count() == 1) {
            state->leaveHistory(current);
        } else {
            state = state->restoredCopy(current);
        }
    }
    // Only now: the items that left the history took over what the replaced ones had decoded.
    size_t held = 0;
    for (size_t j = 0; j < given.size(); ++j) {
        BoardItemPtr item = std::move(given[j]);
        if (!item)
            continue;
        if (!kept[j] && item.use_count() == 1) {
            item->enterHistory();
        } else if (!kept[j]) {
            // Held elsewhere where it may yet be written: the history keeps a copy.
            item = item->snapshotCopy();
        }
        given[held++] = std::move(item);
    }
    given.resize(held);
    previous.items = std::move(given);

    scene.items.restore(std::move(items), sameOrder);
    items.clear();
    scene.selection = std::move(selection);
    scene.camera = camera;
    scene.background = background;
    return previous;
}

} // namespace mosaro
