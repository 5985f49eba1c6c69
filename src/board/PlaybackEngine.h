#pragma once

#include "board/BoardItem.h"
#include "board/PlaybackEngineOwner.h"

#include <QPointer>
#include <QSet>
#include <QTimer>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace mosaro {

// Plays the animated image items of one board window: which items play and when each shows its
// next frame (a deadline on the monotonic media clock). One precise single-shot timer is set for
// the earliest deadline; when it fires, every item that is due moves on by exactly one frame and
// the owner is told. A late timer never skips frames: a timer late by less than a frame keeps the
// pace (the next deadline follows the one missed), and a longer stall slows playback down. The
// engine does not draw. Main thread only.
class PlaybackEngine
{
public:
    // Seconds on a monotonic clock.
    using Clock = std::function<double()>;
    static double mediaTime();

    // The range of an item's playback speed factor.
    static constexpr double minimumSpeed = 0.1;
    static constexpr double maximumSpeed = 4.0;
    struct SpeedRange
    {
        double lowerBound;
        double upperBound;
    };
    static constexpr SpeedRange speedRange{minimumSpeed, maximumSpeed};

    explicit PlaybackEngine(Clock clock = &PlaybackEngine::mediaTime);
    PlaybackEngine(const PlaybackEngine&) = delete;
    PlaybackEngine& operator=(const PlaybackEngine&) = delete;

    // The owner is not owned. When it is a QObject the engine notices its destruction and stops
    // calling it; any other owner must outlive the engine or be replaced by null first.
    void setController(PlaybackEngineOwner* owner);
    PlaybackEngineOwner* controller() const;

    bool isRunning() const { return !m_playingIDs.isEmpty(); }
    bool isPlaying(const BoardItem& item) const { return m_playingIDs.contains(item.id()); }
    bool isPlaying(const BoardItemPtr& item) const { return item && isPlaying(*item); }

    void play(const std::vector<BoardItemPtr>& items);
    void pause(const std::vector<BoardItemPtr>& items);
    // Pauses the whole list when any of it plays, else plays it.
    void toggle(const std::vector<BoardItemPtr>& items);
    // Moves the playable items of the list by delta frames, pausing them.
    void step(qint64 delta, const std::vector<BoardItemPtr>& items);
    // Sets the (clamped) speed of the playable items, stretching what is left of their current frame.
    void setSpeed(double speed, const std::vector<BoardItemPtr>& items);
    // Stops everything without a report.
    void stopAll();
    // Forgets playing ids not in the set, without a report; they are remembered as having left
    // while playing.
    void prune(const QSet<ItemID>& ids);
    // Plays again the items of the list that left the scene while playing and are back (through
    // undo or redo, with the same id).
    void resumeReturned(const std::vector<BoardItemPtr>& items);

    // True when an item can play: it supports playback (an animation of more than one frame).
    static bool isPlayable(const BoardItem& item);
    // How long the item's current frame stays, in seconds.
    static double interval(const BoardItem& item);

    // The deadline of a playing item, and whether the timer is set and for how long.
    std::optional<double> deadline(const ItemID& id) const;
    bool hasPendingTimer() const { return m_timer.isActive(); }
    int timerInterval() const { return m_timer.interval(); }

    // The timer's action: advances every item that is due and sets the timer again. Public so
    // that a test with its own clock can fire it.
    void tick();

private:
    void schedule();
    PlaybackEngineOwner* liveOwner() const;
    void reportStateChange();

    Clock m_clock;
    PlaybackEngineOwner* m_owner = nullptr;
    QPointer<QObject> m_ownerObject;
    bool m_ownerIsObject = false;
    QSet<ItemID> m_playingIDs;
    // Items that were playing when they left the scene; undo or redo may bring them back.
    QSet<ItemID> m_leftWhilePlaying;
    std::map<ItemID, double> m_deadlines;
    QTimer m_timer;
};

} // namespace mosaro
