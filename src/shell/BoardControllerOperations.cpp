/*
 * Carries out the commands that change items, the board's state or the camera. runItemOperation
 * maps a command id to a method. Image commands go to the Focus view in Focus, and on the board
 * they change the selected images inside one m_document.edit call. Lock, flip, opacity and camera
 * moves do not pass through edit, so these methods refresh the affected views themselves. Optimize
 * combines both: it moves items within an edit and compares their placement before and after to
 * tell whether anything changed.
 */
#include "shell/BoardController.h"

#include "board/BoardOperations.h"
#include "board/FiniteValues.h"
#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "canvas/BottomControls.h"
#include "focus/FocusView.h"
#include "focus/HeaderBar.h"
#include "shell/ItemArrangement.h"
#include "shell/MosaroWindow.h"
#include "stores/AppSettings.h"

#include <algorithm>

namespace mosaro {

namespace {

// What Optimize can change: each item's centre and the stacking order, compared exactly.
struct Placed
{
    ItemID id;
    double x = 0;
    double y = 0;
    bool operator==(const Placed&) const = default;
};

// The result follows the order of scene.items. Two placements therefore also differ when all
// centres are equal and only the stacking has changed.
std::vector<Placed> placement(const Scene& scene)
{
    std::vector<Placed> result;
    result.reserve(scene.items.size());
    for (const BoardItemPtr& item : scene.items)
        result.push_back({item->id(), item->center().x(), item->center().y()});
    return result;
}

} // namespace

// Returns whether the id belongs to this group, not whether anything changed: "delete" with an
// empty selection still gives true.
bool BoardController::runItemOperation(const QString& id)
{
    using namespace BoardOperations;
    if (id == "delete")
        deleteSelection();
    else if (id == "imageZoomIn")
        zoomSelectedImages(contentZoomInFactor);
    else if (id == "imageZoomOut")
        zoomSelectedImages(contentZoomOutFactor);
    else if (id == "imageRotateLeft45")
        rotateSelectedImages(-rotationStep);
    else if (id == "imageRotateRight45")
        rotateSelectedImages(rotationStep);
    else if (id == "resetImage")
        resetSelectedImages();
    else if (id == "resizeFrame") {
        if (m_board)
            m_board->beginFrameResize();
    } else if (id == "increaseOpacity")
        adjustOpacity(opacityStep);
    else if (id == "decreaseOpacity")
        adjustOpacity(-opacityStep);
    else if (id == "lockBoard")
        toggleBoardLock();
    else if (id == "flipBoard")
        toggleBoardFlip();
    else if (id == "optimize")
        optimizeSmart();
    else if (id == "optimizeBoard")
        optimizeBoard();
    else if (id == "optimizeSelected")
        optimizeSelected();
    else if (id == "grayscaleImages")
        toggleGrayscaleImages();
    else if (id == "fitBoard")
        fitBoardToWindow();
    else
        return false;
    return true;
}

// Without a board view this is a default QSizeF, whose width and height are -1, so callers have to
// cope with an invalid size.
QSizeF BoardController::canvasSize() const
{
    return m_board ? m_board->bounds().size() : QSizeF();
}

void BoardController::deleteSelection()
{
    // The visible Focus grid deletes its own selection. Otherwise activeItems decides, which in
    // Focus without a grid means the current item.
    if (isFocus(m_mode) && m_focusView && m_focusView->isGridVisible()) {
        m_focusView->deleteGridSelection();
        return;
    }
    ItemIDSet ids;
    for (const auto& item : activeItems())
        ids.insert(item->id());
    deleteItems(ids);
}

void BoardController::deleteItems(const ItemIDSet& ids)
{
    if (ids.isEmpty())
        return;
    Scene& scene = m_document.scene();
    // Collected before the edit for two reasons: ids that match nothing end here without an undo
    // step, and the message needs the items after they have left the scene.
    std::vector<BoardItemPtr> doomed;
    for (const auto& item : scene.items)
        if (ids.contains(item->id()))
            doomed.push_back(item);
    if (doomed.empty())
        return;

    m_document.edit([&] {
        scene.items.eraseIf([&ids](const BoardItemPtr& item) { return ids.contains(item->id()); });
        // The selection must not keep ids of items that are no longer in the scene.
        for (const auto& id : ids)
            scene.selection.remove(id);
    });
    toast(BoardOperations::deletionMessage(doomed));
}

void BoardController::zoomSelectedImages(double factor)
{
    if (isFocus(m_mode)) {
        if (m_focusView)
            m_focusView->zoomCurrentImage(factor);
        return;
    }
    // From here on the board's selected images are meant; in Focus the view has already dealt with
    // its current image.
    const auto images = BoardOperations::selectedImages(m_document.scene());
    if (images.empty())
        return;
    m_document.edit([&] {
        for (const auto& image : images) {
            // The order counts: the new zoom decides how far the content may be shifted, so the
            // offset is clamped after it, and the Focus values are synced once both are final.
            image->setContentZoom(BoardOperations::zoomedContent(image->contentZoom(), factor));
            image->clampContentOffset();
            image->syncFocusFromBoard();
        }
    });
}

void BoardController::rotateSelectedImages(double angle)
{
    if (isFocus(m_mode)) {
        if (m_focusView)
            m_focusView->rotateCurrentImage(angle);
        return;
    }
    const auto images = BoardOperations::selectedImages(m_document.scene());
    // All angles are checked before the first image turns. One that would overflow stops the whole
    // group, so no selection ends up half rotated.
    if (images.empty() || !std::all_of(images.begin(), images.end(), [&](const BoardItemPtr& image) {
            return FiniteValues::finite(image->rotation() + angle);
        }))
        return;
    // No wrapping: eight left turns read −2π, as the picture's own record of how it was turned.
    m_document.edit([&] {
        for (const auto& image : images) {
            image->setRotation(image->rotation() + angle);
            image->syncFocusFromBoard();
        }
    });
}

void BoardController::resetSelectedImages()
{
    if (isFocus(m_mode)) {
        if (m_focusView)
            m_focusView->resetCurrentImage();
        return;
    }
    const auto images = BoardOperations::selectedImages(m_document.scene());
    if (images.empty())
        return;
    m_document.edit([&] {
        for (const auto& image : images)
            image->resetImageTransform();
    });
}

// Opacity belongs to the window and the application settings, not to the document, so no undo step
// is made. The same computed value goes to the window, the settings and the message.
void BoardController::adjustOpacity(double delta)
{
    if (!m_window)
        return;
    const double opacity = BoardOperations::steppedOpacity(m_window->alphaValue(), delta);
    m_window->setAlphaValue(opacity);
    AppSettings::shared().setWindowOpacity(opacity);
    toast(BoardOperations::opacityMessage(opacity));
}

void BoardController::toggleBoardLock()
{
    // An open note edit is committed before the lock changes, so text typed so far is not caught
    // behind it.
    if (m_board)
        m_board->commitNoteEditing();
    m_boardLocked = !m_boardLocked;
    if (m_board)
        m_board->setBoardLocked(m_boardLocked);
    // Locking empties the selection, and unlocking does not bring it back. The views are told
    // afterwards, so they already see the empty selection.
    if (m_boardLocked)
        m_document.scene().selection.clear();
    if (m_board)
        m_board->selectionChanged();
    refreshBottomBar();
    if (m_focusView)
        m_focusView->refreshFromScene();
    updateStatus();
    updatePlaybackBar();
    toast(m_boardLocked ? QStringLiteral("Board locked") : QStringLiteral("Board unlocked"));
}

void BoardController::toggleBoardFlip()
{
    if (!isBoard(m_mode))
        return;
    Scene& scene = m_document.scene();
    // Flipping back leaves flipCenterX as it is; the next flip sets it anew.
    if (scene.boardFlipped) {
        scene.boardFlipped = false;
    } else {
        // The board is mirrored about the camera centre, unless the setting asks for the cursor
        // and the board has a mouse position. The lookup ignores the flip, because the pivot is
        // kept in unflipped board coordinates.
        double pivot = scene.camera.center.x();
        if (AppSettings::shared().flipPivot() == FlipPivot::cursor && m_board && m_board->hasMousePosition())
            pivot = m_board->boardPointIgnoringFlip(m_board->lastMouseView()).x();
        if (!std::isfinite(pivot))
            return;
        scene.flipCenterX = pivot;
        scene.boardFlipped = true;
    }
    viewStateDidChange();
    if (m_header)
        m_header->apply(headerBarState());
    refreshBottomBar();
}

// Lets optimizesSelection decide between arranging the selected images and arranging all of them.
void BoardController::optimizeSmart()
{
    if (BoardOperations::optimizesSelection(m_document.scene()))
        optimizeSelected();
    else
        optimizeBoard();
}

void BoardController::optimizeBoard()
{
    const auto images = BoardOperations::images(m_document.scene().items);
    if (images.empty())
        return;
    // Two flags separate three outcomes. Without a layout the method ends silently; with a layout
    // that changes nothing the board is repainted and the message still appears; with moved items
    // the edit has recorded the change and the message follows.
    bool laidOut = false;
    const bool moved = m_document.edit([&] {
        const auto before = placement(m_document.scene());
        const auto rect = arrangeItemsForWindow(images, m_document.scene().camera.center);
        // A layout that cannot be made moved nothing: no step, no mark, no word of success.
        if (!rect)
            return false;
        laidOut = true;
        // The camera is not part of the placement compared below, so a camera move alone does not
        // count as a change.
        fillWindow(*rect);
        return placement(m_document.scene()) != before;
    });
    if (!laidOut)
        return;
    if (!moved)
        unchangedByOptimize();
    toast(QStringLiteral("Board optimized"));
}

void BoardController::optimizeSelected()
{
    const auto images = BoardOperations::selectedImages(m_document.scene());
    if (images.empty()) {
        toast(QStringLiteral("Select images to optimize"));
        return;
    }
    bool laidOut = false;
    const bool moved = m_document.edit([&] {
        const auto before = placement(m_document.scene());
        if (!arrangeItemsForWindow(images, m_document.scene().camera.center))
            return false;
        laidOut = true;
        ItemIDSet ids;
        for (const auto& image : images)
            ids.insert(image->id());
        // Raising the images can be the only change. With A below B and A already in place, the
        // order turns from A, B to B, A, the placements differ, and that counts as moved. Unlike
        // optimizeBoard, the camera stays where it is.
        m_document.scene().bringToFront(ids);
        return placement(m_document.scene()) != before;
    });
    if (!laidOut)
        return;
    if (!moved)
        unchangedByOptimize();
    toast(QStringLiteral("Selected images optimized"));
}

void BoardController::unchangedByOptimize()
{
    // Items already where the layout puts them (a second Optimize) leave no step that undoes
    // nothing; the camera may still have moved.
    if (m_board)
        m_board->setNeedsDisplay();
}

void BoardController::toggleGrayscaleImages()
{
    const auto images = BoardOperations::images(m_document.scene().items);
    if (images.empty())
        return;
    // A mixed board turns fully gray first. If two of three images are gray, this call makes all
    // three gray and the next one returns all three to colour.
    const bool allGrayscale = std::all_of(
        images.begin(), images.end(), [](const BoardItemPtr& image) { return image->grayscale(); });
    m_document.edit([&] {
        for (const auto& image : images) {
            image->setGrayscale(!allGrayscale);
            // The cached gray pictures are dropped when gray is switched off, as they are no
            // longer shown.
            if (allGrayscale)
                image->dropGrayscaleCache();
        }
    });
}

void BoardController::fitBoardToWindow()
{
    // Forgotten even if there turns out to be nothing to fit, so a later toggle on the same card
    // focuses it instead of jumping back to an old view.
    m_focusedItemID.reset();
    m_focusReturnCamera.reset();
    const auto content = m_document.scene().sceneBounds();
    // No zoom results from an empty board or from sizes for which fitZoom has no answer; both end
    // in the message.
    const auto zoom = content ? BoardOperations::fitZoom(*content, canvasSize()) : std::nullopt;
    if (!zoom) {
        toast(QStringLiteral("Nothing to fit"));
        return;
    }
    // Cards reaching past the largest numbers have no centre to look at: the camera stays, so
    // the board stays savable.
    if (!FiniteValues::finite(content->center()))
        return;
    m_document.scene().camera.zoom = *zoom;
    m_document.scene().camera.center = content->center();
    updateStatus();
    layoutPlaybackBar();
    if (m_board)
        m_board->setNeedsDisplay();
}

void BoardController::boardZoom(double factor)
{
    // About the middle of the canvas, whose board point is the camera centre: only the zoom moves.
    if (!isBoard(m_mode) || !m_board)
        return;
    m_board->zoom(factor, m_board->bounds().center());
}

void BoardController::resetBoardZoom()
{
    if (!isBoard(m_mode))
        return;
    const auto content = m_document.scene().sceneBounds();
    // An empty board has no bounds, so the view returns to the origin.
    const QPointF center = content ? content->center() : QPointF(0, 0);
    if (!FiniteValues::finite(center))
        return;
    m_document.scene().camera.zoom = 1;
    m_document.scene().camera.center = center;
    updateStatus();
    layoutPlaybackBar();
    if (m_board)
        m_board->setNeedsDisplay();
}

// Moves the items themselves and returns the rectangle they take up, or nothing if no layout can
// be made. Call it inside an edit, as both Optimize methods do, so the moves can be undone.
std::optional<QRectF> BoardController::arrangeItemsForWindow(
    const std::vector<BoardItemPtr>& items, QPointF around)
{
    return ItemArrangement::arrange(items, around, canvasSize());
}

void BoardController::fit(const QRectF& rect)
{
    m_document.scene().camera = ItemArrangement::fitted(m_document.scene().camera, rect, canvasSize());
    updateStatus();
    layoutPlaybackBar();
}

// Like fit, this changes the camera, status and bar position but asks for no repaint.
// optimizeBoard gets one from unchangedByOptimize when no item moved.
void BoardController::fillWindow(const QRectF& rect)
{
    m_document.scene().camera = ItemArrangement::filled(m_document.scene().camera, rect, canvasSize());
    updateStatus();
    layoutPlaybackBar();
}

} // namespace mosaro
