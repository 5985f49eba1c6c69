#pragma once

#include "board/BoardItem.h"
#include "board/Camera.h"
#include "board/GridOptions.h"
#include "board/ItemList.h"
#include "board/RGBA.h"
#include "board/SceneDocument.h"

#include <QHash>

#include <QSet>
#include <optional>
#include <vector>

namespace mosaro {

using ItemIDSet = QSet<ItemID>;

// A picture of a scene document's item record whose PNG bytes are still to be coded.
struct UncodedPicture
{
    size_t item = 0;
    ImageRef image;
};

// One board: its items in stacking order (the last is drawn on top and hit first), the selection,
// the camera, the background, the window's grid options and the board flip. Selection ids whose items are
// gone are tolerated and skipped.
class Scene
{
public:
    Scene() = default;

    static constexpr RGBA defaultBackground{0.11, 0.11, 0.12, 1};

    ItemList items;
    ItemIDSet selection;
    Camera camera;
    RGBA background = defaultBackground;
    GridOptions grid;
    bool boardFlipped = false;
    double flipCenterX = 0;

    // Both look the id up in the list's index: constant time on any board.
    BoardItemPtr item(const ItemID& id) const;
    std::optional<size_t> indexOf(const ItemID& id) const;
    // Selected ids that name an item of the scene, counted through the index.
    int selectedItemCount() const;
    std::vector<BoardItemPtr> sortedSelection() const;
    BoardItemPtr selectedItem() const;
    BoardItemPtr hitTest(QPointF point) const;
    static std::optional<QRectF> bounds(const std::vector<BoardItemPtr>& items);
    std::optional<QRectF> selectionBounds() const;
    std::optional<QRectF> sceneBounds() const;
    void bringToFront(const ItemIDSet& ids);

    // The scene as a scene document record: every item with its file bytes (or a PNG of a picture
    // that has none) and its id. "viewMode" and "focusCurrentID" are left for the caller to fill.
    SceneDocument document() const;
    // The same without coding anything: a picture that holds only pixels (pasted or generated)
    // keeps its record's type but gets no bytes; its record index and picture are added to
    // `uncoded`, for a save to code as PNG on another thread.
    SceneDocument document(std::vector<UncodedPicture>& uncoded) const;

    // A new scene built from a document record. It never fails: out-of-range values are clamped,
    // absent ones take their defaults, records of kind "drawing" are dropped. Every item gets a new
    // id; when `newIDs` is given it receives the new id of each stored id (the first of duplicates
    // wins). Selection, grid options and file are the defaults. No pixels are decoded: pictures
    // are handles on their bytes and animations are read from their headers.
    static Scene load(const SceneDocument& document, QHash<ItemID, ItemID>* newIDs = nullptr);

private:
    SceneDocument documentRecords(std::vector<UncodedPicture>* uncoded) const;
};

} // namespace mosaro
