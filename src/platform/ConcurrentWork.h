#pragma once

#include <cstddef>
#include <functional>

namespace mosaro {

// Runs work(i) for every i in [0, count) on as many threads as the machine has cores, the
// calling thread among them, and returns once every call has returned. For work the caller has
// to wait for anyway, such as the files and previews of an import; decodes that may finish
// later belong on the decoding queue instead. The calls must not touch shared state unguarded.
void forEachConcurrently(std::size_t count, const std::function<void(std::size_t)>& work);

// Runs work on a thread of its own while the calling thread goes on handling events other than
// user input, and returns once work has returned: for work a caller has to wait for that would
// otherwise hold the window up (reading large files). The caller must refuse whatever could
// replace or close what work writes into while it waits. Without an application object, or off
// the main thread, work simply runs on the calling thread.
void runWhileHandlingEvents(const std::function<void()>& work);

} // namespace mosaro
