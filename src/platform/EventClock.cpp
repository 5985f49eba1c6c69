/*
 * Reads the standard steady clock as fractional seconds, unaffected by changes to wall-clock time.
 */
#include "platform/EventClock.h"

#include <chrono>

namespace mosaro::EventClock {

double now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace mosaro::EventClock
