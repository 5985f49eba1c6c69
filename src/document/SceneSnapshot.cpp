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

    std::vector<BoardItemPtr> restored;
    restored.reserve(items.size());
    bool sameOrder = items.size() == given.size();
    for (size_t i = 0; i < items.size(); ++i) {
        BoardItemPtr& state = items[i];
        const std::optional<size_t> at = position(i, state->id());
        const BoardItem* current = at ? given[*at].get() : nullptr;
        sameOrder = sameOrder && at == i;
        if (at)
            matched[*at] = 1;
        if (current && current->unchangedSince(*state)) {
            kept[*at] = 1;
            restored.push_back(given[*at]);
        } else if (state.use_count() == 1) {
            state->leaveHistory(current);
            restored.push_back(std::move(state));
        } else {
            restored.push_back(state->restoredCopy(current));
        }
    }
    // Only now: the items that left the history took over what the replaced ones had decoded.
    previous.items.reserve(given.size());
    for (size_t j = 0; j < given.size(); ++j) {
        BoardItemPtr& item = given[j];
        if (!item)
            continue;
        if (!kept[j] && item.use_count() == 1) {
            item->enterHistory();
            previous.items.push_back(std::move(item));
        } else {
            // Still in the scene, or held elsewhere where it may yet be written: the history
            // keeps a copy.
            previous.items.push_back(item->snapshotCopy());
        }
    }

    items.clear();
    scene.items.restore(std::move(restored), sameOrder);
    scene.selection = std::move(selection);
    scene.camera = camera;
    scene.background = background;
    return previous;
}

} // namespace mosaro
