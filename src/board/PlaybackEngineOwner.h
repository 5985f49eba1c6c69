#pragma once

#include "board/BoardItem.h"

namespace mosaro {

class Scene;

// What the playback engine needs of the one that owns it (the board controller of a window):
// the scene whose items it finds by id on every tick, and two reports. The engine keeps no items
// of its own, so undo, deletion and opening a document never leave it holding stale ones.
class PlaybackEngineOwner
{
public:
    virtual ~PlaybackEngineOwner() = default;

    // The scene the playing ids are looked up in; null when there is none.
    virtual const Scene* playbackScene() const = 0;
    // An item now shows another frame; the owner redraws it.
    virtual void playbackDidAdvance(const BoardItemPtr& item) = 0;
    // Playback started, paused, stepped, changed speed, or a tick moved an item.
    virtual void playbackStateDidChange() = 0;
};

} // namespace mosaro
