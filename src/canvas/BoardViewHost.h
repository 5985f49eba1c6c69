#pragma once

#include "board/BoardItem.h"

#include <QPointF>
#include <functional>

namespace mosaro {

class Pasteboard;
struct KeyEvent;
struct PointerEvent;

// What the board canvas reports to, and asks of, the one that hosts it (the board controller of
// its window). The canvas edits the scene it shares with the host and says so; the host decides
// what to record, refresh and redraw.
class BoardViewHost
{
public:
    virtual ~BoardViewHost() = default;

    // A gesture or an in-place edit is about to change the board: the host keeps the board as it
    // is now. The matching end says whether anything changed, so the edit is one undo step or none.
    virtual void beginEdit() = 0;
    virtual void endEdit(bool changed) = 0;
    // One undoable change of one item, made and recorded by the host.
    virtual void edit(const BoardItemPtr& item, const std::function<void(BoardItem&)>& change) = 0;

    // The items, the selection or the camera changed under the canvas.
    virtual void sceneDidChange() = 0;
    virtual void selectionDidChange() = 0;
    virtual void cameraDidChange() = 0;
    // Frame-resize mode began on the selected image.
    virtual void frameResizeDidBegin() = 0;

    // A double click on an item: frame it with the camera (again: back to where it was).
    virtual void frameItem(const BoardItemPtr& item) = 0;
    // A double click on the empty board: a new note there, its editor open.
    virtual void addNote(QPointF boardPoint) = 0;
    // The empty board's add button was pressed.
    virtual void addImagesRequested() = 0;
    virtual void showContextMenu(const PointerEvent& event) = 0;
    // A drop at a board point; true when the host took something from it.
    virtual bool acceptDrop(const Pasteboard& pasteboard, QPointF boardPoint) = 0;
    // A key the canvas did not take itself; true when the host took it.
    virtual bool handleKey(const KeyEvent& event) = 0;
    // An arrow key was released: the next nudge is an undo step of its own.
    virtual void endNudge() = 0;
};

} // namespace mosaro
