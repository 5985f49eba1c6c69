/*
 * Pins down which menu commands are enabled or ticked in different states of the board. No window
 * or controller is involved: the tests fill a CommandContext by hand and pass it with a command id
 * to the static CommandAvailability queries. Small builders start from an empty board and add
 * images, a selection, a lock or focus mode, so a situation states only what sets it apart. The
 * main table covers enabling, and the later tests cover check marks, whole menus and the two sets
 * for a locked board.
 */
#include "shell/CommandAvailability.h"

#include <gtest/gtest.h>

using namespace mosaro;

namespace {

// Relies on the defaults of CommandContext: no items, no selection, unlocked and outside focus
// mode.
CommandContext emptyBoard()
{
    return {};
}

CommandContext boardWithImages()
{
    CommandContext c;
    c.itemCount = 3;
    c.hasImages = true;
    c.hasContent = true;
    return c;
}

// Selected items, active items and active images are counted separately, so a context with another
// selection has to keep all three in step.
CommandContext oneImageSelected()
{
    CommandContext c = boardWithImages();
    c.selectedItemCount = 1;
    c.activeItemCount = 1;
    c.activeImageCount = 1;
    return c;
}

// Works on a copy and returns it, so builders can be nested and the argument stays usable for
// other rows.
CommandContext locked(CommandContext c)
{
    c.boardLocked = true;
    return c;
}

CommandContext focusMode(CommandContext c, bool gridVisible = false)
{
    c.mode = AppViewMode::focus;
    c.focusGridVisible = gridVisible;
    return c;
}

} // namespace

TEST(CommandAvailability, EnabledTable)
{
    // Ids in neither list are simply not checked for that situation.
    struct Row
    {
        const char* situation;
        CommandContext context;
        std::vector<const char*> enabled;
        std::vector<const char*> disabled;
    };
    CommandContext noteEditing = oneImageSelected();
    // canUndo stays false, yet the row expects undo and redo: during note editing they do not
    // depend on the board's history. Paste and delete likewise stay enabled on a locked board.
    noteEditing.noteEditingActive = true;
    CommandContext noteEditingWithSelection = noteEditing;
    // Copy follows the text selection while a note is edited, so this flag alone enables it,
    // although an image is selected all along.
    noteEditingWithSelection.noteEditorHasSelection = true;
    CommandContext imageAndNote = oneImageSelected();
    // activeImageCount stays at 1. One image among the active items is enough for flipH, while
    // resizeFrame is refused as soon as there are two items.
    imageAndNote.selectedItemCount = 2;
    imageAndNote.activeItemCount = 2;
    CommandContext transformed = oneImageSelected();
    transformed.activeImageTransformed = true;
    CommandContext mixedSelection = boardWithImages();
    mixedSelection.selectedItemCount = 2;
    mixedSelection.activeItemCount = 2;
    mixedSelection.activeImageCount = 2;
    CommandContext animated = oneImageSelected();
    // Playback commands go by this count and not by the number of images, which is why a selected
    // still leaves togglePlayback disabled.
    animated.playbackItemCount = 1;
    CommandContext history = emptyBoard();
    history.canUndo = true;
    CommandContext focusGridSelected = focusMode(boardWithImages(), true);
    // In the focus grid clearSelection goes by this flag and not by the board's selection: the
    // animated row has one selected item and still expects it disabled.
    focusGridSelected.focusGridHasSelection = true;
    // lockBoard must stay enabled here so that the board can be unlocked again, whereas an
    // unlocked empty board has nothing to lock. Focus mode disables it even so.
    CommandContext emptyLocked = locked(emptyBoard());

    // The unknownCommand entry fixes that an id without a rule counts as enabled, so a new command
    // is available until a rule restricts it. The lock refuses changes to single items but still
    // allows flipBoard and grayscaleImages, and it allows clearing a selection but not selecting
    // all.
    const Row rows[] = {
        {"empty board", emptyBoard(),
            {"toggleGrid", "gridLines", "gridDots", "snapToGrid", "addNote", "paste", "open", "loadImages",
                "save", "settings", "alwaysOnTop", "clickThrough", "about", "unknownCommand"},
            {"optimize", "flipBoard", "fitBoard", "lockBoard", "grayscaleImages", "exportBoard",
                "exportImages", "selectAll", "clearSelection", "copy", "delete", "undo", "redo",
                "toggleSubViewGrid", "resizeFrame", "togglePlayback"}},
        {"empty board with history", history, {"undo"}, {"redo"}},
        {"board with images, nothing selected", boardWithImages(),
            {"optimize", "grayscaleImages", "flipBoard", "fitBoard", "lockBoard", "exportBoard",
                "exportImages", "selectAll", "addNote"},
            {"copy", "delete", "clearSelection", "flipH", "imageZoomIn", "resizeFrame", "resetImage",
                "togglePlayback", "copyFrame"}},
        {"one image selected", oneImageSelected(),
            {"copy", "delete", "clearSelection", "flipH", "imageZoomIn", "imageZoomOut", "imageRotateLeft45",
                "imageRotateRight45", "optimizeSelected", "resizeFrame"},
            {"resetImage", "togglePlayback"}},
        {"untouched image becomes resettable once transformed", transformed, {"resetImage"}, {}},
        {"one image and one note selected", imageAndNote, {"copy", "flipH"}, {"resizeFrame"}},
        {"two images selected", mixedSelection, {"flipH"}, {"resizeFrame"}},
        {"animated selection", animated,
            {"togglePlayback", "playbackNextFrame", "playbackPrevFrame", "playbackSpeedUp",
                "playbackSpeedDown", "copyFrame", "extractFrame"},
            {}},
        {"locked board with images", locked(oneImageSelected()),
            {"lockBoard", "flipBoard", "fitBoard", "grayscaleImages", "open", "save", "clearSelection"},
            {"addNote", "delete", "paste", "copy", "resizeFrame", "selectAll", "flipH", "optimize",
                "loadImages", "resetImage", "imageZoomIn"}},
        {"locked animated board", locked(animated), {"togglePlayback"}, {"extractFrame"}},
        {"locked board emptied by undo", emptyLocked, {"lockBoard", "toggleGrid"},
            {"flipBoard", "fitBoard", "optimize", "addNote", "exportBoard"}},
        {"locked empty board in focus mode", focusMode(emptyLocked), {}, {"lockBoard"}},
        {"focus mode, grid hidden", focusMode(oneImageSelected()),
            {"grayscaleImages", "toggleSubViewGrid", "flipH", "copy", "delete"},
            {"flipBoard", "optimize", "fitBoard", "lockBoard", "toggleGrid", "gridLines", "snapToGrid",
                "addNote", "selectAll", "clearSelection", "resizeFrame"}},
        {"focus mode, grid showing", focusMode(animated, true),
            {"selectAll", "grayscaleImages", "toggleSubViewGrid", "copy"},
            {"flipH", "imageZoomIn", "imageZoomOut", "imageRotateLeft45", "imageRotateRight45", "resetImage",
                "resizeFrame", "togglePlayback", "playbackNextFrame", "copyFrame", "extractFrame",
                "clearSelection"}},
        {"focus grid with a selection", focusGridSelected, {"clearSelection"}, {}},
        {"focus mode without images", focusMode(emptyBoard(), true), {}, {"selectAll", "grayscaleImages"}},
        {"note editing without a text selection", noteEditing,
            {"paste", "delete", "selectAll", "undo", "redo"}, {"copy"}},
        {"note editing with a text selection", noteEditingWithSelection, {"copy"}, {}},
        {"note editing on a locked board", locked(noteEditing), {"paste", "delete"}, {"flipH"}},
    };
    for (const auto& row : rows) {
        // These checks are not fatal, so one wrong id does not hide the others, and the message
        // names both situation and id.
        for (const char* id : row.enabled)
            EXPECT_TRUE(CommandAvailability::isEnabled(id, row.context)) << row.situation << ": " << id;
        for (const char* id : row.disabled)
            EXPECT_FALSE(CommandAvailability::isEnabled(id, row.context)) << row.situation << ": " << id;
    }
}

TEST(CommandAvailability, CheckMarks)
{
    CommandContext c = boardWithImages();
    c.grid = {true, GridStyle::dots, true, 100, 1};
    c.boardLocked = true;
    c.alwaysOnTop = true;
    EXPECT_TRUE(CommandAvailability::isChecked("gridDots", c));
    EXPECT_FALSE(CommandAvailability::isChecked("gridLines", c));
    EXPECT_TRUE(CommandAvailability::isChecked("toggleGrid", c));
    EXPECT_TRUE(CommandAvailability::isChecked("snapToGrid", c));
    EXPECT_TRUE(CommandAvailability::isChecked("lockBoard", c));
    EXPECT_TRUE(CommandAvailability::isChecked("alwaysOnTop", c));
    EXPECT_FALSE(CommandAvailability::isChecked("clickThrough", c));
    EXPECT_FALSE(CommandAvailability::isChecked("copy", c));

    c.grid.visible = false;
    // Hiding the grid takes the mark from its style although the style is still dots; snapping is
    // independent of visibility and keeps its mark.
    EXPECT_FALSE(CommandAvailability::isChecked("gridDots", c));
    EXPECT_TRUE(CommandAvailability::isChecked("snapToGrid", c));

    // Grayscale shows only when every image is grayscale, and never without images.
    c.allImagesGrayscale = true;
    EXPECT_TRUE(CommandAvailability::isChecked("grayscaleImages", c));
    CommandContext none = emptyBoard();
    // A statement about every image holds trivially when there are none, so the flag is forced on
    // here to show that the missing images decide.
    none.allImagesGrayscale = true;
    EXPECT_FALSE(CommandAvailability::isChecked("grayscaleImages", none));

    // The Window menu's Grid shows its mark only while the Focus grid is open in focus mode.
    CommandContext grid = focusMode(boardWithImages(), false);
    EXPECT_FALSE(CommandAvailability::isChecked("toggleSubViewGrid", grid));
    grid.focusGridVisible = true;
    EXPECT_TRUE(CommandAvailability::isChecked("toggleSubViewGrid", grid));
}

TEST(CommandAvailability, WholeMenus)
{
    EXPECT_TRUE(CommandAvailability::boardMenuEnabled(emptyBoard()));
    EXPECT_FALSE(CommandAvailability::boardMenuEnabled(focusMode(emptyBoard())));
    // With images the board menu stays open in focus mode, where grayscaleImages is still enabled,
    // but its grid submenu closes because the grid commands are disabled there.
    EXPECT_TRUE(CommandAvailability::boardMenuEnabled(focusMode(boardWithImages())));
    EXPECT_FALSE(CommandAvailability::boardGridMenuEnabled(focusMode(boardWithImages())));
    EXPECT_TRUE(CommandAvailability::imagesAndPlaybackMenusEnabled(focusMode(boardWithImages())));
    EXPECT_FALSE(CommandAvailability::imagesAndPlaybackMenusEnabled(focusMode(boardWithImages(), true)));
}

TEST(CommandAvailability, LockSetsDifferOnlyInAddNoteAndResizeFrame)
{
    auto refused = CommandAvailability::lockedBoardRefused();
    auto unavailable = CommandAvailability::lockedBoardUnavailable();
    // Sixteen ids each, with one differing on either side, means 15 are shared. A command added to
    // both sets leaves the differences as they are but raises both sizes.
    EXPECT_EQ(refused.size(), 16);
    EXPECT_EQ(unavailable.size(), 16);
    // Although addNote is missing from the unavailable set, the table above expects it to be
    // disabled on a locked board.
    EXPECT_EQ(refused - unavailable, QSet<QString>{"addNote"});
    EXPECT_EQ(unavailable - refused, QSet<QString>{"resizeFrame"});
}
