/*
 * Answers questions about the board from the stacking order of `items`: lookups by id go through
 * the list's index, while hit testing, bounds and reordering walk the items themselves.
 * selectionBounds() builds on sortedSelection(), and both bounds queries end in the static
 * bounds(), which gives nothing for an empty list.
 */
#include "board/Scene.h"

#include "board/Geometry.h"

#include <algorithm>

namespace mosaro {

BoardItemPtr Scene::item(const ItemID& id) const
{
    return items.find(id);
}

std::optional<size_t> Scene::indexOf(const ItemID& id) const
{
    return items.indexOf(id);
}

int Scene::selectedItemCount() const
{
    int count = 0;
    for (const ItemID& id : selection)
        count += items.indexOf(id).has_value();
    return count;
}

std::vector<BoardItemPtr> Scene::sortedSelection() const
{
    // A large selection is read in one pass over the stack; a small one through the index, so
    // selecting one item on a huge board does not walk the board.
    std::vector<BoardItemPtr> out;
    if (selection.isEmpty())
        return out;
    // With 1000 items, 125 selected ids give 125 * 8 = 1000 and take the single pass; 124 give 992
    // and use the index.
    if (size_t(selection.size()) * 8 >= items.size()) {
        // Ids of items that are gone can make the selection larger than the board, hence the
        // smaller of the two sizes.
        out.reserve(std::min(size_t(selection.size()), items.size()));
        for (const auto& it : items)
            if (selection.contains(it->id()))
                out.push_back(it);
        return out;
    }
    std::vector<size_t> positions;
    positions.reserve(size_t(selection.size()));
    for (const ItemID& id : selection)
        if (std::optional<size_t> i = items.indexOf(id))
            positions.push_back(*i);
    // A QSet iterates in no defined order, so sorting the positions restores stacking order, as
    // the pass above yields it.
    std::sort(positions.begin(), positions.end());
    out.reserve(positions.size());
    for (size_t i : positions)
        out.push_back(items[i]);
    return out;
}

BoardItemPtr Scene::selectedItem() const
{
    if (selection.size() != 1)
        return nullptr;
    return item(*selection.cbegin());
}

BoardItemPtr Scene::hitTest(QPointF point) const
{
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if ((*it)->hitTest(point, 0))
            return *it;
    return nullptr;
}

std::optional<QRectF> Scene::bounds(const std::vector<BoardItemPtr>& list)
{
    if (list.empty())
        return std::nullopt;
    QRectF r = list.front()->bounds();
    for (size_t i = 1; i < list.size(); ++i)
        r = Geometry::rectUnion(r, list[i]->bounds());
    return r;
}

std::optional<QRectF> Scene::selectionBounds() const
{
    return bounds(sortedSelection());
}

std::optional<QRectF> Scene::sceneBounds() const
{
    std::vector<BoardItemPtr> shown;
    // Items of other kinds do not count, so a board holding none of these two has no bounds.
    for (const auto& it : items)
        if (it->kind() == ItemKind::image || it->kind() == ItemKind::note)
            shown.push_back(it);
    return bounds(shown);
}

void Scene::bringToFront(const ItemIDSet& ids)
{
    std::vector<BoardItemPtr> staying;
    std::vector<BoardItemPtr> moving;
    // Both groups keep their relative order: A B C D with ids A and C becomes B D A C.
    for (const auto& it : items)
        (ids.contains(it->id()) ? moving : staying).push_back(it);
    staying.insert(staying.end(), moving.begin(), moving.end());
    items = std::move(staying);
}

} // namespace mosaro
