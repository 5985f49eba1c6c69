/*
 * Copies an image's frame and Focus values out of an item and writes them back on request. The
 * record keeps an ID instead of a pointer, so it neither owns the item nor keeps it alive.
 */
#include "canvas/FrameResizeOriginal.h"

#include "board/Scene.h"

namespace mosaro {

// A field added to the record must be copied both here and in restore, or a cancel would miss it.
FrameResizeOriginal FrameResizeOriginal::of(const BoardItem& item)
{
    FrameResizeOriginal o;
    o.itemID = item.id();
    o.center = item.center();
    o.size = item.size();
    o.contentScale = item.contentScale();
    o.contentOffset = item.contentOffset();
    o.focusZoom = item.focusZoom();
    o.focusPan = item.focusPan();
    o.focusRotation = item.focusRotation();
    o.focusFlipX = item.focusFlipX();
    o.focusFlipAxis = item.focusFlipAxis();
    return o;
}

void FrameResizeOriginal::restore(const Scene& scene) const
{
    const BoardItemPtr item = scene.item(itemID);
    if (!item)
        return;
    // The setters drop the cached bounds.
    item->setCenter(center);
    item->setSize(size);
    item->setContentScale(contentScale);
    item->setContentOffset(contentOffset);
    item->setFocusZoom(focusZoom);
    item->setFocusPan(focusPan);
    item->setFocusRotation(focusRotation);
    item->setFocusFlipX(focusFlipX);
    item->setFocusFlipAxis(focusFlipAxis);
}

} // namespace mosaro
