#pragma once

namespace mosaro {

struct SelfTestContext;

// The check groups of the self check, in run order. Each prints its own lines through the
// context's log.
namespace SelfTestGroups {

} // namespace SelfTestGroups
} // namespace mosaro
