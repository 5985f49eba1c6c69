#pragma once

#include "board/GridOptions.h"
#include "stores/AppViewMode.h"

namespace mosaro {

// What decides whether a command is available and whether its menu item shows a check mark: the
// window's situation at one moment, gathered by the board controller.
struct CommandContext
{
    AppViewMode mode = AppViewMode::board;
    bool boardLocked = false;
    bool clickThrough = false;
    bool alwaysOnTop = false;
    bool noteEditingActive = false;
    bool noteEditorHasSelection = false;
    bool frameResizeActive = false;
    bool focusGridVisible = false;
    bool focusGridHasSelection = false;
    bool canUndo = false;
    bool canRedo = false;

    int itemCount = 0;
    bool hasImages = false;
    // An image or a note: drawings do not count.
    bool hasContent = false;
    bool allImagesGrayscale = false;
    // Selected ids that name items of the scene.
    int selectedItemCount = 0;
    int activeItemCount = 0;
    int activeImageCount = 0;
    // Some active image is transformed away from the identity: its Focus transform in focus mode,
    // its picture or card transform or flip in board mode.
    bool activeImageTransformed = false;
    int playbackItemCount = 0;
    bool playbackItemPlaying = false;
    GridOptions grid;
};

} // namespace mosaro
