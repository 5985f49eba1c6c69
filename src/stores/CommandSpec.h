#pragma once

#include "platform/ModifierFlags.h"

#include <QString>
#include <optional>

namespace mosaro {

// One row of the command table: a command id with its menu title, menu category and default key.
struct CommandSpec
{
    QString id;
    QString title;
    // "File", "App", "Edit", "Images", "Window", "Board" or "Playback".
    QString category;
    // One character, "up" or "down" for the arrow keys, or U+0008 for the Delete key.
    std::optional<QString> key;
    // The modifiers of `key`; meaningless without a key.
    ModifierFlags modifiers = ModifierFlag::cmd;
    std::optional<QString> detail;
    // Whether an auto-repeated key press may run the command again.
    bool repeatable = false;

    friend bool operator==(const CommandSpec&, const CommandSpec&) = default;
};

} // namespace mosaro
