/*
 * Runs the animated image checks against the live controller, its window and a sample GIF that it
 * writes and loads. The steps share one scene and build on each other: loading and the grid badge,
 * autoplay and frame mode, a separate bar for a long strip, menu titles, hover, camera, bar
 * placement, the opened strip, and last the image control bar and an empty selection. Detours put
 * back the mode, camera, window frame or overlay they changed. Without the sample GIF or its item,
 * the group fails, sets skipPlaybackGroups and returns.
 */
#include "interaction_checks/InteractionContext.h"

#include "board/AnimatedImage.h"
#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "canvas/BottomControls.h"
#include "canvas/DrawnAccessibilityElement.h"
#include "focus/FocusView.h"
#include "focus/ImageGridView.h"
#include "focus/PlaybackBar.h"
#include "platform/ApplicationMenu.h"
#include "platform/Menu.h"
#include "selfcheck/SafeFileWrite.h"
#include "selfcheck/SelfTest.h"
#include "selfcheck/UITestFiles.h"
#include "selfcheck/UITestLookups.h"
#include "shell/BoardController.h"
#include "shell/MosaroWindow.h"

#include <QUrl>
#include <algorithm>
#include <cmath>

namespace mosaro::InteractionGroups {

namespace {

const QString dockedCapture = QStringLiteral("/tmp/mosaro_playback_docked.png");
// The sample GIF's frame count, and the long one's, which overflows the strip's widest width.
constexpr int sampleFrames = 5;
constexpr int longFrames = 20;
constexpr double frameDelay = 0.05;
constexpr double narrowWindowWidth = 340;
constexpr double overlayMargin = 6;

// The grid tile label of an item, as assistive clients read it; empty without a tile.
QString tileLabel(FocusView& focus, const ItemID& id)
{
    // The tile is found by the position of the ID in the grid's visible order, so both lists must
    // run in the same order. The index is compared with the tile count as well, since the lists
    // may differ in length.
    const std::vector<DrawnAccessibilityElement*> tiles = focus.gridView()->accessibilityTiles();
    const std::vector<ItemID> order = focus.gridVisibleItemIDsForTesting();
    const auto it = std::find(order.begin(), order.end(), id);
    const size_t index = size_t(it - order.begin());
    if (it == order.end() || index >= tiles.size())
        return {};
    return tiles[index]->labelText;
}

// Column rectangles are relative to the bar's frame, so the origins are added before comparing.
// The frame may move when the strip opens: if its y drops by 20 while the column's y inside it
// grows by 20, the column has stayed in place.
bool columnInPlace(
    const QRectF& closedFrame, const QRectF& closedColumn, const QRectF& openFrame, const QRectF& openColumn)
{
    return std::abs((openFrame.x() + openColumn.x()) - (closedFrame.x() + closedColumn.x())) < 0.5
        && std::abs((openFrame.y() + openColumn.y()) - (closedFrame.y() + closedColumn.y())) < 0.5;
}

} // namespace

void animatedImage(InteractionContext& context)
{
    BoardController& controller = context.controller;
    BoardView& board = context.board();
    // The controller must already have its focus view and its playback bar, as both references are
    // taken here.
    FocusView& focus = *controller.focusView();
    PlaybackBar& bar = *controller.playbackBarForTesting();
    // Asks the context at each use instead of keeping a reference, so the steps follow whichever
    // scene it returns at that moment.
    const auto scene = [&]() -> Scene& { return context.scene(); };

    // The grid groups before this one close the grid; a sequence that ends with it open would
    // otherwise turn it off below instead of on.
    if (focus.isGridActiveForTesting())
        focus.toggleGridForTesting();
    controller.setMode(1);
    scene().selection.clear();

    const auto gif = SelfTest::makeAnimatedGIF(sampleFrames, 120, 80, frameDelay);
    if (!gif) {
        context.fail(QStringLiteral("gif fixture"));
        context.state.skipPlaybackGroups = true;
        return;
    }
    const QString path = UITestFiles::samplePath(QStringLiteral("sample.gif"));
    // The GIF goes through a file and a file URL, so the loading of files is exercised along with
    // the animation.
    SafeFileWrite::replaceFile(path, *gif);
    controller.load({QUrl::fromLocalFile(path)}, true);

    const BoardItemPtr animated = UITestLookups::firstAnimated(scene().items);
    if (!animated) {
        context.fail(QStringLiteral("dropped gif missing"));
        context.state.skipPlaybackGroups = true;
        return;
    }
    const ItemID animatedID = animated->id();
    context.state.animatedID = animatedID;
    const BoardItemPtr still = UITestLookups::firstStill(scene().items);

    // The animation is tested before its frame count, so an item without one fails the check
    // instead of being dereferenced.
    context.check(
        [&] { return animated->animation() && animated->animation()->frameCount() == sampleFrames; },
        QStringLiteral("dropped gif keeps every frame"));

    // The badge as the grid exposes it: the tile's accessibility label says the image is animated.
    controller.setMode(2);
    focus.toggleGridForTesting();
    const QString animatedMark = QStringLiteral(", animated");
    context.check([&] { return tileLabel(focus, animatedID).contains(animatedMark); },
        QStringLiteral("animated images show a play badge in Grid"));
    // A scene without a still image leaves this check out rather than failing it.
    if (still) {
        context.check(
            [&] {
                const QString label = tileLabel(focus, still->id());
                // An empty label means that no tile was found, which must not pass as a tile
                // without a badge.
                return !label.isEmpty() && !label.contains(animatedMark);
            },
            QStringLiteral("still images have no animation badge"));
    }
    // The toggle is relative: this second call closes the grid opened above, and the mode then
    // goes back to the one set at the start.
    focus.toggleGridForTesting();
    controller.setMode(1);

    context.check([&] { return controller.playbackEngine().isPlaying(animated); },
        QStringLiteral("gif autoplays when added"));
    context.check(
        [&] { return controller.playbackBarIsVisible(); }, QStringLiteral("playback bar appears for a gif"));
    context.check([&] { return board.hoverOverlayRect().has_value(); },
        QStringLiteral("playback bar registers its hover overlay"));

    board.beginFrameResize();
    context.check(
        [&] { return board.frameResizeActiveForTesting(); }, QStringLiteral("gif image enters frame mode"));
    context.check([&] { return !controller.playbackBarIsVisible(); },
        QStringLiteral("frame mode hides the playback bar"));
    // Leaves frame mode again, both to see the bar return and because the placement checks further
    // down need it.
    board.cancelFrameResize();
    context.check([&] { return controller.playbackBarIsVisible(); },
        QStringLiteral("playback bar returns after frame mode"));

    // A bar outside any window, for an item whose strip is wider than the strip may grow.
    const auto longGIF = SelfTest::makeAnimatedGIF(longFrames, 120, 80, frameDelay);
    // Data that could not be made and data that could not be read both end in a null animation,
    // and so in one failure. The group goes on afterwards, since the later steps do not use the
    // long item.
    const AnimationRef longAnimation = longGIF ? AnimatedImage::make(*longGIF) : nullptr;
    if (!longAnimation) {
        context.fail(QStringLiteral("long gif fixture"));
    } else {
        const BoardItemPtr longItem = BoardItem::make(ItemKind::image);
        longItem->setAnimation(longAnimation);
        const auto longBar = std::make_unique<PlaybackBar>(&controller, &controller.playbackEngine());
        longBar->updateItems({longItem});
        longBar->toggleStrip();
        // 40 for the column, 6 for the gap and 420 for the strip make 466. This bar's
        // maxStripWidthInWindow still has its default, so the window plays no part in the limit.
        context.check(
            [&] {
                return longBar->preferredWidth()
                    == PlaybackBar::barWidth + PlaybackBar::gap + PlaybackBar::maxStripWidth;
            },
            QStringLiteral("long filmstrip caps its width"));
        // 64 for the thumbnails and 16 for the scroller make 80.
        context.check(
            [&] {
                return longBar->stripHeightForTesting()
                    == PlaybackBar::stripContentHeight + PlaybackBar::scrollerAllowance;
            },
            QStringLiteral("long filmstrip reserves room for its scrollbar"));
    }

    controller.rebuildMenus();
    const MenuPtr main = ApplicationMenu::mainMenu();
    // A missing main menu or Playback item ends in an empty list, so the title checks have
    // something to search and fail in the normal way.
    const std::vector<MenuItemPtr> topLevel = main ? main->items() : std::vector<MenuItemPtr>{};
    const MenuItemPtr playbackMenu = UITestLookups::topLevelItem(topLevel, QStringLiteral("Playback"));
    const std::vector<MenuItemPtr> playbackItems
        = playbackMenu ? playbackMenu->submenu()->items() : std::vector<MenuItemPtr>{};
    // Looks the item up by its command and compares the title separately, so a renamed item is
    // reported as a wrong title.
    const auto titled = [&](const char* id, const char* title) {
        const MenuItemPtr item = UITestLookups::itemWithCommand(playbackItems, QString::fromLatin1(id));
        return item && item->title() == QLatin1String(title);
    };
    context.check([&] { return titled("playbackNextFrame", "Next Frame"); },
        QStringLiteral("Playback menu shows Next Frame"));
    context.check([&] { return titled("playbackPrevFrame", "Previous Frame"); },
        QStringLiteral("Playback menu shows Previous Frame"));

    // Takes a point in board coordinates and converts it, because the simulated pointer works in
    // those of the view.
    const auto moveAt = [&](QPointF boardPoint) {
        context.input.mouse(UITestInput::Mouse::moved, board.viewPoint(boardPoint));
    };
    board.setHoverOverlayRect(board.viewRect(animated->bounds()));
    animated->setCenter(board.boardPoint(board.bounds().center()));
    moveAt(animated->center());
    context.check([&] { return !board.hoveredItemIDForTesting(); },
        QStringLiteral("playback overlay suppresses board hover"));
    // The pointer is sent to the item's centre again, now without an overlay, and has to find the
    // item.
    board.setHoverOverlayRect(std::nullopt);
    moveAt(animated->center());
    context.check([&] { return board.hoveredItemIDForTesting() == animatedID; },
        QStringLiteral("board hover returns under the overlay"));

    controller.updatePlaybackBar();
    // The camera and the bar's frame are copies from before the detour: one is the state to
    // restore, the other the reference for both comparisons.
    const Camera camera = scene().camera;
    const QRectF start = bar.frame();
    const auto keepsMidX = [&] { return std::abs(bar.frame().center().x() - start.center().x()) < 0.5; };
    // Changing the scene's camera directly does not inform the controller, so cameraDidChange
    // follows every change, the restoring one included.
    scene().camera.center.rx() += 120;
    controller.cameraDidChange();
    context.check(keepsMidX, QStringLiteral("playback bar stays centred when the board pans"));
    // The pan is still in effect here, so the zoom is tested on top of it.
    scene().camera.zoom = 2;
    controller.cameraDidChange();
    context.check(keepsMidX, QStringLiteral("playback bar ignores board zoom"));
    scene().camera = camera;
    controller.cameraDidChange();

    // The checks of the bottom bar depend on the pointer counting as inside the window; the later
    // ones ask for that state again before they run.
    controller.setPointerInWindowForTesting(true);
    const QRectF barFrame = bar.frame();
    const QRectF bottomFrame = controller.bottomBar()->frame();
    context.check([&] { return controller.bottomBarIsVisible(); },
        QStringLiteral("board bottom bar stays visible with the transport bar"));
    context.check([&] { return !barFrame.intersects(bottomFrame); },
        QStringLiteral("transport bar sits above the bottom bar"));
    const PlaybackBar::LayoutInfo layout = bar.layoutForTesting();
    // The bar stands 8 points in from the board's left edge; a difference below one point is
    // accepted.
    context.check([&] { return std::abs(barFrame.left() - (board.frame().left() + 8)) < 1; },
        QStringLiteral("transport bar sits at the left edge"));
    context.check([&] { return std::abs(barFrame.center().y() - board.frame().center().y()) < 1; },
        QStringLiteral("transport bar sits at the vertical centre"));
    context.check([&] { return layout.column.width() == PlaybackBar::barWidth; },
        QStringLiteral("transport controls use the vertical column"));
    context.check([&] { return layout.column.height() == PlaybackBar::columnHeight; },
        QStringLiteral("transport controls stack vertically"));

    // Taken before the strip opens, as the toggle changes the frame that the column's position is
    // compared with.
    const QRectF closedColumn = layout.column;
    const QRectF closedFrame = bar.frame();
    bar.toggleStrip();
    context.window().display();
    const PlaybackBar::LayoutInfo open = bar.layoutForTesting();
    const QRectF openFrame = bar.frame();
    // The strip's rectangle is optional, so its position is compared only when there is one.
    if (open.strip) {
        context.check([&] { return open.strip->left() >= open.column.right(); },
            QStringLiteral("filmstrip opens to the right of the column"));
    }
    context.check([&] { return columnInPlace(closedFrame, closedColumn, openFrame, open.column); },
        QStringLiteral("filmstrip leaves the transport row in place"));
    context.check([&] { return openFrame.bottom() <= board.frame().bottom() + 0.5; },
        QStringLiteral("expanded filmstrip stays on screen"));
    // The pointer state is read anew, and the hidden bottom bar is checked only while the pointer
    // counts as inside.
    if (controller.pointerInsideWindowForTesting()) {
        context.check([&] { return !controller.bottomBarIsVisible(); },
            QStringLiteral("expanded filmstrip hides the bottom bar"));
    }
    context.check([&] { return !board.controlOwnerID(); },
        QStringLiteral("expanded filmstrip hides the image control bar"));
    // Captured while the strip is still open and the window has its full width.
    UITestFiles::capture(controller, dockedCapture, context.log);

    MosaroWindow& window = context.window();
    const QRectF windowFrame = window.frameOnScreen();
    // Only the width changes; the corner and the height stay. Of 340 points, the 8 at the edge,
    // the column's 40 and the gap's 6 leave at most 286 for the strip.
    window.setFrameOnScreen(
        QRectF(windowFrame.topLeft(), QSizeF(narrowWindowWidth, windowFrame.height())), true);
    window.display();
    context.check([&] { return bar.frame().right() <= board.frame().right() + 0.5; },
        QStringLiteral("narrow window keeps the filmstrip inside the window"));
    context.check([&] { return bar.stripClipWidthForTesting() < bar.stripContentWidthForTesting(); },
        QStringLiteral("narrow filmstrip becomes scrollable"));
    // The full width has to return before the strip closes, because the control bar checks below
    // measure against the board's bounds.
    window.setFrameOnScreen(windowFrame, true);
    window.display();
    // Closes the strip opened above. Toggles must stay paired, or the checks that follow would run
    // with it open.
    bar.toggleStrip();

    context.check([&] { return board.controlOwnerID() == animatedID; },
        QStringLiteral("image control bar returns when the filmstrip closes"));
    const QRectF controlBar = board.controlBarRectForTesting(*animated);
    context.check([&] { return std::abs(controlBar.center().x() - board.bounds().center().x()) < 1; },
        QStringLiteral("image control bar sits at the top-centre"));
    context.check([&] { return std::abs(controlBar.top() - 12) < 1; },
        QStringLiteral("image control bar sits 12 pt from the top"));
    context.check(
        [&] { return std::abs(controlBar.width() - 120) < 1 && std::abs(controlBar.height() - 36) < 1; },
        QStringLiteral("image control bar matches the Focus top bar size"));
    const std::optional<QRectF> savedOverlay = board.hoverOverlayRect();
    // Lays an overlay right over the control bar, 6 points larger on each side. A bar of 120 by 36
    // at a top of 12 gets an overlay of 132 by 48, reaching from 6 to 54.
    const QRectF overlay = controlBar.adjusted(-overlayMargin, -overlayMargin, overlayMargin, overlayMargin);
    board.setHoverOverlayRect(overlay);
    // The rectangle is asked for again with the overlay set; controlBar still holds the earlier
    // position.
    const QRectF lifted = board.controlBarRectForTesting(*animated);
    context.check([&] { return !lifted.intersects(overlay); },
        QStringLiteral("image controls lift clear of the transport bar"));
    board.setHoverOverlayRect(savedOverlay);

    scene().selection.clear();
    // The selection was cleared in the scene itself, so the controller has to be told before the
    // bar can be expected to hide.
    controller.selectionDidChange();
    context.check([&] { return !controller.playbackBarIsVisible(); },
        QStringLiteral("transport bar hides with the selection"));
    if (controller.pointerInsideWindowForTesting()) {
        context.check([&] { return controller.bottomBarIsVisible(); },
            QStringLiteral("board bottom bar returns afterwards"));
    }
}

} // namespace mosaro::InteractionGroups
