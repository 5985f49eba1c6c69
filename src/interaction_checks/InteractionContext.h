#pragma once

#include "board/BoardItem.h"
#include "platform/MenuItem.h"
#include "selfcheck/SelfTestLog.h"
#include "selfcheck/UITestInput.h"

#include <QPointer>
#include <QRectF>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace mosaro {

class BoardController;
class BoardView;
class MosaroWindow;
class Scene;
class ShortcutEditorController;

// What one group of the sequence hands on to later ones. Everything here lives until the
// sequence returns, early or at the end.
struct SequenceState
{
    SequenceState();
    ~SequenceState();
    SequenceState(const SequenceState&) = delete;
    SequenceState& operator=(const SequenceState&) = delete;

    // Made by the menu-bar group and never shown; later groups read its rows and recording state.
    std::unique_ptr<ShortcutEditorController> shortcutEditor;
    // The item first in the scene when the first board-edit group began; found again by id after
    // every undo, because undo puts fresh copies into the scene.
    std::optional<ItemID> firstImageID;
    // A menu item that is never put into a menu; only validation is asked about it.
    MenuItemPtr resetImageItem;
    // A second board window for the menus to follow; its window closes before the sequence ends.
    std::unique_ptr<BoardController> secondController;
    // The image the Focus view showed when the Focus groups began.
    std::optional<ItemID> focusCurrentID;
    // The grid toolbar and header frames after the tile-size steps; the status-label checks
    // compare with these rather than reading the frames anew.
    QRectF gridToolbarFrame;
    QRectF gridHeaderFrame;
    // The Focus view's images when the grid's Select All checks began, for the grid groups after.
    std::vector<BoardItemPtr> gridImages;
    // The main menu's Images and Playback items as the grid-opening group found them (null when
    // missing); later groups read their enabled state without asking the menu again.
    MenuItemPtr imagesMenuItem;
    MenuItemPtr playbackMenuItem;
    // The animated item of the playback groups: the loaded GIF, then the reopened board's first
    // animated item.
    std::optional<ItemID> animatedID;
    // No animated image came in: the playback groups do not run.
    bool skipPlaybackGroups = false;
    // The saved board came back without an animated image: the Focus playback group does not run.
    bool skipFocusPlayback = false;
};

// What the groups of one interaction sequence share: the log that holds the failure list, the
// controller under test, the synthetic input aimed at its window, the hand-on state and the flag
// that ends the sequence early.
struct InteractionContext
{
    InteractionContext(SelfTestLog& log, BoardController& controller)
        : log(log)
        , controller(controller)
        , input(controller)
    {
    }

    // Records a check whose condition reads the live window.
    void check(const std::function<bool()>& condition, const QString& message)
    {
        log.checkLive(condition, message);
    }
    // A failure that prints no line (a missing object the following steps need).
    void fail(const QString& message) { log.record(message); }
    // A failed precondition that ends the whole sequence: no later step or group runs.
    void end(const QString& message)
    {
        log.record(message);
        ended = true;
    }

    // Plain left-button pointer events on the canvas at a canvas view point: click count 1 and no
    // modifiers.
    void press(QPointF at) { input.mouse(UITestInput::Mouse::leftDown, at); }
    void dragTo(QPointF at) { input.mouse(UITestInput::Mouse::leftDragged, at); }
    void release(QPointF at) { input.mouse(UITestInput::Mouse::leftUp, at); }
    void click(QPointF at)
    {
        press(at);
        release(at);
    }
    // A press, one drag event and the release where the drag ended.
    void drag(QPointF from, QPointF to)
    {
        press(from);
        dragTo(to);
        release(to);
    }

    // Lets the pictures the window shows arrive from the decoding queue, for checks that read
    // what is drawn or measured from a drawn picture.
    void settleDecodes();

    // Read at every use: opening a document replaces the scene.
    Scene& scene() const;
    BoardView& board() const;
    MosaroWindow& window() const;
    // The first image as the scene holds it now, or null when it is gone.
    BoardItemPtr firstImage() const;

    SelfTestLog& log;
    BoardController& controller;
    UITestInput input;
    SequenceState state;
    bool ended = false;
};

// The groups, in the order the sequence runs them. Each starts from the state the one before it
// leaves.
namespace InteractionGroups {

// The edited mark in the title and the compact header of the full-screen presentation.
void windowHeader(InteractionContext& context);
// The shortcut editor's order, the Help and application menus.
void menuBar(InteractionContext& context);
// The About window's title, size, texts and title link.
void aboutWindow(InteractionContext& context);
// Built-in shortcuts and gesture keys, the menus' key equivalents and the opacity commands.
void defaultBindings(InteractionContext& context);
// Arranging the sample images, a click, a drag and its undo.
void firstEdits(InteractionContext& context);
// Scaling a card by its corner and turning it by the rotation zones.
void cardScaling(InteractionContext& context);
// Marquee selection, which image owns the hover controls and their accessibility elements.
void imageControls(InteractionContext& context);
// Reset Image enabling and clicks the control bar must swallow.
void resetImage(InteractionContext& context);
// Resize Frame mode: handles, confirmation, cancel, undo and Focus.
void frameResize(InteractionContext& context);
// The hover controls worked by pointer, small, covered and highly zoomed images.
void hoverControls(InteractionContext& context);
// Focusing an image in the board and the gizmo of tiny images.
void focusInBoard(InteractionContext& context);
// Dragging zoomed cards, panning their pictures and the Move control.
void zoomedCards(InteractionContext& context);
// The gizmo's resize handles, the group handle and the keep-aspect-ratio setting.
void resizeHandles(InteractionContext& context);
// Zoom and rotate drag gestures, a rebound gesture key and the board lock.
void dragGestures(InteractionContext& context);
// User shortcuts, reserved combinations, a held arrow key and bare-key shortcuts.
void customShortcuts(InteractionContext& context);
// The shortcut editor's recording and the menus following the key board window.
void shortcutEditor(InteractionContext& context);
// The header's always-on-top operation.
void alwaysOnTop(InteractionContext& context);
// Mirroring the board, actions that leave the edited mark alone.
void boardFlip(InteractionContext& context);
// Optimize Selected enabling, Fit Board to Window, board zoom and its reset.
void fitAndZoom(InteractionContext& context);
// Pasting a picture, marquee and Shift selection, dragging a selection.
void pasteAndSelection(InteractionContext& context);
// Each image's own Focus transform, Delete and Reset Image in the Focus view.
void focusState(InteractionContext& context);
// Fitting, zooming and panning in the Focus view and its pan limits.
void focusZoomAndPan(InteractionContext& context);
// Keys in the Focus view: flip and its pivot, rebound and bare shortcuts, arrows.
void focusKeys(InteractionContext& context);
// The Focus view's cursors while a gesture key or modifier is held.
void focusGestureCursors(InteractionContext& context);
// Opening the Focus grid, its tiles' accessibility, its toolbar and the menus it turns off.
void gridOpening(InteractionContext& context);
// The grid's tile size steps and limits, and where its toolbar, header and first row sit.
void gridTileSizes(InteractionContext& context);
// The Edit menu's Select All and Clear Selection acting on the grid.
void gridEditMenu(InteractionContext& context);
// Literal cases of the grid's arrow moves and drag autoscroll arithmetic.
void gridNavigationCases(InteractionContext& context);
// The toolbar's Select All and the header's status lines.
void gridSelectAll(InteractionContext& context);
// A tile's context menu, Select Multiple off, and Copy of selected tiles.
void gridContextMenuAndCopy(InteractionContext& context);
// Deleting a tile by the Delete key and by the Delete command, and undoing it.
void gridDeleteByKey(InteractionContext& context);
// Delete in the grid while the board is locked.
void gridDeleteLocked(InteractionContext& context);
// Deleting several selected tiles and undoing it.
void gridMultiDelete(InteractionContext& context);
// A grid delete, its undo, redo and undo again.
void gridDeleteUndoRedo(InteractionContext& context);
// Reordering tiles, arrow keys and Shift ranges over a tall grid, tile clicks with Select Multiple.
void gridNavigation(InteractionContext& context);
// Return and Escape close the grid, its toolbar in full screen, and the empty grid.
void gridClosing(InteractionContext& context);
// An import while Focus shows, a grid reorder of it, and their undo and redo.
void loadingIntoFocus(InteractionContext& context);
// Back in Board mode: the controls' tool tips, their setting and the status labels.
void boardTooltips(InteractionContext& context);
// A loaded GIF, the playback bar's place and its frame strip on the board.
void animatedImage(InteractionContext& context);
// Playing, pausing, stepping, speeds, frame extraction and saving an animated image.
void playbackControls(InteractionContext& context);
// The playback bar and strip in Focus, and the menus Focus enables for its current image.
void focusPlayback(InteractionContext& context);
// Saving to a file and opening it again, with the Focus state the file keeps.
void saveRoundTrip(InteractionContext& context);
// Grayscale Images, Optimize Selected and Optimize Board, where a new image lands, Delete.
void boardEdits(InteractionContext& context);
// Pictures dragged from a web page, with a missing file or a file that is no picture.
void webImageDrop(InteractionContext& context);
// The menus of an emptied board and of the board once its items are back.
void emptyBoardMenus(InteractionContext& context);
// The Edit menu's selection items while Focus shows.
void focusEditMenu(InteractionContext& context);
// An image added while Focus shows becomes the current one; one undo takes it away.
void focusAddedImage(InteractionContext& context);
// Click-through on and off: the mouse, the window chrome, the status item and the menu item.
void clickThrough(InteractionContext& context);

} // namespace InteractionGroups

} // namespace mosaro
