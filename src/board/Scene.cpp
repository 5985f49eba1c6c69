#include "board/Scene.h"

#include "board/Geometry.h"

namespace mosaro {

BoardItemPtr Scene::item(const ItemID& id) const
{
    for (const auto& it : items)
        if (it->id() == id)
            return it;
    return nullptr;
}

std::optional<size_t> Scene::indexOf(const ItemID& id) const
{
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i]->id() == id)
            return i;
    return std::nullopt;
}

std::vector<BoardItemPtr> Scene::sortedSelection() const
{
    std::vector<BoardItemPtr> out;
    for (const auto& it : items)
        if (selection.contains(it->id()))
            out.push_back(it);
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
    for (const auto& it : items)
        if (it->kind() == ItemKind::image || it->kind() == ItemKind::note)
            shown.push_back(it);
    return bounds(shown);
}

void Scene::bringToFront(const ItemIDSet& ids)
{
    std::vector<BoardItemPtr> staying;
    std::vector<BoardItemPtr> moving;
    for (auto& it : items)
        (ids.contains(it->id()) ? moving : staying).push_back(std::move(it));
    staying.insert(staying.end(), moving.begin(), moving.end());
    items = std::move(staying);
}

} // namespace mosaro
