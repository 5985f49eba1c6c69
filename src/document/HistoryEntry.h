#pragma once

#include "document/SceneSnapshot.h"

#include <variant>
#include <vector>

namespace mosaro {

// One undo step of a board window: the whole board as it was before an edit, or the Focus grid's
// order of image ids as it was before a drag reorder (an empty order means the scene's own order).
// Applying a step yields its inverse, which goes onto the other list.
class HistoryEntry
{
public:
    using GridOrder = std::vector<ItemID>;

    static HistoryEntry scene(SceneSnapshot snapshot) { return HistoryEntry(std::move(snapshot)); }
    static HistoryEntry gridOrder(GridOrder order) { return HistoryEntry(std::move(order)); }

    bool isScene() const { return std::holds_alternative<SceneSnapshot>(m_payload); }
    bool isGridOrder() const { return std::holds_alternative<GridOrder>(m_payload); }
    // Only valid for the matching case.
    const SceneSnapshot& snapshot() const { return std::get<SceneSnapshot>(m_payload); }
    SceneSnapshot& snapshot() { return std::get<SceneSnapshot>(m_payload); }
    const GridOrder& order() const { return std::get<GridOrder>(m_payload); }

private:
    explicit HistoryEntry(SceneSnapshot snapshot)
        : m_payload(std::move(snapshot))
    {
    }
    explicit HistoryEntry(GridOrder order)
        : m_payload(std::move(order))
    {
    }

    std::variant<SceneSnapshot, GridOrder> m_payload;
};

} // namespace mosaro
