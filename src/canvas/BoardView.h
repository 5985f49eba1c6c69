#pragma once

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

protected:
    void draw(QPainter& painter, const QRectF& dirtyRect) override;
};

} // namespace mosaro
