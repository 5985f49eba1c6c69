#pragma once

#include <QEventLoop>
#include <functional>

namespace mosaro {

// Runs `work` on a thread of its own while the calling thread, the main one, goes on handling
// the events `flags` lets through, and returns once the work has returned. For long reads and
// writes the caller must finish before it goes on, without the window freezing meanwhile; the
// caller guards whatever must not happen while it waits. When the application quits meanwhile,
// the wait ends only with the work.
void waitHandlingEvents(const std::function<void()>& work, QEventLoop::ProcessEventsFlags flags);

} // namespace mosaro
