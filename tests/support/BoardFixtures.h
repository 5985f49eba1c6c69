#pragma once

#include "board/BoardItem.h"
#include "board/Scene.h"

#include <initializer_list>

namespace mosaro::fixtures {

// An item of a kind, size and centre put on top of a scene's stacking order.
inline BoardItemPtr addItem(Scene& scene, ItemKind kind, QSizeF size, QPointF center, double cardRotation = 0)
{
    auto item = BoardItem::make(kind);
    item->setSize(size);
    item->setCenter(center);
    item->setCardRotation(cardRotation);
    scene.items.push_back(item);
    return item;
}

// Makes exactly these items the scene's selection.
inline void selectItems(Scene& scene, std::initializer_list<BoardItemPtr> items)
{
    scene.selection.clear();
    for (const auto& item : items)
        scene.selection.insert(item->id());
}

} // namespace mosaro::fixtures
