#pragma once

#include "board/Scene.h"
#include "platform/View.h"

#include <QPointer>
#include <memory>
#include <optional>
#include <vector>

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

    // What undo, the change notifications, the mode switch and the commands read and ask of the
    // Focus view; each reports an empty state or does nothing until the Focus feature behind it
    // exists.
    std::optional<ItemID> currentID() const { return std::nullopt; }
    BoardItemPtr currentItem() const { return nullptr; }
    std::vector<ItemID> currentGridOrder() const { return {}; }
    ItemIDSet currentGridSelection() const { return {}; }
    std::optional<ItemID> currentGridSelectionAnchor() const { return std::nullopt; }
    bool currentGridMultiSelect() const { return false; }
    ItemIDSet gridSelectionForTesting() const { return {}; }
    std::vector<BoardItemPtr> gridSelectedItems() const { return {}; }
    void applyGridOrder(const std::vector<ItemID>&) {}
    void restoreGridOrder(const std::vector<ItemID>&) {}
    void restoreGridSelection(const ItemIDSet&, const std::optional<ItemID>&, bool) {}
    void select(const ItemID&) {}
    void refreshFromScene() {}
    void refreshViewState() {}
    void releaseDisplayImages() {}
    void activate() { setFocus(Qt::OtherFocusReason); }
    void selectAllGridImages() {}
    void clearGridSelection() {}
    void toggleCurrentImageFlip() {}
    void toggleGridView() {}
    // The image commands in focus mode change only the view's own transform of the current image;
    // delete removes the grid selection through the controller. Hooks until the viewer exists.
    void zoomCurrentImage(double) {}
    void rotateCurrentImage(double) {}
    void resetCurrentImage() {}
    void deleteGridSelection() {}
};

} // namespace mosaro
