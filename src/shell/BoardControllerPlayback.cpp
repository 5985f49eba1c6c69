/*
 * Controls animated items and turns single frames into clipboard content or new images. Commands
 * and the playback bar both work on whatever playbackItems returns for the current mode, and the
 * playback engine does the running, pausing and speed changes. playbackDidAdvance takes each new
 * frame to the screen and to the bar. Where several items play together, the first one stands for
 * the group: its speed is shown, and its frame is copied or extracted.
 */
#include "shell/BoardController.h"

#include "board/AnimatedImage.h"
#include "board/BoardOperations.h"
#include "board/ImageCodec.h"
#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "focus/FocusView.h"
#include "focus/PlaybackBar.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <algorithm>

namespace mosaro {

// Returns whether the id was recognised. The flag of changePlaybackSpeed means backwards through
// the presets, which is why speeding up passes false.
bool BoardController::runPlaybackCommand(const QString& id)
{
    if (id == "togglePlayback")
        togglePlayback();
    else if (id == "playbackNextFrame")
        stepPlayback(1);
    else if (id == "playbackPrevFrame")
        stepPlayback(-1);
    else if (id == "playbackSpeedUp")
        changePlaybackSpeed(false);
    else if (id == "playbackSpeedDown")
        changePlaybackSpeed(true);
    else if (id == "copyFrame")
        copyCurrentFrame();
    else if (id == "extractFrame")
        extractCurrentFrame();
    else
        return false;
    return true;
}

void BoardController::updatePlaybackBar()
{
    if (!m_playbackBar)
        return;
    const auto items = playbackItems();
    const bool focusGridShows = isFocus(m_mode) && m_focusView && m_focusView->isGridVisible();
    // On the board the lock hides the bar, while in Focus it does not. In Focus the bar instead
    // needs the pointer in the window and the grid out of sight. Click-through, a running frame
    // resize and an empty item list hide it in either mode.
    const bool show = !m_isClickThrough && (!m_boardLocked || isFocus(m_mode)) && !items.empty()
        && !(m_board && m_board->frameResizeActive())
        && !(isFocus(m_mode) && (focusGridShows || !m_pointerInWindow));
    if (show) {
        // The bar gets its items before it is shown and is laid out last, so its place can follow
        // from its new content.
        m_playbackBar->updateItems(items);
        m_playbackBar->setHidden(false);
        layoutPlaybackBar();
        updateBottomBarVisibility();
    } else {
        m_playbackBar->setHidden(true);
        // The board must not go on treating the area of a hidden bar as covered.
        if (m_board)
            m_board->setHoverOverlayRect(std::nullopt);
        updateBottomBarVisibility();
        layoutBottomBar();
    }
}

void BoardController::refreshPlaybackBar()
{
    if (m_playbackBar)
        m_playbackBar->refresh();
}

void BoardController::togglePlayback()
{
    const auto items = playbackItems();
    if (items.empty())
        return;
    m_playbackEngine.toggle(items);
    refreshPlaybackBar();
}

void BoardController::stepPlayback(qint64 delta)
{
    const auto items = playbackItems();
    if (!items.empty())
        m_playbackEngine.step(delta, items);
}

// The next preset is worked out from the first item's speed and applied to all. Items at different
// speeds therefore end up at the same one.
void BoardController::cyclePlaybackSpeed(bool backwards)
{
    const auto items = playbackItems();
    if (items.empty())
        return;
    const double speed
        = BoardOperations::cycledSpeed(PlaybackBar::speedPresets, items.front()->playbackSpeed(), backwards);
    m_playbackEngine.setSpeed(speed, items);
}

void BoardController::changePlaybackSpeed(bool backwards)
{
    // Without this check the message would announce a speed of 1, the fallback of
    // currentPlaybackSpeed, although nothing was changed.
    if (playbackItems().empty())
        return;
    cyclePlaybackSpeed(backwards);
    toast(QStringLiteral("Playback speed ") + PlaybackBar::speedText(currentPlaybackSpeed()));
}

void BoardController::setPlaybackSpeed(double speed)
{
    const auto items = playbackItems();
    if (!items.empty())
        m_playbackEngine.setSpeed(speed, items);
}

double BoardController::currentPlaybackSpeed() const
{
    const auto items = playbackItems();
    return items.empty() ? 1.0 : items.front()->playbackSpeed();
}

void BoardController::scrubPlayback(qint64 frame)
{
    const auto items = playbackItems();
    if (items.empty())
        return;
    // Paused first, so the engine does not move on from the frame that is being chosen.
    m_playbackEngine.pause(items);
    for (const auto& item : items) {
        if (const auto& animation = item->animation()) {
            // Animations can differ in length, so each one wraps the frame number into its own
            // range.
            item->setFrameIndex(animation->wrapped(frame));
            // The frame was set by hand and not by the engine, so the repaint is requested here.
            playbackDidAdvance(item);
        }
    }
    refreshPlaybackBar();
}

namespace {

// The frame a playback command copies or extracts: the first playback item's current frame at
// full size, with its PNG bytes.
struct CurrentFrame
{
    BoardItemPtr source;
    ImageRef image;
    QByteArray png;
    // Counted from 1 for display: frame index 0 is reported as frame 1.
    qint64 number = 1;
};

// Gives nothing for an empty list, a missing picture or a failed PNG encoding; the two commands
// below then end without a message.
std::optional<CurrentFrame> currentFrame(const std::vector<BoardItemPtr>& items)
{
    if (items.empty())
        return std::nullopt;
    const BoardItemPtr& source = items.front();
    ImageRef image = source->currentImage();
    if (!image)
        return std::nullopt;
    auto png = ImageCodec::pngData(image);
    if (!png)
        return std::nullopt;
    // The item pointer is copied out of the list, because the callers pass a temporary that is
    // gone once the call ends.
    return CurrentFrame{source, std::move(image), std::move(*png), source->frameIndex() + 1};
}

} // namespace

void BoardController::copyCurrentFrame()
{
    const auto frame = currentFrame(playbackItems());
    if (!frame)
        return;
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), frame->png);
    // The clipboard takes ownership of the data object, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
    toast(QStringLiteral("Copied frame ") + QString::number(frame->number));
}

void BoardController::extractCurrentFrame()
{
    const auto frame = currentFrame(playbackItems());
    if (!frame)
        return;
    auto item = BoardItem::make(ItemKind::image);
    item->setImage(frame->image);
    // The PNG bytes are kept as the original data, and the type set next has to match them.
    item->setOriginalData(frame->png);
    item->setOriginalUTI(QStringLiteral("public.png"));
    const QString& name = frame->source->name();
    // An item named "Cat" at frame index 2 gives "Cat 3"; one without a name gives "Frame 3".
    item->setName((name.isEmpty() ? QStringLiteral("Frame") : name) + QLatin1Char(' ')
        + QString::number(frame->number));
    // One board unit per pixel, with at least 1 in each direction so the item never has an empty
    // size.
    item->setSize(QSizeF(std::max(1, frame->image->width()), std::max(1, frame->image->height())));
    item->setCenter(frame->source->center() + QPointF(extractedFrameOffset, extractedFrameOffset));
    item->setBilinear(frame->source->bilinear());

    // Adding, raising and selecting happen in one edit, so they form a single change.
    m_document.edit([&] {
        Scene& scene = m_document.scene();
        scene.items.push_back(item);
        scene.bringToFront({item->id()});
        scene.selection = {item->id()};
    });
    toast(QStringLiteral("Extracted frame ") + QString::number(frame->number));
}

// Null entries and still items are skipped. On a locked board nothing starts.
void BoardController::autoplayAnimated(const std::vector<BoardItemPtr>& items)
{
    std::vector<BoardItemPtr> playable;
    std::copy_if(items.begin(), items.end(), std::back_inserter(playable),
        [](const BoardItemPtr& item) { return item && item->supportsPlayback(); });
    if (playable.empty() || m_boardLocked)
        return;
    m_playbackEngine.play(playable);
}

void BoardController::playbackDidAdvance(const BoardItemPtr& item)
{
    if (!item)
        return;
    if (isFocus(m_mode)) {
        const auto current = m_focusView ? m_focusView->currentItem() : nullptr;
        // In Focus a frame matters only if it belongs to the item on show; other items may go on
        // playing without a repaint.
        if (current && current->id() == item->id())
            m_focusView->setNeedsDisplay();
    } else if (m_board) {
        // Only the item's own rectangle: a playing animation must not repaint the whole board.
        const QRectF rect = m_board->viewRect(item->bounds()).adjusted(-2, -2, 2, 2);
        // Rounded outwards to whole pixels: an item from 10.5 to 20.2 widens to 8.5 to 22.2 and
        // repaints 8 to 23, so its edges leave no traces.
        m_board->update(rect.toAlignedRect());
    }

    if (!m_playbackBar || m_playbackBar->isHidden())
        return;
    const auto items = playbackItems();
    const auto found = std::find_if(
        items.begin(), items.end(), [&item](const BoardItemPtr& it) { return it->id() == item->id(); });
    if (found == items.end())
        return;
    m_playbackBar->refresh();
    // The strip follows the first item alone. If each playing item scrolled it, the strip would
    // jump between their positions.
    if (m_playbackBar->isShowingStrip() && found == items.begin())
        m_playbackBar->scrollToCurrentFrame();
}

void BoardController::playbackStateDidChange()
{
    refreshPlaybackBar();
}

void BoardController::playbackBarLayoutDidChange()
{
    layoutPlaybackBar();
    updateBottomBarVisibility();
}

} // namespace mosaro
