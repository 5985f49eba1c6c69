/*
 * Exposes the canvas's painted hover buttons to assistive clients, which could otherwise find only
 * real child widgets. A factory registered with Qt wraps each canvas in an accessible object that
 * appends the drawn buttons to the widget children. Each query for those buttons goes back to the
 * canvas, which refreshes a cached element per control from the current selection and layout.
 * Pressing an element leads back to the canvas, which edits the image through the host.
 */
#include "canvas/BoardView.h"

#include "board/BoardOperations.h"
#include "board/Scene.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <algorithm>
#include <set>

namespace mosaro {

namespace {

// The canvas as assistive clients see it: its child widgets followed by its drawn hover buttons.
class BoardViewAccessible : public QAccessibleWidget
{
public:
    explicit BoardViewAccessible(BoardView* view)
        : QAccessibleWidget(view, QAccessible::Client)
    {
    }

    int childCount() const override { return QAccessibleWidget::childCount() + int(controls().size()); }

    QAccessibleInterface* child(int index) const override
    {
        // Widget children take the first indices: with 2 of them, index 2 is the first drawn
        // button and index 3 the second. indexOfChild must keep the same offset.
        const int base = QAccessibleWidget::childCount();
        if (index < base)
            return QAccessibleWidget::child(index);
        const auto elements = controls();
        const size_t k = size_t(index - base);
        return k < elements.size() ? elements[k] : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto elements = controls();
        const auto it = std::find(elements.begin(), elements.end(), child);
        if (it != elements.end())
            return QAccessibleWidget::childCount() + int(it - elements.begin());
        return QAccessibleWidget::indexOfChild(child);
    }

private:
    std::vector<DrawnAccessibilityElement*> controls() const
    {
        // Asking for the list also updates the canvas's element cache, so even a plain count can
        // add or drop elements. The cast holds because the factory builds this object for a
        // BoardView only.
        return static_cast<BoardView*>(widget())->accessibilityImageControls();
    }
};

QAccessibleInterface* boardViewFactory(const QString&, QObject* object)
{
    // Null for other objects lets Qt go on to its other factories.
    if (auto* view = qobject_cast<BoardView*>(object))
        return new BoardViewAccessible(view);
    return nullptr;
}

} // namespace

void BoardView::installAccessibility()
{
    // The static initializer runs once per process, so repeated calls register nothing more.
    static const bool installed = [] {
        QAccessible::installFactory(boardViewFactory);
        return true;
    }();
    (void)installed;
}

std::vector<DrawnAccessibilityElement*> BoardView::accessibilityImageControls()
{
    std::vector<DrawnAccessibilityElement*> result;
    const auto owner = controlOwnerID();
    const BoardItemPtr item = owner ? scene->item(*owner) : nullptr;
    if (!item) {
        m_controlAXElements.clear();
        return result;
    }
    std::set<ItemControl> visited;
    for (const auto& entry : controlRects(*item)) {
        // A named copy: clang 14 cannot capture a structured binding in the lambda below.
        const ItemControl control = entry.first;
        const auto& rect = entry.second;
        if (control == ItemControl::move)
            continue;
        // The cached element is reused while its control stays shown, so its pointer stays the
        // same between queries; indexOfChild compares pointers.
        auto& element = m_controlAXElements[control];
        if (!element)
            element = DrawnAccessibilityElement::make(this);
        element->frameInView = rect;
        element->labelText = ItemControls::tooltip(control);
        element->helpText = ItemControls::tooltip(control);
        element->isEnabled = control != ItemControl::resetImage || item->hasImageTransformChanges();
        // The guarded pointer turns a press after the canvas is gone into a no-op.
        element->onPress = [view = QPointer<BoardView>(this), control] {
            if (view)
                view->activateAccessibilityControl(control);
        };
        visited.insert(control);
        result.push_back(element.get());
    }
    std::erase_if(m_controlAXElements, [&](const auto& entry) { return !visited.contains(entry.first); });
    return result;
}

void BoardView::activateAccessibilityControl(ItemControl control)
{
    const auto owner = controlOwnerID();
    const BoardItemPtr item = owner ? scene->item(*owner) : nullptr;
    // Everything is checked anew, since the selection or lock may have changed after the element
    // was handed out.
    if (!item || !m_host || control == ItemControl::move)
        return;
    if (control == ItemControl::resetImage && !item->hasImageTransformChanges())
        return;
    m_host->edit(item, [control](BoardItem& image) {
        switch (control) {
        case ItemControl::zoom:
            // Zoom comes before the clamp, so the offset is limited with the new zoom in place.
            image.setContentZoom(
                BoardOperations::zoomedContent(image.contentZoom(), BoardOperations::contentZoomInFactor));
            image.clampContentOffset();
            image.syncFocusFromBoard();
            break;
        case ItemControl::rotate:
            // The step adds to the current angle, so repeated presses keep turning the image.
            image.setRotation(image.rotation() + BoardOperations::rotationStep);
            image.syncFocusFromBoard();
            break;
        case ItemControl::flip:
            image.setFlipX(!image.flipX());
            image.syncFocusFromBoard();
            break;
        case ItemControl::resetImage:
            image.resetImageTransform();
            break;
        case ItemControl::move:
            break;
        }
    });
}

} // namespace mosaro
