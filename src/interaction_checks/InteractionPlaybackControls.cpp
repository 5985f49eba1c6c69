/*
 * Takes one animated item through playing, pausing, stepping, speed changes, the filmstrip, frame
 * extraction and a save and reopen, checking what can be observed after each action. All steps
 * work on one live scene, so order matters: the pause keeps the frame still for the steps and
 * scrubs after it, and the extracted still is undone before the frame copy. Most actions go
 * through the controller, while a few set the engine, bar or item directly to reach a known start.
 * The item is held by id, and after the reopen its new id is written back to the shared state.
 */
#include "interaction_checks/InteractionContext.h"

#include "board/AnimatedImage.h"
#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "focus/PlaybackBar.h"
#include "platform/Image.h"
#include "platform/Pasteboard.h"
#include "selfcheck/RunLoop.h"
#include "selfcheck/UITestFiles.h"
#include "selfcheck/UITestLookups.h"
#include "shell/BoardController.h"
#include "shell/MosaroWindow.h"

#include <QUrl>
#include <algorithm>
#include <cmath>

namespace mosaro::InteractionGroups {

namespace {

// How long a playing GIF may take to show another frame on a loaded machine; it takes a tenth of a
// second on an idle one.
constexpr int playingDeadlineMs = 10000;
// Longer than the tenth of a second a frame takes, so a GIF that was still playing would be
// expected to change frame during this wait.
constexpr int pausedWaitMs = 150;
// The sample GIF's frame count. Stepping forward wraps at this number, and the reopened animation
// must report the same count.
constexpr qint64 sampleFrames = 5;
// The canvas point of an item low on the canvas, and the highest the bar's bottom edge may sit.
constexpr QPointF lowItemPoint(550, 600);
// Compared with QRectF::top(), the smaller y, which for the y-up bar is the visually lower edge.
// It is therefore a minimum that the value must reach.
constexpr double onScreenMinY = 7.5;

// A column is given relative to its bar, so it is added to the bar's origin before comparing. If
// the bar grows down from y 300 to 200, a column at 10 inside it has to move to 110, as both sums
// are then 310. The origins are compared within half a unit; a change in the column's size is not
// noticed.
bool columnInPlace(
    const QRectF& closedFrame, const QRectF& closedColumn, const QRectF& openFrame, const QRectF& openColumn)
{
    return std::abs((openFrame.x() + openColumn.x()) - (closedFrame.x() + closedColumn.x())) < 0.5
        && std::abs((openFrame.y() + openColumn.y()) - (closedFrame.y() + closedColumn.y())) < 0.5;
}

} // namespace

void playbackControls(InteractionContext& context)
{
    // With no animated item the group returns without logging a failure, and the sequence goes on.
    if (context.state.skipPlaybackGroups || !context.state.animatedID)
        return;
    BoardController& controller = context.controller;
    BoardView& board = context.board();
    PlaybackBar& bar = *controller.playbackBarForTesting();
    PlaybackEngine& engine = controller.playbackEngine();
    const auto scene = [&]() -> Scene& { return context.scene(); };
    const ItemID animatedID = *context.state.animatedID;
    // Looked up at every use: the undo below puts a fresh copy into the scene.
    const auto gif = [&] { return scene().item(animatedID); };
    // No frame has index -1, so when the item is gone a check for a given frame, such as 3, fails
    // instead of dereferencing null.
    const auto frame = [&] {
        const BoardItemPtr item = gif();
        return item ? item->frameIndex() : qint64(-1);
    };
    // The fallback 0.0 equals none of the exact speeds expected below, so a lost item fails those
    // checks too.
    const auto speed = [&] {
        const BoardItemPtr item = gif();
        return item ? item->playbackSpeed() : 0.0;
    };
    // The selection is assigned straight to the scene, so the controller is told afterwards. The
    // checks on the bar's visibility rely on this order.
    const auto select = [&](ItemIDSet ids) {
        scene().selection = std::move(ids);
        controller.selectionDidChange();
    };
    const auto run = [&](const char* id) { controller.execute(QString::fromLatin1(id)); };

    select({animatedID});
    const qint64 startFrame = frame();
    // Waits just until the first change, so the full deadline is spent only when nothing moves.
    // The wait records nothing; the check after it asks the same question to log the result.
    RunLoop::runUntil([&] { return frame() != startFrame; }, playingDeadlineMs);
    context.check([&] { return frame() != startFrame; }, QStringLiteral("gif animates over time"));
    run("togglePlayback");
    context.check([&] { return !engine.isPlaying(gif()); }, QStringLiteral("toggle pauses playback"));
    // Read after the toggle, so frames shown before the pause took effect do not count. It is also
    // the base for the two steps below.
    const qint64 paused = frame();
    RunLoop::runFor(pausedWaitMs);
    context.check([&] { return frame() == paused; }, QStringLiteral("paused gif stays on its frame"));
    context.check(
        [&] { return controller.playbackBarIsVisible(); }, QStringLiteral("bar stays visible while paused"));
    run("playbackNextFrame");
    // The pause can land on any frame. From frame 4 the expected one is (4 + 1) % 5 = 0, so the
    // check holds at the wrap as well.
    context.check([&] { return frame() == (paused + 1) % sampleFrames; },
        QStringLiteral("step forward advances one frame"));
    // Must undo the step above exactly. If that one wrapped from 4 to 0, this one has to wrap back
    // from 0 to 4.
    run("playbackPrevFrame");
    context.check([&] { return frame() == paused; }, QStringLiteral("step backward returns a frame"));

    // A fixed start of 1 is what makes the speeds below predictable: up to 2, down to 1, then down
    // to 0.5.
    if (const BoardItemPtr item = gif())
        item->setPlaybackSpeed(1);
    run("playbackSpeedUp");
    // Exact comparison is fine for these speeds, as 0.25, 0.5, 1, 2 and 4 all have exact binary
    // values.
    context.check(
        [&] { return speed() == 2; }, QStringLiteral("menu speed up uses the transport preset gap"));
    context.check([&] { return controller.toastMessageForTesting() == QLatin1String("Playback speed x2"); },
        QStringLiteral("menu speed up shows a toast"));
    run("playbackSpeedDown");
    context.check(
        [&] { return speed() == 1; }, QStringLiteral("menu speed down uses the transport preset gap"));
    context.check([&] { return controller.toastMessageForTesting() == QLatin1String("Playback speed x1"); },
        QStringLiteral("menu speed down shows a toast"));
    run("playbackSpeedDown");
    context.check(
        [&] { return speed() == 0.5; }, QStringLiteral("menu speed down steps back through the presets"));
    // Ten steps up from 0.5 go well beyond the few needed to reach 2. The check does not say which
    // preset is reached, just that the speed lies within 0.001 of one, so a speed that kept
    // growing past the list would fail.
    for (int i = 0; i < 10; ++i)
        run("playbackSpeedUp");
    context.check(
        [&] {
            const double now = speed();
            return std::any_of(PlaybackBar::speedPresets.begin(), PlaybackBar::speedPresets.end(),
                [now](double preset) { return std::abs(now - preset) <= 0.001; });
        },
        QStringLiteral("menu speed stays on the transport presets"));

    // Sets both the engine and the item, so cycling starts from 1 whichever of the two it reads.
    const auto resetSpeed = [&] {
        if (const BoardItemPtr item = gif()) {
            engine.setSpeed(1, {item});
            item->setPlaybackSpeed(1);
        }
    };
    resetSpeed();
    // The argument picks the direction. From 1, three calls with false give 2, 4 and then 0.25 by
    // wrapping; the last call, with true, wraps the other way from 0.25 back to 4.
    controller.cyclePlaybackSpeed(false);
    context.check([&] { return speed() == 2; }, QStringLiteral("speed toggle cycles to the next preset"));
    controller.cyclePlaybackSpeed(false);
    context.check([&] { return speed() == 4; }, QStringLiteral("speed toggle reaches the fastest preset"));
    controller.cyclePlaybackSpeed(false);
    context.check(
        [&] { return speed() == 0.25; }, QStringLiteral("speed toggle wraps to the slowest preset"));
    controller.cyclePlaybackSpeed(true);
    context.check(
        [&] { return speed() == 4; }, QStringLiteral("shift-click cycles the speed toggle backwards"));
    if (const BoardItemPtr item = gif())
        engine.setSpeed(1, {item});

    // An item a whole canvas height away from the visible centre.
    if (const BoardItemPtr item = gif()) {
        const QPointF centre = item->center();
        const Camera& camera = scene().camera;
        // Dividing by the zoom turns a height in view units into board units. At zoom 2 a view 600
        // high shows 300 board units, so a move of 300 puts the item one full view away on screen.
        item->setCenter(
            QPointF(camera.center.x(), camera.center.y() + board.bounds().height() / camera.zoom));
        // The bar's frame is read after this call, so that it belongs to the item's new place.
        controller.selectionDidChange();
        const QRectF barFrame = bar.frame();
        const QRectF canvas = board.frame();
        context.check(
            [&] {
                return barFrame.left() >= canvas.left() - 0.5 && barFrame.right() <= canvas.right() + 0.5;
            },
            QStringLiteral("playback bar stays inside the board horizontally"));
        context.check(
            [&] { return barFrame.top() >= onScreenMinY && barFrame.bottom() <= canvas.bottom() + 0.5; },
            QStringLiteral("playback bar stays on screen vertically"));
        item->setCenter(centre);
        controller.selectionDidChange();
    }

    // The closed measurements have to be taken before the toggle, as they are what the open bar is
    // compared with.
    QRectF closedColumn = bar.layoutForTesting().column;
    QRectF closedFrame = bar.frame();
    bar.toggleStrip();
    context.check([&] { return bar.isShowingStrip(); }, QStringLiteral("timeline expands"));
    // Comes before the open column and frame are read, so both describe the window as displayed
    // with the strip.
    context.window().display();
    PlaybackBar::LayoutInfo open = bar.layoutForTesting();
    QRectF openFrame = bar.frame();
    context.check([&] { return columnInPlace(closedFrame, closedColumn, openFrame, open.column); },
        QStringLiteral("filmstrip leaves the transport row in place"));
    controller.scrubPlayback(3);
    context.check([&] { return frame() == 3; }, QStringLiteral("timeline scrub jumps to the frame"));
    bar.toggleStrip();
    context.check([&] { return !bar.isShowingStrip(); }, QStringLiteral("timeline collapses"));
    context.check([&] { return board.controlOwnerID() == animatedID; },
        QStringLiteral("image control bar returns when the filmstrip closes"));

    // An item low on the canvas: the strip has no room below it.
    if (const BoardItemPtr item = gif()) {
        const QPointF centre = item->center();
        // The point is given in canvas coordinates and converted to the board, so the item sits
        // low on screen whatever the camera's position and zoom.
        item->setCenter(board.boardPoint(lowItemPoint));
        controller.selectionDidChange();
        // The bar follows the item, so the closed measurements from the first filmstrip check no
        // longer apply and are taken again.
        closedColumn = bar.layoutForTesting().column;
        closedFrame = bar.frame();
        bar.toggleStrip();
        context.window().display();
        open = bar.layoutForTesting();
        openFrame = bar.frame();
        // The bar is y-up: the open bar must reach at least as high as the closed one, its column
        // unmoved, rather than push the strip down off the canvas.
        context.check(
            [&] {
                // QRectF::bottom() is the larger y, so here it is the upper edge. If it was at 120
                // when closed, it may be no lower than 119.5 when open.
                return openFrame.bottom() >= closedFrame.bottom() - 0.5
                    && columnInPlace(closedFrame, closedColumn, openFrame, open.column);
            },
            QStringLiteral("filmstrip grows up when there is no room below"));
        context.check([&] { return openFrame.top() >= onScreenMinY; },
            QStringLiteral("flipped filmstrip stays on screen"));
        context.check([&] { return columnInPlace(closedFrame, closedColumn, openFrame, open.column); },
            QStringLiteral("flipping the filmstrip leaves the row in place"));
        bar.toggleStrip();
        if (const BoardItemPtr again = gif())
            again->setCenter(centre);
        controller.selectionDidChange();
    }

    // Covers a GIF selected together with a still, then the still alone. Both cases are skipped
    // when the board has no still image.
    if (const BoardItemPtr still = UITestLookups::firstStill(scene().items)) {
        select({animatedID, still->id()});
        context.check([&] { return !controller.playbackBarIsVisible(); },
            QStringLiteral("playback bar hides for a mixed selection of images"));
        select({still->id()});
        context.check([&] { return !controller.playbackBarIsVisible(); },
            QStringLiteral("playback bar hides for still images"));
    }
    // Besides its own check, this leaves the GIF selected for the frame commands that follow.
    select({animatedID});
    context.check([&] { return controller.playbackBarIsVisible(); },
        QStringLiteral("playback bar returns for the gif"));

    controller.scrubPlayback(2);
    // Taken before the extraction, as both the check for one more item and the check after undo
    // compare with it.
    const size_t itemCount = scene().items.size();
    run("extractFrame");
    context.check(
        [&] { return scene().items.size() == itemCount + 1; }, QStringLiteral("extract frame adds an item"));
    // The new item is expected at the end of the list. The test for emptiness comes first because
    // back() needs at least one element.
    context.check([&] { return !scene().items.empty() && !scene().items.back()->supportsPlayback(); },
        QStringLiteral("extracted frame is a still image"));
    // The sets must be equal, so the check fails if the GIF is still selected alongside the new
    // still.
    context.check(
        [&] { return !scene().items.empty() && scene().selection == ItemIDSet{scene().items.back()->id()}; },
        QStringLiteral("extracted frame is selected"));
    run("undo");
    context.check(
        [&] { return scene().items.size() == itemCount; }, QStringLiteral("extract frame is undoable"));

    run("copyFrame");
    const std::optional<QByteArray> png
        = Pasteboard::general()->data(QString::fromLatin1(Pasteboard::pngType));
    // Missing PNG data and data that does not decode both give null here, so one failure below
    // covers the two.
    const ImageRef copied = png ? Pasteboard::decodeImage(*png) : nullptr;
    if (copied)
        context.check(
            [&] { return copied->width() >= 1; }, QStringLiteral("copy frame puts a PNG on the pasteboard"));
    else
        context.fail(QStringLiteral("copy frame pasteboard"));

    const BoardItemPtr saved = gif();
    if (!saved) {
        context.end(QStringLiteral("gif item lost"));
        return;
    }
    // Frame 3 and speed 2 differ from a first frame and normal speed, so a file that left them out
    // would not pass by default.
    saved->setFrameIndex(3);
    saved->setPlaybackSpeed(2);
    const QUrl file
        = QUrl::fromLocalFile(UITestFiles::samplePath(QStringLiteral("mosaro-gif-roundtrip.mosaro")));
    // The save takes no path, so the document's URL has to be set first; the same file is then
    // opened.
    controller.document().setFileURL(file);
    controller.save();
    controller.open(file);

    // After opening, the item is found by being animated, not by its old id, and the shared id is
    // then updated.
    const BoardItemPtr reopened = UITestLookups::firstAnimated(scene().items);
    if (!reopened) {
        context.fail(QStringLiteral("gif persistence"));
        // On this path animatedID keeps its old value, so the flag is what tells others that the
        // GIF did not come back.
        context.state.skipFocusPlayback = true;
        return;
    }
    context.state.animatedID = reopened->id();
    context.check(
        [&] { return reopened->frameIndex() == 3; }, QStringLiteral("opened scene restores the gif frame"));
    context.check([&] { return std::abs(reopened->playbackSpeed() - 2) <= 0.001; },
        QStringLiteral("opened scene restores the gif speed"));
    context.check(
        [&] { return reopened->animation() && reopened->animation()->frameCount() == sampleFrames; },
        QStringLiteral("opened scene rebuilds the animation"));
}

} // namespace mosaro::InteractionGroups
