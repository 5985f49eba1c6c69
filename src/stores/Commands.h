#pragma once

#include "stores/CommandSpec.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace mosaro {

// The static table of every user command of a board window, which menus, key handling, the
// shortcut store and the shortcut editor are built from. Order matters: menus list a category in
// table order and lookups return the first match.
namespace Commands {

const std::vector<CommandSpec>& all();
// The first row with exactly this id.
std::optional<CommandSpec> spec(const QString& id);
// The rows of a category, in table order.
std::vector<CommandSpec> inCategory(const QString& name);

// The grid commands, which menus show in a "Grid" submenu after the Board commands, in this order.
inline const std::array<QString, 4> gridCommandIDs{QStringLiteral("toggleGrid"), QStringLiteral("gridLines"),
    QStringLiteral("gridDots"), QStringLiteral("snapToGrid")};
bool isGridCommand(const QString& id);

} // namespace Commands

} // namespace mosaro
