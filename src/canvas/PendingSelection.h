#pragma once

#include "board/BoardItem.h"

namespace mosaro {

// A selection change that a press with Shift, Command or Control defers to the release: the item
// is added, or removed, only when the press turns out to be a click.
struct PendingSelection
{
    enum class Kind { none, add, deselect };
    Kind kind = Kind::none;
    ItemID id;

    static PendingSelection add(const ItemID& id) { return {Kind::add, id}; }
    static PendingSelection deselect(const ItemID& id) { return {Kind::deselect, id}; }
    bool isNone() const { return kind == Kind::none; }
};

} // namespace mosaro
