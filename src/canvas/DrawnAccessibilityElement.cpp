/*
 * Answers assistive clients from the element's public fields, so a change to a field shows in the
 * next query. Geometry, window and parent are reached through the guarded view pointer and become
 * empty or null once the view is destroyed. A press by action name enters at doAction and reaches
 * onPress through accessibilityPerformPress.
 */
#include "canvas/DrawnAccessibilityElement.h"

#include <QWidget>
#include <QWindow>

namespace mosaro {

void DrawnAccessibilityElement::Deleter::operator()(DrawnAccessibilityElement* element) const
{
    // Registering an unregistered element first lets the registry delete every element alike.
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(element));
}

DrawnAccessibilityElement::Ptr DrawnAccessibilityElement::make(QWidget* parent)
{
    return Ptr(new DrawnAccessibilityElement(parent));
}

QRect DrawnAccessibilityElement::accessibilityFrame() const
{
    // The window handle is null until the top-level widget has a native window.
    if (!parentView || !parentView->window()->windowHandle())
        return {};
    const QRectF r = frameInView;
    // Corner and size are rounded separately: x 10.4 with width 20.4 gives 10 and 20.
    const QPoint topLeft = parentView->mapToGlobal(r.topLeft().toPoint());
    return QRect(topLeft, r.size().toSize());
}

QStringList DrawnAccessibilityElement::accessibilityActionNames() const
{
    // A disabled element with an action still lists it; only performing it is refused.
    if (!onPress)
        return {};
    return {QAccessibleActionInterface::pressAction()};
}

bool DrawnAccessibilityElement::accessibilityPerformPress()
{
    if (!isEnabled || !onPress)
        return false;
    onPress();
    return true;
}

QWindow* DrawnAccessibilityElement::window() const
{
    return parentView ? parentView->window()->windowHandle() : nullptr;
}

QAccessibleInterface* DrawnAccessibilityElement::parent() const
{
    return parentView ? QAccessible::queryAccessibleInterface(parentView.data()) : nullptr;
}

QString DrawnAccessibilityElement::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name:
        return labelText;
    case QAccessible::Description:
    case QAccessible::Help:
        return helpText.value_or(QString());
    default:
        return {};
    }
}

QAccessible::State DrawnAccessibilityElement::state() const
{
    QAccessible::State s;
    s.disabled = !isEnabled;
    s.invisible = !parentView;
    return s;
}

void* DrawnAccessibilityElement::interface_cast(QAccessible::InterfaceType type)
{
    // The cast matters because the class has two bases: the void pointer must hold the address of
    // the action base, not of the whole object.
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

void DrawnAccessibilityElement::doAction(const QString& actionName)
{
    if (actionName == QAccessibleActionInterface::pressAction())
        accessibilityPerformPress();
}

} // namespace mosaro
