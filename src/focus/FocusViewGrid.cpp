/*
 * Runs the tile grid of the Focus view: opening and closing it, filling it with items, selecting,
 * reordering and deleting tiles. The order, selection, anchor and multi-select flag live in
 * navigation, and m_gridView is handed the results to show. reloadGrid() brings items, width and
 * selection back into step after a change of content, while publishGridSelection() pushes out a
 * change of selection alone. Code that edits the selection fields therefore changes them first and
 * calls one of these two afterwards. Edits to the board, and the order kept for undo, go through
 * m_host, which may be null.
 */
#include "focus/FocusView.h"

#include "board/Scene.h"
#include "canvas/HoverButton.h"
#include "canvas/ToolbarIcons.h"
#include "focus/FocusViewHost.h"
#include "focus/ImageGridView.h"
#include "focus/ScrollView.h"
#include "platform/Appearance.h"
#include "platform/Label.h"
#include "platform/Menu.h"

#include <algorithm>
#include <cmath>

namespace mosaro {

namespace {

QColor whiteAt(double alpha)
{
    return QColor::fromRgbF(1, 1, 1, float(alpha));
}

QColor accent()
{
    return Appearance::color(Appearance::NamedColor::controlAccent);
}

// Position of the id in the list, or -1 when it is absent; callers use the negative value to
// reject ids that are not in the grid.
int indexIn(const std::vector<ItemID>& ids, const ItemID& id)
{
    const auto it = std::find(ids.begin(), ids.end(), id);
    return it == ids.end() ? -1 : int(it - ids.begin());
}

// The selection used outside multi-select: the current image alone, or an empty set when nothing
// is current.
ItemIDSet onlyCurrent(const std::optional<ItemID>& current)
{
    return current ? ItemIDSet{*current} : ItemIDSet{};
}

} // namespace

// MARK: opening, closing and refilling

void FocusView::toggleGrid()
{
    const bool opening = !isGridVisible();
    // The mode changes before anything below runs, because reloadGrid() and the label code ask
    // isGridVisible() and would otherwise act on the old state.
    m_displayMode = opening ? DisplayMode::grid : DisplayMode::image;
    if (opening) {
        releaseDisplayImages();
    } else {
        // A scroll, autoscroll or tile drag in progress ends with the grid, ticker and ghost too.
        m_gridView->cancelMotion();
        m_gridView->clearPreviewCache();
        scheduleFocusDetail();
    }
    m_gridButton->setState(opening);
    m_gridButton->setContentTintColor(opening ? accent() : whiteAt(0.88));
    m_gridButton->setImage(ToolbarIcons::image(
        opening ? QStringLiteral("square.grid.3x3.fill") : QStringLiteral("square.grid.3x3")));
    m_gridScroll->setHidden(!opening);
    positionIndexLabel();
    // An opening grid starts with just the current image selected and anchored, so a first Shift
    // step extends from it. Closing leaves neither selection nor anchor behind.
    navigation->gridSelection = opening ? onlyCurrent(navigation->currentID) : ItemIDSet{};
    navigation->gridSelectionAnchor = opening ? navigation->currentID : std::nullopt;
    navigation->gridMultiSelect = false;
    m_gridView->updateSelection(navigation->gridSelection, false);
    applyBarVisibility();
    // Scrolls to the top and then to the current tile. No forced reload is needed, since resetting
    // the scroll already makes reloadGrid() rebuild the tiles.
    if (opening)
        reloadGrid(true, false, true, false);
    if (m_host)
        m_host->focusGridDidChange();
    refreshLabels();
    layout();
    setNeedsDisplay();
    setFocus(Qt::OtherFocusReason);
}

// Closes the grid without touching the current image, and does nothing when it is already closed,
// so callers need not check first. The selection is emptied here, so anyone who needs it must copy
// it beforehand, as openGridTarget() does.
void FocusView::closeGridDisplay()
{
    if (!isGridVisible())
        return;
    m_gridView->cancelMotion();
    navigation->gridSelection.clear();
    navigation->gridSelectionAnchor.reset();
    navigation->gridMultiSelect = false;
    m_gridView->updateSelection({}, false);
    updateGridSelectionLabel();
    m_displayMode = DisplayMode::image;
    m_gridView->clearPreviewCache();
    scheduleFocusDetail();
    positionIndexLabel();
    m_gridButton->setState(false);
    m_gridButton->setContentTintColor(whiteAt(0.88));
    m_gridButton->setImage(ToolbarIcons::image(QStringLiteral("square.grid.3x3")));
    m_gridScroll->setHidden(true);
    applyBarVisibility();
    if (m_host)
        m_host->focusGridDidChange();
    layout();
    setNeedsDisplay();
    setFocus(Qt::OtherFocusReason);
}

// Rebuilds the grid from navigationItems() and trims the selection to what is still there. The
// costly tile reload is skipped when ids, their order and the width are unchanged and no flag asks
// for it. Scrolling comes last because it depends on the new layout.
void FocusView::reloadGrid(bool resetScroll, bool invalidatePreviews, bool scrollToCurrent, bool forceReload)
{
    if (!isGridVisible())
        return;
    m_gridView->cancelMotion();
    if (resetScroll || invalidatePreviews)
        m_gridView->clearPreviewCache();
    // The old ids are read from m_gridView before its items are replaced; comparing the two lists
    // in order detects a pure reordering as well as added or removed items.
    const std::vector<BoardItemPtr> items = navigationItems();
    std::vector<ItemID> order;
    for (const BoardItemPtr& item : items)
        order.push_back(item->id());
    std::vector<ItemID> previous;
    for (const BoardItemPtr& item : m_gridView->items)
        previous.push_back(item->id());
    const bool sameItems = previous == order;
    navigation->gridOrder = order;
    m_gridView->items = items;

    // The height is first measured at full width, and only a grid too tall for the viewport gives
    // up room for the scroller. For example, an 800 wide viewport with a 15 wide scroller leaves
    // 785 for the tiles. The floor of 1 keeps the layout from getting a zero or negative width.
    double w = std::max(1.0, m_gridScroll->bounds().width());
    if (m_gridView->metrics(w).contentHeight > std::max(1.0, m_gridScroll->bounds().height()))
        w = std::max(1.0, w - m_gridScroll->scrollerWidth()); // room for the scroller of a grid that scrolls
    // Differences up to half a point count as equal, so rounding does not trigger a reload: 799.8
    // against 800 keeps the frame, 785 against 800 replaces it.
    const bool widthChanged = std::abs(m_gridView->bounds().width() - w) > 0.5;
    if (widthChanged)
        m_gridView->setFrame(
            QRectF(0, m_gridView->frame().y(), w, std::max(1.0, m_gridView->frame().height())));

    m_gridView->updateCurrent(navigation->currentID);
    // Ids that have left the grid are dropped from the selection, and a lost anchor is cleared.
    // refreshGridSelectionButtons() relies on this when it compares only the sizes of selection
    // and order.
    const ItemIDSet present(order.begin(), order.end());
    navigation->gridSelection.intersect(present);
    if (navigation->gridSelectionAnchor && !present.contains(*navigation->gridSelectionAnchor))
        navigation->gridSelectionAnchor.reset();
    m_gridView->updateSelection(navigation->gridSelection, navigation->gridMultiSelect);
    refreshGridSelectionButtons();

    if (widthChanged || !sameItems || resetScroll || invalidatePreviews || forceReload)
        m_gridView->reload();
    // The reset must precede the scroll to the current tile, or it would undo it when both are
    // requested.
    if (resetScroll)
        m_gridScroll->setOffset(0);
    if (scrollToCurrent)
        m_gridView->scrollToCurrent(false, true);
    positionGridToolbar();
}

// Clamps the scale and ignores changes of 0.001 or less. The size buttons are updated even while
// the grid is closed; an open grid is reloaded by force, because a new scale can leave items and
// width the same. Cached previews are kept.
void FocusView::setGridTileScale(double scale)
{
    const double s = std::clamp(scale, gridTileScaleMin, gridTileScaleMax);
    if (std::abs(s - m_gridTileScale) <= 0.001)
        return;
    m_gridTileScale = s;
    m_gridView->tileScale = s;
    refreshGridSizeButtons();
    if (isGridVisible())
        reloadGrid(false, false, true, true);
}

void FocusView::refreshGridSizeButtons()
{
    // The margin of 0.001 matches the one in setGridTileScale(), so a button goes dim once the
    // scale is within that distance of its limit.
    const bool smaller = m_gridTileScale > gridTileScaleMin + 0.001;
    const bool larger = m_gridTileScale < gridTileScaleMax - 0.001;
    m_gridSizeDownButton->setEnabled(smaller);
    m_gridSizeDownButton->setContentTintColor(whiteAt(smaller ? 0.92 : 0.3));
    m_gridSizeUpButton->setEnabled(larger);
    m_gridSizeUpButton->setContentTintColor(whiteAt(larger ? 0.92 : 0.3));
}

// Takes over a complete order. While the grid is open, reloadGrid() then sets gridOrder again from
// navigationItems(); while it is closed, that call returns early and the order given here stays.
void FocusView::applyGridOrder(const std::vector<ItemID>& order)
{
    navigation->gridOrder = order;
    reloadGrid(false, false, false, false);
    refreshLabels();
    setNeedsDisplay();
}

// MARK: reordering

void FocusView::reorderGridItem(const ItemID& id, int index)
{
    // The index names a gap between tiles in the order before the move, from 0 to the number of
    // tiles, so the size itself is valid and means the end.
    const int i = indexIn(navigation->gridOrder, id);
    if (i < 0 || index < 0 || index > int(navigation->gridOrder.size()))
        return;
    focusGridTileForDrag(id);
    // Removing the tile shifts later gaps down by one. In A B C D, moving A to gap 3 gives
    // destination 2 and the result B C A D. The gaps on either side of the tile both give its own
    // position, so nothing moves and no undo step is recorded.
    const int destination = i < index ? index - 1 : index;
    if (destination == i)
        return;
    // The host receives the order while it is still the old one, which is what undo has to bring
    // back.
    if (m_host)
        m_host->recordGridReorder(navigation->gridOrder);
    std::vector<ItemID> order = navigation->gridOrder;
    order.erase(order.begin() + i);
    order.insert(order.begin() + destination, id);
    navigation->gridOrder = order;
    reloadGrid(false, false, false, false);
    refreshLabels();
}

// Makes the dragged tile current and selected. In multi-select it joins the existing selection;
// otherwise it replaces it. The anchor moves to it in both cases, but the selection is published
// only when it really changed.
void FocusView::focusGridTileForDrag(const ItemID& id)
{
    if (!isGridVisible() || indexIn(navigation->gridOrder, id) < 0)
        return;
    if (navigation->currentID != id) {
        const auto nav = navigationItems();
        const auto it = std::find_if(
            nav.begin(), nav.end(), [&id](const BoardItemPtr& item) { return item->id() == id; });
        if (it != nav.end())
            selectIndex(int(it - nav.begin()), false, true, false);
    }
    bool changed = false;
    if (navigation->gridMultiSelect) {
        if (!navigation->gridSelection.contains(id)) {
            navigation->gridSelection.insert(id);
            changed = true;
        }
    } else if (navigation->gridSelection != ItemIDSet{id}) {
        navigation->gridSelection = {id};
        changed = true;
    }
    if (changed)
        publishGridSelection();
    navigation->gridSelectionAnchor = id;
}

// MARK: the right-click menu

MenuPtr FocusView::gridContextMenu(QPointF point)
{
    if (!isGridVisible())
        return contextMenu();
    // The click arrives in this view's coordinates while the cells are laid out in the grid's, so
    // it is converted before the hit test.
    const QPointF inGrid = m_gridView->convertPoint(point, this);
    std::optional<ItemID> hit;
    for (const auto& cell : m_gridView->cells())
        if (cell.rect.contains(inGrid)) {
            hit = cell.item->id();
            break;
        }
    // A click between tiles leaves the selection as it was.
    if (!hit)
        return contextMenu();
    // A right-click inside the selection keeps all of it, so a menu can be opened on several
    // tiles; one outside narrows the selection to the tile that was hit.
    if (!navigation->gridSelection.contains(*hit)) {
        navigation->gridSelection = {*hit};
        navigation->gridSelectionAnchor = hit;
    }
    select(*hit, false, true, true);
    // Published before the menu is built, so the tiles and buttons already show the new selection
    // when it appears.
    publishGridSelection();
    return contextMenu();
}

// MARK: selection

void FocusView::publishGridSelection()
{
    if (isGridVisible())
        setFocus(Qt::OtherFocusReason);
    m_gridView->updateSelection(navigation->gridSelection, navigation->gridMultiSelect);
    refreshGridSelectionButtons();
    updateGridSelectionLabel();
}

// Shift selects a range, Command or Control toggles one tile, and a plain click toggles in
// multi-select or otherwise closes the grid and shows the image. Shift is tested first and wins
// when combined with the others.
void FocusView::gridTileClicked(const ItemID& id, ModifierFlags modifiers)
{
    setFocus(Qt::MouseFocusReason);
    if (modifiers.testFlag(ModifierFlag::shift)) {
        // The anchor is read before select() can change the current image, which is one of its
        // fallbacks. With anchor B, Shift-clicking D selects B to D, and Shift-clicking A next
        // selects A and B.
        const ItemID anchor = gridAnchorForExtension().value_or(id);
        navigation->gridMultiSelect = true;
        navigation->gridSelectionAnchor = anchor;
        select(id, false, true, true);
        setGridSelectionRange(anchor, id);
    } else if (modifiers.testFlag(ModifierFlag::cmd) || modifiers.testFlag(ModifierFlag::ctrl)) {
        // The first toggle click starts from the current image: with A current, clicking B gives A
        // and B, while clicking A itself leaves nothing selected.
        if (!navigation->gridMultiSelect) {
            navigation->gridMultiSelect = true;
            navigation->gridSelection = onlyCurrent(navigation->currentID);
        }
        navigation->gridSelectionAnchor = id;
        toggleGridSelection(id);
    } else if (navigation->gridMultiSelect) {
        navigation->gridSelectionAnchor = id;
        select(id, false, true, true);
        toggleGridSelection(id);
    } else {
        // The grid closes first because closing clears the selection fields; doing it after
        // select() would wipe what that call had set.
        closeGridDisplay();
        select(id, false, true, true);
    }
}

void FocusView::toggleGridSelection(const ItemID& id)
{
    if (navigation->gridSelection.contains(id))
        navigation->gridSelection.remove(id);
    else
        navigation->gridSelection.insert(id);
    publishGridSelection();
}

// Replaces the selection with every tile from one id to the other, both included, in either
// direction. If one of them is not in the grid order, the old selection stays and nothing is
// published.
void FocusView::setGridSelectionRange(const ItemID& from, const ItemID& to)
{
    const int a = indexIn(navigation->gridOrder, from);
    const int b = indexIn(navigation->gridOrder, to);
    if (a < 0 || b < 0)
        return;
    navigation->gridSelection.clear();
    for (int i = std::min(a, b); i <= std::max(a, b); ++i)
        navigation->gridSelection.insert(navigation->gridOrder[size_t(i)]);
    publishGridSelection();
}

// Finds where a Shift selection starts: the stored anchor if it is still selected, then the
// current image, then whichever selected item begin() yields, which need not be the first in grid
// order. Without any of these the result is empty.
std::optional<ItemID> FocusView::gridAnchorForExtension() const
{
    if (navigation->gridSelectionAnchor
        && navigation->gridSelection.contains(*navigation->gridSelectionAnchor))
        return navigation->gridSelectionAnchor;
    if (navigation->currentID)
        return navigation->currentID;
    if (!navigation->gridSelection.isEmpty())
        return *navigation->gridSelection.begin();
    return std::nullopt;
}

// Shared by the arrow keys in both directions. A missing target leaves everything as it is, for
// instance when the grid view finds no tile for the step.
void FocusView::moveGrid(std::optional<ItemID> target, bool extending, bool comfort)
{
    if (!target)
        return;
    if (extending) {
        // Taken before select() for the same reason as in gridTileClicked(). Starting at B, two
        // extended steps right select B to D, and one step back shrinks that to B and C, because
        // the anchor stays put.
        const std::optional<ItemID> anchor = gridAnchorForExtension();
        if (!anchor)
            return;
        navigation->gridMultiSelect = true;
        navigation->gridSelectionAnchor = anchor;
        select(*target, true, comfort, true);
        setGridSelectionRange(*anchor, *target);
    } else {
        navigation->gridMultiSelect = false;
        select(*target, true, comfort, true);
        navigation->gridSelectionAnchor = target;
        publishGridSelection();
    }
}

void FocusView::moveGridVertically(int delta, bool extending)
{
    if (!isGridVisible() || !navigation->currentID)
        return;
    moveGrid(m_gridView->itemID(*navigation->currentID, delta), extending, true);
}

void FocusView::stepGridHorizontally(int delta, bool extending)
{
    if (!isGridVisible() || !navigation->currentID)
        return;
    moveGrid(m_gridView->itemIDHorizontally(*navigation->currentID, delta), extending, false);
}

// Works as a switch: when everything is already selected, it falls back to the current image and
// leaves multi-select. An empty grid is tested first, since an empty selection would otherwise
// count as everything selected.
void FocusView::gridSelectAll()
{
    const ItemIDSet all(navigation->gridOrder.begin(), navigation->gridOrder.end());
    navigation->gridMultiSelect = true;
    if (all.isEmpty()) {
        navigation->gridSelection.clear();
    } else if (navigation->gridSelection == all) {
        navigation->gridSelection = onlyCurrent(navigation->currentID);
        navigation->gridMultiSelect = false;
    } else {
        navigation->gridSelection = all;
    }
    navigation->gridSelectionAnchor = navigation->currentID;
    publishGridSelection();
}

void FocusView::selectAllGridImages()
{
    if (isGridVisible())
        gridSelectAll();
}

// Switching off reduces the selection to the current image. Switching on keeps the present
// selection and adds the current image only if there was none.
void FocusView::toggleGridMultiSelect()
{
    navigation->gridMultiSelect = !navigation->gridMultiSelect;
    if (!navigation->gridMultiSelect)
        navigation->gridSelection = onlyCurrent(navigation->currentID);
    else if (navigation->gridSelection.isEmpty() && navigation->currentID)
        navigation->gridSelection = {*navigation->currentID};
    navigation->gridSelectionAnchor = navigation->currentID;
    publishGridSelection();
}

// Returns to single selection rather than to none: the current image, if there is one, remains
// selected.
void FocusView::clearGridSelection()
{
    if (!isGridVisible())
        return;
    navigation->gridMultiSelect = false;
    navigation->gridSelection = onlyCurrent(navigation->currentID);
    navigation->gridSelectionAnchor = navigation->currentID;
    publishGridSelection();
}

// Restores a saved selection as far as its items are still in the grid. Saved A and X with X gone
// yields A alone; if nothing survives, multi-select stays off whatever was saved.
void FocusView::restoreGridSelection(
    const ItemIDSet& selection, const std::optional<ItemID>& anchor, bool multiSelect)
{
    if (!isGridVisible())
        return;
    const ItemIDSet present(navigation->gridOrder.begin(), navigation->gridOrder.end());
    navigation->gridSelection = selection & present;
    navigation->gridSelectionAnchor = anchor && present.contains(*anchor) ? anchor : std::nullopt;
    navigation->gridMultiSelect = multiSelect && !navigation->gridSelection.isEmpty();
    publishGridSelection();
}

std::vector<BoardItemPtr> FocusView::gridSelectedItems() const
{
    std::vector<BoardItemPtr> selected;
    if (!isGridVisible() || !scene)
        return selected;
    // Walking the order instead of the set returns the items as they appear in the grid; ids the
    // scene no longer knows are skipped.
    for (const ItemID& id : navigation->gridOrder)
        if (navigation->gridSelection.contains(id))
            if (BoardItemPtr item = scene->item(id))
                selected.push_back(item);
    return selected;
}

// Each button is touched only when its state differs, so frequent calls do not replace images and
// tints needlessly.
void FocusView::refreshGridSelectionButtons()
{
    const bool multi = navigation->gridMultiSelect;
    // The check for a missing image lets the first call set the icon even when the state already
    // matches.
    if (m_gridMultiButton->state() != multi || !m_gridMultiButton->image()) {
        m_gridMultiButton->setState(multi);
        m_gridMultiButton->setImage(ToolbarIcons::image(
            multi ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("checkmark.circle")));
        m_gridMultiButton->setContentTintColor(multi ? accent() : whiteAt(0.92));
    }
    const bool allSelected = !navigation->gridOrder.empty()
        && navigation->gridSelection.size() == qsizetype(navigation->gridOrder.size());
    const bool allEnabled = !navigation->gridOrder.empty();
    if (m_gridAllButton->isEnabled() != allEnabled || m_gridAllButton->state() != allSelected) {
        m_gridAllButton->setEnabled(allEnabled);
        m_gridAllButton->setState(allSelected);
        m_gridAllButton->setImage(ToolbarIcons::image(
            allSelected ? QStringLiteral("checkmark.square.fill") : QStringLiteral("checkmark.square")));
        m_gridAllButton->setContentTintColor(allSelected ? accent() : whiteAt(0.92));
    }
    // Deleting needs a selection and an unlocked board; gridDelete() tests both again, since it
    // can be called without the button.
    const bool deletable = !navigation->gridSelection.isEmpty() && !(m_host && m_host->boardLocked());
    if (m_gridDeleteButton->isEnabled() != deletable) {
        m_gridDeleteButton->setEnabled(deletable);
        m_gridDeleteButton->setContentTintColor(whiteAt(deletable ? 0.92 : 0.3));
    }
}

void FocusView::updateGridSelectionLabel()
{
    const QString text = QString::number(navigation->gridSelection.size()) + QStringLiteral(" selected");
    if (m_gridSelectionLabel->text() != text) {
        m_gridSelectionLabel->setText(text);
        m_gridSelectionLabel->sizeToFit();
    }
    // The count is shown only in multi-select, and not while the view lets clicks through.
    const bool show = isGridVisible() && navigation->gridMultiSelect && !m_clickThrough;
    if (m_gridSelectionLabel->isHidden() == show)
        m_gridSelectionLabel->setHidden(!show);
    if (isGridVisible())
        positionGridStatusLabels();
    else
        m_gridSelectionLabel->setFrame(QRectF(
            14, bounds().height() - 22, std::max(60.0, m_gridSelectionLabel->fittingSize().width()), 16));
}

// MARK: deletion

void FocusView::deleteGridSelection()
{
    gridDelete();
}

// Deletes the selected tiles through the host and moves on to a neighbour. An empty selection or a
// locked board ends it before anything changes.
void FocusView::gridDelete()
{
    if (navigation->gridSelection.isEmpty())
        return;
    if (m_host && m_host->boardLocked())
        return;
    // The ids are copied and the neighbour found before the host deletes, because both depend on
    // the selection and order as they were.
    const ItemIDSet ids = navigation->gridSelection;
    const std::optional<ItemID> next = gridTileBeforeDeletion(ids);
    if (m_host)
        m_host->deleteItems(ids);
    if (isGridVisible()) {
        if (ids.size() > 1)
            navigation->gridMultiSelect = false;
        // The neighbour becomes current only if it still exists and is an image with a picture
        // loaded; otherwise the current id stays as the deletion left it.
        if (next && scene)
            if (const BoardItemPtr item = scene->item(*next);
                item && item->kind() == ItemKind::image && item->image())
                setCurrentID(next);
        navigation->gridSelection = onlyCurrent(navigation->currentID);
        navigation->gridSelectionAnchor = navigation->currentID;
        // Runs after the selection is set, so that an id no longer in the grid is trimmed away
        // before publishing.
        reloadGrid(false, false, true, false);
        refreshLabels();
        publishGridSelection();
    }
    setNeedsDisplay();
}

// Picks the tile to show after a deletion: the one before the first deleted tile, or else the
// first survivor after it. From A B C D, deleting C and D gives B, deleting A and C gives B, and
// deleting all gives nothing.
std::optional<ItemID> FocusView::gridTileBeforeDeletion(const ItemIDSet& ids) const
{
    int first = -1;
    for (size_t i = 0; i < navigation->gridOrder.size(); ++i)
        if (ids.contains(navigation->gridOrder[i])) {
            first = int(i);
            break;
        }
    if (first < 0)
        return std::nullopt;
    for (int i = first - 1; i >= 0; --i)
        if (!ids.contains(navigation->gridOrder[size_t(i)]))
            return navigation->gridOrder[size_t(i)];
    for (size_t i = size_t(first); i < navigation->gridOrder.size(); ++i)
        if (!ids.contains(navigation->gridOrder[i]))
            return navigation->gridOrder[i];
    return std::nullopt;
}

// MARK: inspection

bool FocusView::gridAllButtonSelectedForTesting() const
{
    return m_gridAllButton->state();
}

bool FocusView::gridDeleteButtonEnabledForTesting() const
{
    return m_gridDeleteButton->isEnabled();
}

bool FocusView::gridSizeDecreaseEnabledForTesting() const
{
    return m_gridSizeDownButton->isEnabled();
}

bool FocusView::gridSizeIncreaseEnabledForTesting() const
{
    return m_gridSizeUpButton->isEnabled();
}

std::vector<ItemID> FocusView::gridVisibleItemIDsForTesting() const
{
    std::vector<ItemID> ids;
    for (const BoardItemPtr& item : m_gridView->items)
        ids.push_back(item->id());
    return ids;
}

double FocusView::gridScrollOffsetForTesting() const
{
    return m_gridScroll->offset();
}

QSizeF FocusView::gridTileSizeForTesting() const
{
    return m_gridView->cells().empty() ? QSizeF(0, 0) : m_gridView->cells().front().rect.size();
}

QPointF FocusView::gridFirstTileOriginForTesting() const
{
    return m_gridView->cells().empty() ? QPointF(0, 0) : m_gridView->cells().front().rect.topLeft();
}

std::optional<QPointF> FocusView::gridTileCenterForTesting(const ItemID& id) const
{
    const std::optional<QRectF> cell = m_gridView->cellRect(id);
    if (!cell)
        return std::nullopt;
    return convertPoint(cell->center(), m_gridView);
}

// Unlike clearGridSelection(), this empties the selection completely, current image included, and
// leaves the multi-select flag alone.
void FocusView::gridClearSelectionForTesting()
{
    navigation->gridSelection.clear();
    navigation->gridSelectionAnchor.reset();
    publishGridSelection();
}

// Finishes an animated scroll at once by applying its target directly. The target is cleared and
// the ticker stopped, so no later tick moves the grid again.
void FocusView::flushGridScrollForTesting()
{
    if (m_gridView->scrollTargetY) {
        m_gridView->applyScroll(*m_gridView->scrollTargetY);
        m_gridView->scrollTargetY.reset();
    }
    m_gridView->ticker().stop();
}

double FocusView::gridContentHeightForTesting() const
{
    return m_gridView->frame().height();
}

double FocusView::gridViewportHeightForTesting() const
{
    return m_gridScroll->visibleRect().height();
}

// Returns only the address of the cached thumbnail, for comparing whether two calls found the same
// one; it must not be used to reach the picture.
const void* FocusView::gridPreviewIdentityForTesting(const ItemID& id) const
{
    return m_gridView->cachedThumbnail(id).get();
}

} // namespace mosaro
