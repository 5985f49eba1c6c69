#pragma once

namespace mosaro {

// The toolbar artwork is compiled into the canvas library, a static library: its resources have to
// be registered by hand before the first lookup.
namespace ToolbarResources {

void ensureLoaded();

} // namespace ToolbarResources
} // namespace mosaro
