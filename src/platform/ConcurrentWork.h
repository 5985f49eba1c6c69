#pragma once

#include <cstddef>
#include <functional>

namespace mosaro {

// Runs work(i) for every i in [0, count) on as many threads as the process may use cores, the
// calling thread among them, and returns once every call has returned. For work the caller has
// to wait for anyway, such as the pictures of a board being read or saved; decodes that may finish
// later belong on the decoding queue instead. The calls must not touch shared state unguarded.
void forEachConcurrently(std::size_t count, const std::function<void(std::size_t)>& work);

} // namespace mosaro
