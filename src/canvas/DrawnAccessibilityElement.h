#pragma once

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace mosaro {

// Stands for a control that a view only draws (a hover button of the canvas, a tile of the Focus
// grid), so assistive clients can see it, read it and press it. It keeps the control's rectangle
// in its view's coordinates and reports it on the screen; it never keeps the view alive.
class DrawnAccessibilityElement : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    // Assistive clients may hold the element in the toolkit's registry, which alone may delete it.
    struct Deleter
    {
        void operator()(DrawnAccessibilityElement* element) const;
    };
    using Ptr = std::unique_ptr<DrawnAccessibilityElement, Deleter>;

    // The only way to make one: an element always belongs to the view that draws its control.
    static Ptr make(QWidget* parent);

    QPointer<QWidget> parentView;
    QRectF frameInView;
    QAccessible::Role roleValue = QAccessible::Button;
    QString labelText;
    std::optional<QString> helpText;
    bool isEnabled = true;
    std::function<void()> onPress;

    QAccessible::Role accessibilityRole() const { return roleValue; }
    QString accessibilityLabel() const { return labelText; }
    std::optional<QString> accessibilityHelp() const { return helpText; }
    QWidget* accessibilityParent() const { return parentView.data(); }
    // The rectangle on the screen; empty while the view is gone or has never been shown.
    QRect accessibilityFrame() const;
    QStringList accessibilityActionNames() const;
    // False, running nothing, while disabled or without an action.
    bool accessibilityPerformPress();

    // QAccessibleInterface
    bool isValid() const override { return true; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override { }
    QRect rect() const override { return accessibilityFrame(); }
    QAccessible::Role role() const override { return roleValue; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleActionInterface
    QStringList actionNames() const override { return accessibilityActionNames(); }
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    explicit DrawnAccessibilityElement(QWidget* parent)
        : parentView(parent)
    {
    }
};

} // namespace mosaro
