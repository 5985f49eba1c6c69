/*
 * Holds one plain process-wide flag, false until setActive changes it.
 */
#include "platform/CheckMode.h"

namespace mosaro::CheckMode {

namespace {
bool active = false;
}

bool isActive()
{
    return active;
}

void setActive(bool value)
{
    active = value;
}

} // namespace mosaro::CheckMode
