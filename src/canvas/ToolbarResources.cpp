#include "canvas/ToolbarResources.h"

#include <QtGlobal>

// The registration function generated for the resource file lives outside every namespace.
static void registerToolbarIconResources()
{
    Q_INIT_RESOURCE(ToolbarIcons);
}

namespace mosaro::ToolbarResources {

void ensureLoaded()
{
    static const bool loaded = [] {
        registerToolbarIconResources();
        return true;
    }();
    (void)loaded;
}

} // namespace mosaro::ToolbarResources
