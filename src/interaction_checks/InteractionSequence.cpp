/*
 * Runs the interaction groups one after another on a single controller and returns the failures
 * they logged. One context is passed by reference to each, so an item id or a second controller
 * stored by one group is there for those after it. The order is thus part of the test: resizing,
 * for instance, needs the first image's id to be in the state already.
 */
#include "interaction_checks/InteractionTests.h"

#include "interaction_checks/InteractionContext.h"

#include <array>

namespace mosaro::UITest {

namespace {

using Group = void (*)(InteractionContext&);

// The groups in sequence order; each starts from the state the one before it leaves.
constexpr std::array groups{
    &InteractionGroups::windowHeader,
    &InteractionGroups::menuBar,
    &InteractionGroups::aboutWindow,
    &InteractionGroups::defaultBindings,
    &InteractionGroups::firstEdits,
    &InteractionGroups::cardScaling,
    &InteractionGroups::imageControls,
    &InteractionGroups::resetImage,
    &InteractionGroups::frameResize,
    &InteractionGroups::hoverControls,
    &InteractionGroups::focusInBoard,
    &InteractionGroups::zoomedCards,
    &InteractionGroups::resizeHandles,
    &InteractionGroups::dragGestures,
    &InteractionGroups::customShortcuts,
    &InteractionGroups::shortcutEditor,
    &InteractionGroups::alwaysOnTop,
    &InteractionGroups::boardFlip,
    &InteractionGroups::fitAndZoom,
    &InteractionGroups::pasteAndSelection,
    &InteractionGroups::focusState,
    &InteractionGroups::focusZoomAndPan,
    &InteractionGroups::focusKeys,
    &InteractionGroups::focusGestureCursors,
    &InteractionGroups::gridOpening,
    &InteractionGroups::gridTileSizes,
    &InteractionGroups::gridEditMenu,
    &InteractionGroups::gridNavigationCases,
    &InteractionGroups::gridSelectAll,
    &InteractionGroups::gridContextMenuAndCopy,
    &InteractionGroups::gridDeleteByKey,
    &InteractionGroups::gridDeleteLocked,
    &InteractionGroups::gridMultiDelete,
    &InteractionGroups::gridDeleteUndoRedo,
    &InteractionGroups::gridNavigation,
    &InteractionGroups::gridClosing,
    &InteractionGroups::loadingIntoFocus,
    &InteractionGroups::boardTooltips,
    &InteractionGroups::saveRoundTrip,
    &InteractionGroups::boardEdits,
    &InteractionGroups::webImageDrop,
    &InteractionGroups::emptyBoardMenus,
    &InteractionGroups::focusEditMenu,
    &InteractionGroups::focusAddedImage,
    &InteractionGroups::clickThrough,
};

} // namespace

// An empty list means that no failure was logged. After an early end, the list holds what was
// logged up to that point.
QStringList interactionTests(BoardController& controller)
{
    SelfTestLog log;
    // The context is given the log, so the log is declared first; locals are destroyed in reverse
    // order and the log outlives it.
    InteractionContext context(log, controller);
    for (Group group : groups) {
        group(context);
        // Looked at once a group has returned, so it cannot interrupt one: a group that gives up
        // has to return by itself, and this keeps the next from starting.
        if (context.ended)
            break;
    }
    return log.failures();
}

} // namespace mosaro::UITest
