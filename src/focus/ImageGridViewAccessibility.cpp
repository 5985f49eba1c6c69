/*
 * Presents the image grid to assistive clients as a list, with the real child widgets first and
 * one drawn element per tile after them. The accessible object keeps no tile list of its own: each
 * query goes through accessibilityTiles(), which brings the elements up to date from the grid's
 * cells, selection and current image. The grid's map holds the elements, so a returned pointer
 * stays good until a later call finds its tile gone.
 */
#include "focus/ImageGridView.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <algorithm>
#include <set>

namespace mosaro {

namespace {

// The grid as assistive clients see it: its child widgets followed by one element per tile.
class ImageGridAccessible : public QAccessibleWidget
{
public:
    explicit ImageGridAccessible(ImageGridView* view)
        : QAccessibleWidget(view, QAccessible::List)
    {
    }

    int childCount() const override { return QAccessibleWidget::childCount() + int(tiles().size()); }

    QAccessibleInterface* child(int index) const override
    {
        // Tile indices start after the widgets: with 2 child widgets, index 3 is the tile at
        // position 1. Past the last tile the result is null.
        const int base = QAccessibleWidget::childCount();
        if (index < base)
            return QAccessibleWidget::child(index);
        const auto elements = tiles();
        const size_t k = size_t(index - base);
        return k < elements.size() ? elements[k] : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto elements = tiles();
        const auto it = std::find(elements.begin(), elements.end(), child);
        if (it != elements.end())
            return QAccessibleWidget::childCount() + int(it - elements.begin());
        return QAccessibleWidget::indexOfChild(child);
    }

private:
    std::vector<DrawnAccessibilityElement*> tiles() const
    {
        return static_cast<ImageGridView*>(widget())->accessibilityTiles();
    }
};

// Returning null for other objects leaves them to Qt's remaining factories.
QAccessibleInterface* gridFactory(const QString&, QObject* object)
{
    if (auto* view = qobject_cast<ImageGridView*>(object))
        return new ImageGridAccessible(view);
    return nullptr;
}

} // namespace

void ImageGridView::installAccessibility()
{
    // The static's initialiser runs once, so repeated calls register the factory a single time.
    static const bool installed = [] {
        QAccessible::installFactory(gridFactory);
        return true;
    }();
    (void)installed;
}

std::vector<DrawnAccessibilityElement*> ImageGridView::accessibilityTiles()
{
    std::vector<DrawnAccessibilityElement*> result;
    std::set<ItemID> visited;
    const int n = int(items.size());
    for (size_t i = 0; i < m_cells.size(); ++i) {
        const Cell& cell = m_cells[i];
        const ItemID id = cell.item->id();
        // Looking up a new id inserts an empty entry, filled just below; a known id keeps its
        // element, so clients see the same object across calls.
        auto& element = m_tileAXElements[id];
        if (!element)
            element = DrawnAccessibilityElement::make(this);
        const QString position = QString::number(i + 1);
        QString label = cell.item->name().isEmpty() ? QStringLiteral("Image ") + position : cell.item->name();
        label += QStringLiteral(", image ") + position + QStringLiteral(" of ") + QString::number(n);
        if (currentID == id)
            label += QStringLiteral(", displayed");
        if (selectedIDs.contains(id))
            label += QStringLiteral(", selected");
        if (cell.item->supportsPlayback())
            label += QStringLiteral(", animated");
        element->frameInView = cell.rect;
        element->labelText = label;
        element->helpText = selectionMode ? QStringLiteral("Press to toggle this image in the selection")
                                          : QStringLiteral("Press to view this image");
        element->isEnabled = true;
        // The press may come after the grid is destroyed, hence the guarded pointer. The id is
        // captured by value, so a reorder cannot redirect the press to another image.
        element->onPress = [grid = QPointer<ImageGridView>(this), id] {
            if (grid && grid->onActivate)
                grid->onActivate(id);
        };
        visited.insert(id);
        result.push_back(element.get());
    }
    // Elements whose id had no cell in this pass are dropped here.
    std::erase_if(m_tileAXElements, [&](const auto& entry) { return !visited.contains(entry.first); });
    return result;
}

} // namespace mosaro
