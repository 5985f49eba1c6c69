#pragma once

#include <QtGlobal>

namespace mosaro {

// What the playback bar asks of the one that fills it (the board controller of a window): its
// buttons and strip act on the playback items the host chose, and it reports when its own width
// changed so the host can place it again.
class PlaybackBarHost
{
public:
    virtual ~PlaybackBarHost() = default;

    virtual void togglePlayback() = 0;
    virtual void stepPlayback(qint64 delta) = 0;
    // The next speed preset without a toast; backwards for the previous one.
    virtual void cyclePlaybackSpeed(bool backwards) = 0;
    // A frame was chosen in the strip: playback pauses there.
    virtual void scrubPlayback(qint64 frame) = 0;
    // The strip opened or closed.
    virtual void playbackBarLayoutDidChange() = 0;
};

} // namespace mosaro
