/*
 * Keeps track of which scene image the focus view shows and moves between images, keeping the
 * labels, flip badge and grid in step. The scene supplies the images and a stored grid order
 * arranges them. Selecting, stepping and reloading all go through setCurrentID, which releases the
 * display images of the item being left and restarts the detail timer. The current image is stored
 * as an ID and looked up on each use, so it has to be set before the pan is clamped or the labels
 * are refreshed.
 */
#include "focus/FocusView.h"

#include "board/Scene.h"
#include "canvas/HoverButton.h"
#include "focus/BadgeDot.h"
#include "focus/BottomBarView.h"
#include "focus/FocusViewHost.h"
#include "focus/ImageGridView.h"
#include "platform/Label.h"

#include <algorithm>
#include <cmath>

namespace mosaro {

BoardItemPtr FocusView::currentItem() const
{
    if (!navigation->currentID || !scene)
        return nullptr;
    return scene->item(*navigation->currentID);
}

std::vector<BoardItemPtr> FocusView::images() const
{
    std::vector<BoardItemPtr> result;
    if (!scene)
        return result;
    for (const BoardItemPtr& item : scene->items)
        if (item->kind() == ItemKind::image && item->image())
            result.push_back(item);
    return result;
}

// Listed IDs come first in their stored order, then the images the order does not mention, in
// scene order. With images A, B, C, D and a stored order of C, X, A, C the result is C, A, B, D: X
// matches no image and the second C is skipped as a repeat.
std::vector<BoardItemPtr> FocusView::navigationItems() const
{
    std::vector<BoardItemPtr> all = images();
    if (navigation->gridOrder.empty())
        return all;
    std::vector<BoardItemPtr> ordered;
    ordered.reserve(all.size());
    ItemIDSet listed;
    for (const ItemID& id : navigation->gridOrder) {
        if (listed.contains(id))
            continue;
        const auto found = std::find_if(
            all.begin(), all.end(), [&id](const BoardItemPtr& item) { return item->id() == id; });
        if (found == all.end())
            continue;
        ordered.push_back(*found);
        listed.insert(id);
    }
    for (const BoardItemPtr& item : all)
        if (!listed.contains(item->id()))
            ordered.push_back(item);
    return ordered;
}

// Setting the same ID again returns early, so reselecting an image neither releases its display
// images nor restarts the detail delay.
void FocusView::setCurrentID(std::optional<ItemID> id)
{
    const std::optional<ItemID> previous = navigation->currentID;
    navigation->currentID = id;
    if (previous == id)
        return;
    // Only the image shown keeps decoded detail.
    if (previous && scene)
        if (const BoardItemPtr item = scene->item(*previous))
            item->releaseDisplayImages();
    scheduleFocusDetail();
}

// Cancelling first restarts the delay, so quick stepping keeps putting off the detailed request.
// While the timer is pending, focusSource asks only for the item's preview limit; the redraw
// scheduled here lets it ask again for more.
void FocusView::scheduleFocusDetail()
{
    m_focusDetail.cancel();
    const BoardItemPtr item = currentItem();
    if (isHidden() || isGridVisible() || !item || !item->previewPixelLimit())
        return;
    QPointer<FocusView> self(this);
    m_focusDetail.schedule(focusDetailDelay, [self] {
        if (self)
            self->setNeedsDisplay();
    });
}

// Gives an item a neutral transform once. The flag keeps later visits from wiping the zoom,
// rotation, flip and pan set since.
void FocusView::firstVisit(BoardItem& item)
{
    if (item.focusInitialized())
        return;
    item.setFocusInitialized(true);
    item.setFocusZoom(1);
    item.setFocusRotation(0);
    item.setFocusFlipX(false);
    item.setFocusFlipAxis(0);
    item.setFocusPan(QPointF(0, 0));
}

void FocusView::select(const ItemID& id, bool animatedScroll, bool comfortScroll, bool scroll)
{
    const auto items = navigationItems();
    const auto found = std::find_if(
        items.begin(), items.end(), [&id](const BoardItemPtr& item) { return item->id() == id; });
    if (found != items.end())
        selectAmong(items, int(found - items.begin()), animatedScroll, comfortScroll, scroll);
}

void FocusView::selectIndex(int index, bool animatedScroll, bool comfortScroll, bool scroll)
{
    selectAmong(navigationItems(), index, animatedScroll, comfortScroll, scroll);
}

// The index refers to the list passed in, so a caller that has already searched that list does not
// build it again. An index outside it changes nothing.
void FocusView::selectAmong(
    const std::vector<BoardItemPtr>& items, int index, bool animatedScroll, bool comfortScroll, bool scroll)
{
    if (index < 0 || index >= int(items.size()))
        return;
    const BoardItemPtr item = items[size_t(index)];
    setCurrentID(item->id());
    // Outside multi-select the grid selection collapses to the current image; in multi-select the
    // chosen set is left alone.
    if (isGridVisible() && !navigation->gridMultiSelect)
        navigation->gridSelection = {item->id()};
    firstVisit(*item);
    // Clamping needs a laid-out view: against bounds of a pixel or less the limits would say
    // nothing about the pan the real size allows.
    if (!isGridVisible() && !isHidden() && bounds().width() > 1 && bounds().height() > 1)
        clampPan();
    refreshLabels(items);
    if (isGridVisible()) {
        m_gridView->updateCurrent(navigation->currentID);
        m_gridView->updateSelection(navigation->gridSelection, navigation->gridMultiSelect);
        refreshGridSelectionButtons();
        updateGridSelectionLabel();
        if (scroll)
            m_gridView->scrollToCurrent(animatedScroll, comfortScroll);
    } else {
        setNeedsDisplay();
    }
    if (m_host)
        m_host->focusSelectionDidChange();
}

// The requested ID wins if it is still an image, then the present one, then the first image in the
// scene; with no images the current ID is cleared.
void FocusView::reload(std::optional<ItemID> selecting)
{
    const auto all = images();
    const auto contains = [&all](const std::optional<ItemID>& id) {
        return id && std::any_of(all.begin(), all.end(), [&id](const BoardItemPtr& item) {
            return item->id() == *id;
        });
    };
    if (contains(selecting))
        setCurrentID(selecting);
    else if (!contains(navigation->currentID))
        setCurrentID(all.empty() ? std::nullopt : std::optional<ItemID>(all.front()->id()));

    // An image can become current here without passing through selectAmong, so its transform is
    // initialized before clampPan reads it.
    if (const BoardItemPtr item = currentItem())
        firstVisit(*item);
    else
        setCurrentID(std::nullopt);
    if (!isGridVisible() && !isHidden() && bounds().width() > 1 && bounds().height() > 1)
        clampPan();
    refreshLabels();
    if (isGridVisible())
        reloadGrid(false, false, true, false);
    setNeedsDisplay();
}

// A full reload happens only when the current image has gone. The stale ID passed on then fails
// both checks in reload, which falls back to the first image.
void FocusView::refreshFromScene()
{
    if (navigation->currentID) {
        const auto all = images();
        const bool stillImage = std::any_of(all.begin(), all.end(),
            [this](const BoardItemPtr& item) { return item->id() == *navigation->currentID; });
        if (!stillImage) {
            reload(navigation->currentID);
            return;
        }
    }
    refreshLabels();
    if (isGridVisible())
        reloadGrid(false, true, true, false);
    setNeedsDisplay();
}

void FocusView::refreshViewState()
{
    refreshLabels();
    setNeedsDisplay();
}

void FocusView::activate()
{
    reload(navigation->currentID);
    if (window())
        setFocus(Qt::OtherFocusReason);
}

void FocusView::refreshLabels()
{
    refreshLabels(navigationItems());
}

void FocusView::refreshLabels(const std::vector<BoardItemPtr>& nav)
{
    const BoardItemPtr item = currentItem();
    bool flipped = false;
    if (item) {
        const auto found = std::find_if(
            nav.begin(), nav.end(), [&item](const BoardItemPtr& it) { return it->id() == item->id(); });
        // An item missing from the list counts as position 1. The third of eight images reads "3 /
        // 8", and a zoom of 1.254 reads 125%.
        const int position = found == nav.end() ? 1 : int(found - nav.begin()) + 1;
        m_indexLabel->setText(
            QString::number(position) + QStringLiteral(" / ") + QString::number(nav.size()));
        m_zoomStatusLabel->setText(QString::number(std::llround(item->focusZoom() * 100)) + QLatin1Char('%'));
        flipped = item->focusFlipX();
    } else {
        m_indexLabel->setText(QStringLiteral("0 / 0"));
        m_zoomStatusLabel->setText(QStringLiteral("0%"));
    }
    m_flipButton->setState(flipped);
    if (!m_lastFlipActive || *m_lastFlipActive != flipped) {
        m_lastFlipActive = flipped;
        // The badge belongs to the flip button: it shows only while the top bar does.
        m_flipBadge->setHidden(!flipped || m_topBar->isHidden());
    }
    if (isGridVisible()) {
        positionIndexLabel();
        updateGridSelectionLabel();
    }
    updateToolbarState();
}

// Adopts the given order only if it names a present image that the current order lacks. With B, A
// stored and A, B, C given, the order is taken if C is an image; otherwise B, A stays, so a mere
// rearrangement is not undone.
void FocusView::restoreGridOrder(const std::vector<ItemID>& order)
{
    const auto all = images();
    const bool bringsBackAnImage = std::any_of(order.begin(), order.end(), [&](const ItemID& id) {
        const bool isImage = std::any_of(
            all.begin(), all.end(), [&id](const BoardItemPtr& item) { return item->id() == id; });
        return isImage
            && std::find(navigation->gridOrder.begin(), navigation->gridOrder.end(), id)
            == navigation->gridOrder.end();
    });
    if (bringsBackAnImage)
        navigation->gridOrder = order;
}

void FocusView::stepImage(int delta)
{
    const auto nav = navigationItems();
    const BoardItemPtr item = currentItem();
    if (!item || nav.empty())
        return;
    const auto found = std::find_if(
        nav.begin(), nav.end(), [&item](const BoardItemPtr& it) { return it->id() == item->id(); });
    if (found == nav.end())
        return;
    const int n = int(nav.size());
    const int i = int(found - nav.begin());
    // The remainder of a negative number is negative in C++, so n is added before the second one.
    // Stepping back from the first of five gives -1 % 5 = -1, then 4, the last image.
    selectIndex(((i + delta) % n + n) % n, false, true, true);
}

void FocusView::previousPressed()
{
    stepImage(-1);
}

void FocusView::nextPressed()
{
    stepImage(1);
}

void FocusView::selectFirstOrLast(bool last)
{
    const int n = int(navigationItems().size());
    if (n > 0)
        selectIndex(last ? n - 1 : 0, false, true, true);
}

} // namespace mosaro
