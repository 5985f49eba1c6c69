#pragma once

#include "platform/View.h"

#include <QPointer>
#include <memory>

namespace mosaro {

class BoardController;
class Scene;

// The Focus presentation: one image at a time, or the thumbnail grid. This is the part the window
// needs to place it and switch it; the viewer and the grid are built on top.
class FocusView : public View {
    Q_OBJECT
public:
    explicit FocusView(std::shared_ptr<Scene> scene);

    bool isFlipped() const override { return true; }

    QPointer<BoardController> controller;
    std::shared_ptr<Scene> scene;

    bool isGridVisible() const { return false; }

    // Hooks the controller calls; each does nothing until the Focus feature behind it exists.
    void setBottomBarVisible(bool) {}
    void setFilmstripShowing(bool) {}
    void setClickThrough(bool) {}
    void clearHeldGestures() {}
};

} // namespace mosaro
