#pragma once

#include "board/BoardItem.h"

#include <QSet>
#include <optional>
#include <vector>

namespace mosaro {

// Where the Focus presentation of a board stands: the image shown, the person's grid order of the
// images (empty for the board's own order) and the grid's selection with its anchor and whether it
// grows by single clicks. The Focus view and the board's document share one, as they share the
// scene, so an undo step can hold it and put it back.
struct FocusNavigation
{
    std::optional<ItemID> currentID;
    std::vector<ItemID> gridOrder;
    QSet<ItemID> gridSelection;
    std::optional<ItemID> gridSelectionAnchor;
    bool gridMultiSelect = false;

    bool operator==(const FocusNavigation&) const = default;
};

} // namespace mosaro
