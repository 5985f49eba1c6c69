#include "platform/ModifierState.h"

#include <QGuiApplication>

namespace mosaro {

namespace {
std::optional<ModifierFlags> pinnedFlags;
}

namespace ModifierState {

ModifierFlags current()
{
    if (pinnedFlags)
        return *pinnedFlags;
    // Asks the window system, not the last event, like a live query of the keyboard would.
    return modifierFlags(QGuiApplication::queryKeyboardModifiers());
}

void setForTesting(std::optional<ModifierFlags> flags)
{
    pinnedFlags = flags;
}

} // namespace ModifierState

} // namespace mosaro
