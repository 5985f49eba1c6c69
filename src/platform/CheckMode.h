#pragma once

namespace mosaro {

// Whether the process runs one of its built-in checks. Nothing then waits for a person: alerts,
// panels and popup menus answer with their default at once.
namespace CheckMode {
bool isActive();
void setActive(bool active);
} // namespace CheckMode

} // namespace mosaro
