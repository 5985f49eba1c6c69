#pragma once

namespace mosaro {

// The clock of input events and media: monotonic seconds, the same for every caller, so events
// the check modes make compare with real ones.
namespace EventClock {
double now();
} // namespace EventClock

} // namespace mosaro
