/*
 * Turns keys and command ids into changes of the board, the focus view or the window. A key goes
 * from handleKey to handleShortcut, and an enabled command then runs through execute, which
 * settles open gestures and edits before dispatch picks the operation. Arrow keys that no shortcut
 * claims go to nudge instead, where m_nudgeActive joins a held key's moves into one undo step;
 * execute and endNudge clear it. Whether a command is enabled or checked is answered from a
 * snapshot that commandContext builds on each call.
 */
#include "shell/BoardController.h"

#include "board/FiniteValues.h"
#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "focus/FocusView.h"
#include "platform/KeyCodes.h"
#include "platform/KeyEvent.h"
#include "shell/AppDelegate.h"
#include "shell/CommandAvailability.h"
#include "shell/MosaroWindow.h"
#include "stores/AppSettings.h"
#include "stores/Commands.h"
#include "stores/ShortcutStore.h"

#include <algorithm>

namespace mosaro {

// The order matters: the gesture ends, the note editor gets the first chance at the command, an
// open frame resize is cancelled, and only then is the lock checked. A command refused by the lock
// has therefore still ended those edits.
void BoardController::execute(const QString& id)
{
    // Any command breaks a run of nudges, so the next arrow key starts an undo step of its own.
    m_nudgeActive = false;
    // A command while a button is held ends that gesture first, so both are steps of their own.
    if (m_board)
        m_board->endPointerInteraction();
    if (m_board && m_board->noteEditingActive()) {
        if (m_board->performNoteEditorCommand(id)) {
            updateStatus();
            return;
        }
        // The editor did not take the command, so its text is committed first and the command
        // works on the finished note.
        m_board->commitNoteEditing();
    }
    if (id != "resizeFrame" && m_board && m_board->frameResizeActive())
        m_board->cancelFrameResize();
    if (m_boardLocked && CommandAvailability::lockedBoardRefused().contains(id)) {
        toast(QStringLiteral("Board is locked"));
        return;
    }

    // A false result means nothing was done, and the status update and redraw are skipped.
    if (!dispatch(id))
        return;
    updateStatus();
    if (m_board)
        m_board->setNeedsDisplay();
}

// Returns false only for toggleSubViewGrid on the board; an id that no branch knows still returns
// true.
bool BoardController::dispatch(const QString& id)
{
    Scene& scene = m_document.scene();
    if (id == "newWindow") {
        if (auto* app = AppDelegate::shared())
            app->newWindow();
    } else if (id == "undo") {
        undo();
    } else if (id == "redo") {
        redo();
    } else if (id == "selectAll") {
        // The focus grid keeps a selection of its own, so while it shows, the scene's selection is
        // left alone.
        if (isFocus(m_mode) && m_focusView && m_focusView->isGridVisible()) {
            m_focusView->selectAllGridImages();
        } else {
            ItemIDSet all;
            for (const auto& item : scene.items)
                all.insert(item->id());
            scene.selection = all;
            selectionRefresh();
        }
    } else if (id == "clearSelection") {
        if (isFocus(m_mode) && m_focusView && m_focusView->isGridVisible()) {
            m_focusView->clearGridSelection();
        } else {
            scene.selection.clear();
            selectionRefresh();
        }
    } else if (id == "flipH") {
        if (isFocus(m_mode)) {
            if (m_focusView)
                m_focusView->toggleCurrentImageFlip();
        } else if (!scene.selection.isEmpty()) {
            // One edit wraps the whole loop, so undo turns all the items back together. Each item
            // toggles its own flag: a flipped and an unflipped item swap states rather than
            // becoming alike.
            m_document.edit([&] {
                for (const auto& item : scene.sortedSelection()) {
                    item->setFlipX(!item->flipX());
                    item->syncFocusFromBoard();
                }
            });
        }
    } else if (id == "alwaysOnTop") {
        toggleAlwaysOnTop();
    } else if (id == "fullscreen") {
        if (m_window)
            m_window->toggleFullScreen();
    } else if (id == "toggleSubViewGrid") {
        if (isBoard(m_mode))
            return false;
        if (m_focusView)
            m_focusView->toggleGridView();
    } else if (id == "toggleGrid") {
        scene.grid.visible = !scene.grid.visible;
        viewStateDidChange();
    } else if (id == "gridLines" || id == "gridDots") {
        // Choosing a style also shows the grid, so picking dots while it is hidden has a visible
        // result.
        scene.grid.visible = true;
        scene.grid.style = id == "gridLines" ? GridStyle::lines : GridStyle::dots;
        viewStateDidChange();
    } else if (id == "snapToGrid") {
        scene.grid.snap = !scene.grid.snap;
        // Snapping needs a grid that can be seen. From hidden with style none, switching snap on
        // gives visible lines; switching it off again leaves those lines showing.
        if (scene.grid.snap) {
            scene.grid.visible = true;
            if (scene.grid.style == GridStyle::none)
                scene.grid.style = GridStyle::lines;
        }
        // The chain stops at the first group that returns true for the id, so later groups are not
        // asked.
        viewStateDidChange();
    } else if (runItemOperation(id) || runPlaybackCommand(id) || runDocumentCommand(id)
        || runWindowCommand(id) || runNoteCommand(id)) {
        // Their rows live beside their operations.
    } else {
        // The operations of the remaining ids (click-through, settings and About)
        // join this table as they are built; until then they run only the after-steps.
    }
    return true;
}

void BoardController::selectionRefresh()
{
    updateStatus();
    if (m_board)
        m_board->selectionChanged();
    updateBoardMenuAvailability();
    updatePlaybackBar();
}

void BoardController::toggleAlwaysOnTop()
{
    if (!m_window)
        return;
    // This is the level wanted, not the current one: a normal window gives true and is raised to
    // floating. The same value is then stored and named in the toast.
    const bool floating = m_window->level() != Window::Level::floating;
    m_window->setLevel(floating ? Window::Level::floating : Window::Level::normal);
    AppSettings::shared().setAlwaysOnTop(floating);
    toast(floating ? QStringLiteral("Always on top") : QStringLiteral("Normal window"));
}

// True means the key is used up, even if nothing ran: a repeat of a command that is not repeatable
// is swallowed here. A disabled command returns false, leaving the key to handleKey's own
// meanings.
bool BoardController::handleShortcut(const KeyEvent& event)
{
    const auto combo = ShortcutStore::combo(event);
    if (!combo)
        return false;
    const auto id = ShortcutStore::command(*combo);
    if (!id || !isEnabled(*id))
        return false;
    if (!event.isRepeat) {
        execute(*id);
    } else if (auto spec = Commands::spec(*id); spec && spec->repeatable) {
        execute(*id);
    }
    return true;
}

bool BoardController::handleKey(const KeyEvent& event)
{
    if (handleShortcut(event))
        return true;
    // Escape is always consumed: it leaves a full-screen presentation if there is one, and
    // otherwise clears the selection.
    if (event.keyCode == KeyCodes::escape) {
        if (!handleEscapeKey())
            execute(QStringLiteral("clearSelection"));
        return true;
    }
    // Other modifier bits are masked out so they cannot spoil the comparison. Ctrl must be the
    // only one of these four held: Ctrl+Shift+V does not match.
    const ModifierFlags held = event.modifierFlags
        & (ModifierFlag::shift | ModifierFlag::ctrl | ModifierFlag::alt | ModifierFlag::cmd);
    if (held == ModifierFlags(ModifierFlag::ctrl) && event.charactersIgnoringModifiers.toLower() == "v") {
        execute(QStringLiteral("paste"));
        return true;
    }
    // Vertical values grow downward, so the down arrow is +1.
    int dx = 0, dy = 0;
    switch (event.keyCode) {
    case KeyCodes::leftArrow:
        dx = -1;
        break;
    case KeyCodes::rightArrow:
        dx = 1;
        break;
    case KeyCodes::downArrow:
        dy = 1;
        break;
    case KeyCodes::upArrow:
        dy = -1;
        break;
    default:
        return false;
    }
    nudge(dx, dy, event.modifierFlags.testFlag(ModifierFlag::shift));
    return true;
}

bool BoardController::handleEscapeKey()
{
    if (!m_isFullScreenPresentation || !m_window)
        return false;
    m_window->toggleFullScreen();
    return true;
}

// Moves the selection by one step in the given direction, the larger step when large is set. An
// empty selection ends the run.
void BoardController::nudge(int dx, int dy, bool large)
{
    if (m_board)
        m_board->endPointerInteraction();
    if (m_document.scene().selection.isEmpty()) {
        m_nudgeActive = false;
        return;
    }
    const double step = large ? nudgeLargeStep : nudgeStep;
    const QPointF offset(dx * step, dy * step);
    const auto selected = m_document.scene().sortedSelection();
    // All or nothing: if one item's centre would stop being finite, none moves, and the items keep
    // their distances from each other.
    if (!std::all_of(selected.begin(), selected.end(),
            [&](const BoardItemPtr& item) { return FiniteValues::finite(item->center() + offset); }))
        return;
    const auto move = [&] {
        for (const auto& item : selected)
            item->setCenter(item->center() + offset);
    };
    // A held arrow key repeats; the whole run is one undo step until the key is released.
    if (m_nudgeActive) {
        // With five key events in one hold, the first goes through edit and the other four come
        // here, moving the items without opening another undo step.
        move();
        m_document.contentDidChange();
    } else {
        m_document.edit(move);
        m_nudgeActive = true;
    }
}

void BoardController::endNudge()
{
    m_nudgeActive = false;
    // Called after the flag is cleared, so the imports land outside the nudge run.
    landImports();
}

// Fields tied to a view that does not exist keep their defaults.
CommandContext BoardController::commandContext() const
{
    CommandContext c;
    const Scene& scene = m_document.scene();
    c.mode = m_mode;
    c.boardLocked = m_boardLocked;
    c.clickThrough = m_isClickThrough;
    c.alwaysOnTop = isAlwaysOnTop();
    if (m_board) {
        c.noteEditingActive = m_board->noteEditingActive();
        c.noteEditorHasSelection = m_board->noteEditorHasSelection();
        c.frameResizeActive = m_board->frameResizeActive();
    }
    if (m_focusView) {
        c.focusGridVisible = m_focusView->isGridVisible();
        c.focusGridHasSelection = !m_focusView->gridSelectionForTesting().isEmpty();
    }
    c.canUndo = m_document.canUndo();
    c.canRedo = m_document.canRedo();

    c.itemCount = int(scene.items.size());
    int images = 0, grayscaleImages = 0;
    for (const auto& item : scene.items) {
        if (item->kind() == ItemKind::image) {
            ++images;
            grayscaleImages += item->grayscale() ? 1 : 0;
        }
        if (item->kind() == ItemKind::image || item->kind() == ItemKind::note)
            c.hasContent = true;
    }
    c.hasImages = images > 0;
    // The first test matters on a board without images, where 0 == 0 would claim that all are
    // grayscale. With three images and two gray it is false.
    c.allImagesGrayscale = images > 0 && grayscaleImages == images;
    if (isFocus(m_mode)) {
        c.selectedItemCount = scene.selectedItemCount();
        const auto active = activeItems();
        c.activeItemCount = int(active.size());
        for (const auto& item : active) {
            if (item->kind() != ItemKind::image)
                continue;
            ++c.activeImageCount;
            if (item->hasFocusTransformChanges())
                c.activeImageTransformed = true;
        }
        const auto playing = playbackItems();
        c.playbackItemCount = int(playing.size());
        c.playbackItemPlaying = std::any_of(playing.begin(), playing.end(),
            [this](const BoardItemPtr& item) { return m_playbackEngine.isPlaying(item); });
    } else {
        // On the board the active items are the selected ones: counted straight from the selected
        // ids through the scene's index, with nothing gathered, so every menu validation costs
        // the size of the selection.
        bool allAnimated = true;
        bool anyPlaying = false;
        for (const ItemID& id : scene.selection) {
            // An id whose item is gone is skipped and not counted.
            const BoardItemPtr item = scene.item(id);
            if (!item)
                continue;
            ++c.activeItemCount;
            if (item->kind() == ItemKind::image) {
                ++c.activeImageCount;
                c.activeImageTransformed = c.activeImageTransformed || item->hasImageTransformChanges();
            }
            if (!item->supportsPlayback())
                allAnimated = false;
            else
                anyPlaying = anyPlaying || m_playbackEngine.isPlaying(*item);
        }
        c.selectedItemCount = c.activeItemCount;
        // One selected item that cannot play turns playback off for the whole selection: two
        // animations and a note give a count of 0 and not playing, even while one of them runs. An
        // empty selection leaves allAnimated true, but the count is 0 anyway.
        c.playbackItemCount = allAnimated ? c.activeItemCount : 0;
        c.playbackItemPlaying = allAnimated && anyPlaying;
    }
    c.grid = scene.grid;
    return c;
}

bool BoardController::isAlwaysOnTop() const
{
    return m_window && m_window->level() == Window::Level::floating;
}

bool BoardController::isEnabled(const QString& id) const
{
    return CommandAvailability::isEnabled(id, commandContext());
}

bool BoardController::state(const QString& id) const
{
    return CommandAvailability::isChecked(id, commandContext());
}

} // namespace mosaro
