#pragma once

#include "board/BoardItem.h"
#include "board/Camera.h"
#include "board/GridOptions.h"
#include "board/RGBA.h"

#include <QSet>
#include <QUrl>
#include <optional>
#include <vector>

namespace mosaro {

using ItemIDSet = QSet<ItemID>;

// One board: its items in stacking order (the last is drawn on top and hit first), the selection,
// the camera, the background, the window's grid options, the document it belongs to and the board
// flip. Selection ids whose items are gone are tolerated and skipped.
class Scene {
public:
    Scene() = default;

    static constexpr RGBA defaultBackground{0.11, 0.11, 0.12, 1};

    std::vector<BoardItemPtr> items;
    ItemIDSet selection;
    Camera camera;
    RGBA background = defaultBackground;
    GridOptions grid;
    std::optional<QUrl> fileURL;
    bool boardFlipped = false;
    double flipCenterX = 0;

    BoardItemPtr item(const ItemID& id) const;
    std::optional<size_t> indexOf(const ItemID& id) const;
    std::vector<BoardItemPtr> sortedSelection() const;
    BoardItemPtr selectedItem() const;
    BoardItemPtr hitTest(QPointF point) const;
    static std::optional<QRectF> bounds(const std::vector<BoardItemPtr>& items);
    std::optional<QRectF> selectionBounds() const;
    std::optional<QRectF> sceneBounds() const;
    void bringToFront(const ItemIDSet& ids);
};

} // namespace mosaro
