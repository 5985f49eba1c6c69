#pragma once

#include "board/BoardItem.h"
#include "platform/View.h"

#include <QPointer>
#include <memory>
#include <optional>

namespace mosaro {

class BoardController;
class Scene;

// The board canvas: paints the scene and turns input into edits of it. This is the part the
// window needs to place it and talk to it; drawing and input handling are built on top.
class BoardView : public View {
    Q_OBJECT
public:
    explicit BoardView(std::shared_ptr<Scene> scene);

    bool isFlipped() const override { return true; }

    QPointer<BoardController> controller;
    std::shared_ptr<Scene> scene;

    // Where the playback bar covers the canvas, so the image hover controls keep clear of it.
    std::optional<QRectF> hoverOverlayRect;
    // True while the frame strip shows or click-through is on: no image hover controls then.
    bool suppressImageControls = false;

    // Hooks the controller calls; each does nothing until the canvas feature behind it exists.
    void hideHoverControls() {}
    bool noteEditingActive() const { return false; }
    void commitNoteEditing() {}
    void focusNoteEditor() {}
    void clearHeldGestures() {}
    void cancelFrameResize() {}
    bool frameResizeActiveForTesting() const { return false; }

    // ---- Keys (BoardViewKeys.cpp) and the hooks they and the commands reach ----
    void keyDown(const KeyEvent& event) override;
    void keyUp(const KeyEvent& event) override;
    // Each does nothing or reports false until the canvas feature behind it exists.
    void selectionChanged() { update(); }
    void endTransientState() {}
    bool noteEditorHasSelection() const { return false; }
    bool performNoteEditorCommand(const QString&) { return false; }
    bool frameResizePending() const { return false; }
    void confirmFrameResize() {}
    void beginNoteEditing(const ItemID&, bool, bool) {}
    bool trackGestureKey(const KeyEvent&, bool) { return false; }

protected:
    void draw(QPainter& painter, const QRectF& dirtyRect) override;
};

} // namespace mosaro
