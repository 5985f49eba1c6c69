#pragma once

#include "platform/ModifierFlags.h"

#include <optional>

namespace mosaro {

// The modifier keys held right now, outside the event stream (held gestures bound to a modifier,
// the cursor after a modifier change). Tests and the check modes pin it to a fixed value.
namespace ModifierState {
ModifierFlags current();
// A value pins current() until it is called again with none.
void setForTesting(std::optional<ModifierFlags> flags);
} // namespace ModifierState

} // namespace mosaro
