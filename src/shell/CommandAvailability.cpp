/*
 * Decides from a command's id and a CommandContext whether the command is available and whether it
 * is checked. isEnabled is a chain of early returns in which order matters: note editing comes
 * first, then the Focus grid, the board lock and missing content, and last the rules for single
 * commands. The whole-menu flags at the end repeat the broad mode rules for entire menus.
 */
#include "shell/CommandAvailability.h"

#include "stores/Commands.h"

namespace mosaro::CommandAvailability {

namespace {

// An unknown id gives an empty category, which matches none of the category rules.
QString categoryOf(const QString& id)
{
    const auto spec = Commands::spec(id);
    return spec ? spec->category : QString();
}

bool oneOf(const QString& id, std::initializer_list<const char*> ids)
{
    for (const char* candidate : ids)
        if (id == QLatin1String(candidate))
            return true;
    return false;
}

} // namespace

// resizeFrame is in this set but not in lockedBoardRefused, and addNote the other way round:
// isEnabled has its own lock test for addNote.
const QSet<QString>& lockedBoardUnavailable()
{
    static const QSet<QString> ids{"copy", "paste", "delete", "selectAll", "flipH", "optimize",
        "optimizeBoard", "optimizeSelected", "loadImages", "imageZoomIn", "imageZoomOut", "imageRotateLeft45",
        "imageRotateRight45", "resetImage", "resizeFrame", "extractFrame"};
    return ids;
}

const QSet<QString>& lockedBoardRefused()
{
    static const QSet<QString> ids{"copy", "paste", "delete", "selectAll", "flipH", "optimize",
        "optimizeBoard", "optimizeSelected", "loadImages", "imageZoomIn", "imageZoomOut", "imageRotateLeft45",
        "imageRotateRight45", "resetImage", "extractFrame", "addNote"};
    return ids;
}

bool isEnabled(const QString& id, const CommandContext& c)
{
    const bool focus = isFocus(c.mode);
    const QString category = categoryOf(id);

    // These answers must come before the lock test. While a note is edited, paste is available
    // even on a locked board and undo whatever canUndo says; copy needs selected text in the
    // editor. Other commands go on to the rules below.
    if (c.noteEditingActive) {
        if (id == "copy")
            return c.noteEditorHasSelection;
        if (oneOf(id, {"paste", "selectAll", "undo", "redo", "delete"}))
            return true;
    }
    if (focus && c.focusGridVisible && (category == "Images" || category == "Playback"))
        return false;
    if (c.boardLocked && lockedBoardUnavailable().contains(id))
        return false;
    // Settled before the content test, so a note can be added to an empty board.
    if (id == "addNote")
        return !focus && !c.boardLocked;
    // Without an image or note, board mode keeps just the grid commands of this category, and
    // focus mode keeps none.
    if (!c.hasContent && category == "Board") {
        // A locked board emptied by undo must still be unlockable.
        if (!focus && id == "lockBoard" && c.boardLocked)
            return true;
        return !focus && Commands::isGridCommand(id);
    }
    // Focus mode with content leaves one Board command, grayscaleImages, and that needs an image.
    if (focus && category == "Board")
        return id == "grayscaleImages" && c.hasImages;

    if (id == "exportBoard")
        return c.hasContent;
    if (id == "exportImages")
        return c.hasImages;
    if (id == "undo")
        return c.canUndo;
    if (id == "redo")
        return c.canRedo;
    // In focus mode a selection exists only in the grid, so the grid must be visible; in board
    // mode any item will do, drawings included.
    if (id == "selectAll")
        return focus ? c.focusGridVisible && c.hasImages : c.itemCount > 0;
    if (id == "clearSelection")
        return focus ? c.focusGridVisible && c.focusGridHasSelection : c.selectedItemCount > 0;
    if (oneOf(id, {"copy", "delete"}))
        return c.activeItemCount > 0;
    if (oneOf(id,
            {"flipH", "imageZoomIn", "imageZoomOut", "imageRotateLeft45", "imageRotateRight45",
                "optimizeSelected"}))
        return c.activeImageCount > 0;
    if (id == "resetImage")
        return c.activeImageTransformed;
    if (id == "toggleSubViewGrid")
        return focus;
    // Both counts are needed: a single selected note has one item but no image, and an image
    // selected with a note makes two items.
    if (id == "resizeFrame")
        return !focus && c.selectedItemCount == 1 && c.activeImageCount == 1;
    if (oneOf(id, {"optimize", "grayscaleImages"}))
        return c.hasImages;
    if (oneOf(id,
            {"togglePlayback", "playbackNextFrame", "playbackPrevFrame", "playbackSpeedUp",
                "playbackSpeedDown", "copyFrame", "extractFrame"}))
        return c.playbackItemCount > 0;
    // An id without a rule above, even an unknown one, is available.
    return true;
}

bool isChecked(const QString& id, const CommandContext& c)
{
    if (id == "alwaysOnTop")
        return c.alwaysOnTop;
    if (id == "clickThrough")
        return c.clickThrough;
    if (id == "toggleSubViewGrid")
        return isFocus(c.mode) && c.focusGridVisible;
    if (id == "lockBoard")
        return c.boardLocked;
    if (id == "resizeFrame")
        return c.frameResizeActive;
    if (id == "toggleGrid")
        return c.grid.visible;
    // Hiding the grid clears the check mark of both styles, though the chosen style stays in the
    // options.
    if (id == "gridLines")
        return c.grid.visible && c.grid.style == GridStyle::lines;
    if (id == "gridDots")
        return c.grid.visible && c.grid.style == GridStyle::dots;
    if (id == "snapToGrid")
        return c.grid.snap;
    if (id == "togglePlayback")
        return c.playbackItemPlaying;
    // hasImages keeps the mark off a board without images, whatever allImagesGrayscale says.
    if (id == "grayscaleImages")
        return c.hasImages && c.allImagesGrayscale;
    return false;
}

// Stays enabled in focus mode when there are images, because grayscaleImages is still available
// there.
bool boardMenuEnabled(const CommandContext& c)
{
    return c.hasImages || isBoard(c.mode);
}

bool boardGridMenuEnabled(const CommandContext& c)
{
    return isBoard(c.mode);
}

// The same condition by which isEnabled turns off these two categories; the two must change
// together.
bool imagesAndPlaybackMenusEnabled(const CommandContext& c)
{
    return !(isFocus(c.mode) && c.focusGridVisible);
}

} // namespace mosaro::CommandAvailability
