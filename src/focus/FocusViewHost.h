#pragma once

#include "board/BoardItem.h"
#include "board/Scene.h"

#include <QPointF>
#include <QString>
#include <vector>

namespace mosaro {

class Menu;
class Pasteboard;
struct KeyEvent;

// What the Focus view and its grid need of the one that shows them (the board controller of a
// window): a few answers about the window, the edits it carries out for the view, and the facts
// the view reports so the host can decide what else to refresh.
class FocusViewHost
{
public:
    virtual ~FocusViewHost() = default;

    // Nothing may be deleted from a locked board.
    virtual bool boardLocked() const = 0;
    virtual bool isFullScreenPresentation() const = 0;
    // Whether the press being handled is the click that brought the window forward; asking
    // consumes it, so only the first press of a window's activation counts.
    virtual bool takeActivationClick() = 0;

    // Show in Board: leaves Focus and frames the item on the board.
    virtual void showInBoard(const BoardItemPtr& item) = 0;
    // Deletes these items as one undo step.
    virtual void deleteItems(const ItemIDSet& ids) = 0;
    // The grid order is about to be replaced; the host keeps this one for undo.
    virtual void recordGridReorder(std::vector<ItemID> previousOrder) = 0;
    // A drop on the view; true when it added something.
    virtual bool acceptDrop(const Pasteboard& pasteboard, QPointF boardPoint) = 0;

    // The grid opened or closed.
    virtual void focusGridDidChange() = 0;
    // Another image became current.
    virtual void focusSelectionDidChange() = 0;
    // The current image's zoom, rotation, pan or mirror changed.
    virtual void viewStateDidChange() = 0;

    // A key the window's shortcuts may claim; true when one did.
    virtual bool handleShortcut(const KeyEvent& event) = 0;
    // Escape while an image is shown; true when the host used it.
    virtual bool handleEscapeKey() = 0;

    // The entries the context menu shares with the window's menus.
    virtual void addCommand(const QString& id, Menu& menu) = 0;
    virtual void addCategorySubmenu(const QString& title, const QString& category, Menu& menu) = 0;
};

} // namespace mosaro
