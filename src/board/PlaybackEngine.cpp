/*
 * Keeps a set of playing ids and a map with one deadline per id, and drives them with one
 * single-shot timer. Starting, pausing, changing speed and pruning edit these and then call
 * schedule, which sets the timer for the earliest deadline; tick advances the due items and calls
 * schedule again. The set and the map must change together: an id left only in the map would keep
 * waking the timer. Calls to the owner can change this state or end the owner, so liveOwner is
 * asked again before them.
 */
#include "board/PlaybackEngine.h"

#include "board/AnimatedImage.h"
#include "board/Scene.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace mosaro {

namespace {
// An item counts as due this close before its deadline, so a timer that fires a hair early
// does not cost a whole extra round.
constexpr double dueSlack = 0.0005;
// In seconds, the floor for both a frame's duration and the timer's wait, so a frame with zero
// delay still moves its deadline forward.
constexpr double minimumInterval = 0.001;
} // namespace

double PlaybackEngine::mediaTime()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

PlaybackEngine::PlaybackEngine(Clock clock)
    : m_clock(std::move(clock))
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    // The timer is a member: it cannot fire once the engine is gone.
    QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
}

void PlaybackEngine::setController(PlaybackEngineOwner* owner)
{
    m_owner = owner;
    QObject* object = dynamic_cast<QObject*>(owner);
    m_ownerObject = object;
    // Tells an owner that was never a QObject from one that has been destroyed, since
    // m_ownerObject is null in both cases.
    m_ownerIsObject = object != nullptr;
}

PlaybackEngineOwner* PlaybackEngine::controller() const
{
    return liveOwner();
}

PlaybackEngineOwner* PlaybackEngine::liveOwner() const
{
    if (m_ownerIsObject && m_ownerObject.isNull())
        return nullptr;
    return m_owner;
}

void PlaybackEngine::reportStateChange()
{
    if (PlaybackEngineOwner* owner = liveOwner())
        owner->playbackStateDidChange();
}

bool PlaybackEngine::isPlayable(const BoardItem& item)
{
    return item.supportsPlayback();
}

double PlaybackEngine::interval(const BoardItem& item)
{
    if (!item.animation())
        return 0.1;
    // The floor keeps a zero speed from dividing by zero. A delay of 0.1 at speed 2 lasts 0.05 s;
    // a delay of 0.001 at speed 4 would last 0.00025 s and is raised to 0.001 s.
    const double speed = std::max(0.01, item.playbackSpeed());
    return std::max(minimumInterval, item.animation()->delay(item.frameIndex()) / speed);
}

std::optional<double> PlaybackEngine::deadline(const ItemID& id) const
{
    auto it = m_deadlines.find(id);
    if (it == m_deadlines.end())
        return std::nullopt;
    return it->second;
}

void PlaybackEngine::play(const std::vector<BoardItemPtr>& items)
{
    // One reading serves the whole list, so items started together with equal frame durations fall
    // due in the same tick.
    const double now = m_clock();
    bool started = false;
    for (const BoardItemPtr& item : items) {
        // An item already playing, or listed twice, keeps the deadline it has.
        if (!item || !isPlayable(*item) || m_playingIDs.contains(item->id()))
            continue;
        m_playingIDs.insert(item->id());
        m_deadlines[item->id()] = now + interval(*item);
        started = true;
    }
    if (!started)
        return;
    schedule();
    reportStateChange();
}

void PlaybackEngine::pause(const std::vector<BoardItemPtr>& items)
{
    bool removed = false;
    for (const BoardItemPtr& item : items) {
        if (!item || !m_playingIDs.remove(item->id()))
            continue;
        // The rest of the current frame is dropped with the deadline; playing again gives that
        // frame its full interval.
        m_deadlines.erase(item->id());
        removed = true;
    }
    if (!removed)
        return;
    schedule();
    reportStateChange();
}

void PlaybackEngine::toggle(const std::vector<BoardItemPtr>& items)
{
    const bool anyPlaying = std::any_of(
        items.begin(), items.end(), [this](const BoardItemPtr& item) { return isPlaying(item); });
    if (anyPlaying)
        pause(items);
    else
        play(items);
}

void PlaybackEngine::step(qint64 delta, const std::vector<BoardItemPtr>& items)
{
    std::vector<BoardItemPtr> playable;
    for (const BoardItemPtr& item : items)
        if (item && isPlayable(*item))
            playable.push_back(item);
    if (playable.empty())
        return;
    // Sends its own state report if something was playing, so a step can report twice.
    pause(playable);
    for (const BoardItemPtr& item : playable) {
        item->setFrameIndex(item->animation()->wrapped(item->frameIndex() + delta));
        if (PlaybackEngineOwner* owner = liveOwner())
            owner->playbackDidAdvance(item);
    }
    reportStateChange();
}

void PlaybackEngine::setSpeed(double speed, const std::vector<BoardItemPtr>& items)
{
    const double now = m_clock();
    if (!items.empty()) {
        // NaN is not a speed; it leaves the items at the slowest one rather than poisoning deadlines.
        const double s = std::isnan(speed) ? minimumSpeed : std::clamp(speed, minimumSpeed, maximumSpeed);
        for (const BoardItemPtr& item : items) {
            if (!item || !isPlayable(*item) || std::abs(item->playbackSpeed() - s) <= 0.0001)
                continue;
            const double old = item->playbackSpeed();
            item->setPlaybackSpeed(s);
            auto it = m_deadlines.find(item->id());
            // The time left is scaled by old speed over new: 0.4 s left at speed 1 becomes 0.2 s
            // at speed 2. An overdue frame counts as nothing left and stays due now.
            if (it != m_deadlines.end())
                it->second = now + old * std::max(0.0, it->second - now) / s;
        }
    }
    schedule();
    reportStateChange();
}

void PlaybackEngine::stopAll()
{
    // Cleared before the early return, so resumeReturned cannot restart these items even when
    // nothing is playing.
    m_leftWhilePlaying.clear();
    if (m_playingIDs.isEmpty() && !m_timer.isActive())
        return;
    m_playingIDs.clear();
    m_deadlines.clear();
    m_timer.stop();
}

void PlaybackEngine::prune(const QSet<ItemID>& ids)
{
    bool removed = false;
    for (auto it = m_playingIDs.begin(); it != m_playingIDs.end();) {
        if (ids.contains(*it)) {
            ++it;
            continue;
        }
        // The id is read through the iterator, so both uses must come before the erase that
        // invalidates it.
        m_deadlines.erase(*it);
        m_leftWhilePlaying.insert(*it);
        it = m_playingIDs.erase(it);
        removed = true;
    }
    if (removed)
        schedule();
}

void PlaybackEngine::resumeReturned(const std::vector<BoardItemPtr>& items)
{
    if (m_leftWhilePlaying.isEmpty())
        return;
    std::vector<BoardItemPtr> returned;
    for (const BoardItemPtr& item : items)
        if (item && m_leftWhilePlaying.remove(item->id()))
            returned.push_back(item);
    play(returned);
}

void PlaybackEngine::schedule()
{
    m_timer.stop();
    if (m_deadlines.empty())
        return;
    double earliest = m_deadlines.begin()->second;
    for (const auto& [id, deadline] : m_deadlines)
        earliest = std::min(earliest, deadline);
    const double seconds = std::max(minimumInterval, earliest - m_clock());
    // Qt timers count whole milliseconds; rounding up never fires before the deadline.
    const double ms = std::ceil(seconds * 1000 - 1e-9);
    // The upper bound keeps the value within int. A wait cut short by it only causes a tick that
    // finds nothing due and sets the timer again.
    m_timer.start(int(std::clamp(ms, 1.0, 1.0e9)));
}

void PlaybackEngine::tick()
{
    m_timer.stop();
    const double now = m_clock();
    // Collected first because the owner's reports can change m_deadlines, which must not happen
    // while it is iterated.
    std::vector<ItemID> due;
    for (const auto& [id, deadline] : m_deadlines)
        if (deadline <= now + dueSlack)
            due.push_back(id);

    bool advanced = false;
    for (const ItemID& id : due) {
        // A report below may have paused or stopped items, or replaced the owner's scene.
        if (!m_playingIDs.contains(id))
            continue;
        PlaybackEngineOwner* owner = liveOwner();
        const Scene* scene = owner ? owner->playbackScene() : nullptr;
        const BoardItemPtr item = scene ? scene->item(id) : nullptr;
        if (!item || !isPlayable(*item)) {
            m_deadlines.erase(id);
            m_playingIDs.remove(id);
            // Without an owner or scene the item is also null, so its id is remembered for
            // resumeReturned; an item found but no longer playable is not.
            if (!item)
                m_leftWhilePlaying.insert(id);
            continue;
        }
        item->setFrameIndex(item->animation()->wrapped(item->frameIndex() + 1));
        // A timer that fires late by less than a frame does not delay the frames after it: the
        // next one is due an interval after this one was due. A longer stall counts from now,
        // so playback resumes slower rather than racing through the frames it missed.
        const double due = m_deadlines[id];
        const double next = interval(*item);
        // With an interval of 0.1 and a deadline of 1.00, a tick at 1.03 gives 1.10 and one at
        // 1.25 gives 1.35. Stored before the report below, because the owner may pause the item
        // there and a later write would bring its deadline back.
        m_deadlines[id] = now - due > next ? now + next : due + next;
        advanced = true;
        owner->playbackDidAdvance(item);
    }
    if (advanced)
        reportStateChange();
    // Needed even when nothing advanced, since the single-shot timer has stopped and other
    // deadlines may remain.
    schedule();
}

} // namespace mosaro
