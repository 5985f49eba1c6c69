/*
 * Implements a clickable view that paints a glyph or title and reports itself to assistive clients
 * as a button. Pointer events keep a pressed flag, and a release inside the bounds ends in
 * performClick, the same route an accessibility press takes. That route toggles an on/off button
 * and then runs the owner's action. The owner's tooltip is stored apart from the one given to the
 * toolkit, so the setting can hide it without losing the text. Painting combines the enabled and
 * pressed states with the opacity of the ancestors.
 */
#include "canvas/HoverButton.h"

#include "platform/Fonts.h"
#include "stores/AppSettings.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QPainter>
#include <algorithm>

namespace mosaro {

namespace {

// Tells assistive clients that a hover button is a push button they can press.
class HoverButtonAccessible : public QAccessibleWidget
{
public:
    explicit HoverButtonAccessible(HoverButton* button)
        : QAccessibleWidget(button, QAccessible::Button)
    {
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction())
            static_cast<HoverButton*>(widget())->performClick();
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        auto* button = static_cast<HoverButton*>(widget());
        // Only on/off buttons report a checked state; a momentary one would otherwise be announced
        // as a checkbox-like control.
        if (button->buttonType() == HoverButton::ButtonType::onOff) {
            s.checkable = true;
            s.checked = button->state();
        }
        return s;
    }
};

QAccessibleInterface* accessibleFactory(const QString& className, QObject* object)
{
    // The static casts in the accessible class rely on this name test. Returning null lets Qt go
    // on to its other factories.
    if (className == QLatin1String("mosaro::HoverButton") && object && object->isWidgetType())
        return new HoverButtonAccessible(static_cast<HoverButton*>(object));
    return nullptr;
}

void installAccessibleFactory()
{
    // A function-local static runs its initializer once, so creating many buttons registers the
    // factory a single time.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    (void)installed;
}

} // namespace

HoverButton::HoverButton(QWidget* parent)
    : HoverButton(QRectF(), parent)
{
}

HoverButton::HoverButton(const QRectF& frame, QWidget* parent)
    : View(frame, parent)
{
    installAccessibleFactory();
    setFocusPolicy(Qt::NoFocus);
    setCornerRadius(cornerRadius);
}

void HoverButton::setToolTip(std::optional<QString> text)
{
    m_storedToolTip = std::move(text);
    if (m_storedToolTip) {
        setAccessibleName(*m_storedToolTip);
        setAccessibleDescription(*m_storedToolTip);
    }
    applyShownToolTip();
}

void HoverButton::refreshTooltipSetting()
{
    applyShownToolTip();
}

void HoverButton::applyShownToolTip()
{
    const bool show = AppSettings::shared().showTooltips();
    // An empty string removes the toolkit's tooltip, while the stored text stays ready for the
    // setting to be turned on again.
    QWidget::setToolTip(show && m_storedToolTip ? *m_storedToolTip : QString());
}

void HoverButton::setImage(GlyphRef image)
{
    m_image = std::move(image);
    update();
}

void HoverButton::setTitle(const QString& title)
{
    m_title = title;
    update();
}

void HoverButton::setContentTintColor(const QColor& color)
{
    m_tint = color;
    update();
}

// Changes the look without running the action, so owners can sync the button to their own state
// without a callback loop.
void HoverButton::setState(bool on)
{
    if (m_state == on)
        return;
    m_state = on;
    update();
}

void HoverButton::performClick()
{
    if (!isEnabled())
        return;
    // The toggle comes first so that an action reading state() sees the new value.
    if (m_buttonType == ButtonType::onOff)
        setState(!m_state);
    if (m_action)
        m_action();
}

void HoverButton::mouseDown(const PointerEvent&)
{
    if (!isEnabled())
        return;
    m_pressed = true;
    update();
}

void HoverButton::mouseDragged(const PointerEvent& event)
{
    // Leaving the bounds releases the pressed look and coming back restores it, so the user can
    // cancel by letting go outside.
    const bool inside = bounds().contains(event.location);
    if (inside != m_pressed) {
        m_pressed = inside;
        update();
    }
}

void HoverButton::mouseUp(const PointerEvent& event)
{
    const bool wasPressed = m_pressed;
    // Cleared before the click runs, so a repaint during the action doesn't show the button still
    // held down.
    m_pressed = false;
    update();
    if (wasPressed && bounds().contains(event.location))
        performClick();
}

void HoverButton::mouseEntered(const PointerEvent&)
{
    if (isEnabled())
        setBackgroundColor(QColor::fromRgbF(1, 1, 1, hoverAlpha));
}

void HoverButton::mouseExited(const PointerEvent&)
{
    // Not tied to the enabled state: a button disabled while the pointer is over it must still
    // lose its highlight.
    setBackgroundColor(Qt::transparent);
}

void HoverButton::changeEvent(QEvent* event)
{
    View::changeEvent(event);
    // Moving to another window re-reads the tooltip setting, as the platform button does.
    if (event->type() == QEvent::ParentChange)
        applyShownToolTip();
}

double HoverButton::ancestorAlpha() const
{
    // Starts at the parent, so the button's own alpha is not part of the product; parents at 0.5
    // and 0.8 give 0.4.
    double alpha = 1;
    for (const View* v = superview(); v; v = v->superview())
        alpha *= v->alphaValue();
    return alpha;
}

void HoverButton::draw(QPainter& painter, const QRectF& dirtyRect)
{
    // Set before the base class draws, so that its painting fades together with the content.
    painter.setOpacity(painter.opacity() * ancestorAlpha());
    View::draw(painter, dirtyRect);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor tint = m_tint;
    if (!isEnabled())
        tint.setAlphaF(tint.alphaF() * disabledContentAlpha);
    else if (m_pressed)
        tint = tint.darker(140);
    const QRectF area = bounds();
    if (m_image) {
        // Drawn at its own size, scaled down proportionally when the button is smaller.
        QSizeF size = m_image->size();
        // The 1.0 prevents enlarging: a 32 x 16 glyph in a 24 x 24 button gets 0.75 and is drawn
        // 24 x 12, centred.
        const double fit = std::min({1.0, area.width() / size.width(), area.height() / size.height()});
        size *= fit;
        const QRectF target(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2,
            size.width(), size.height());
        m_image->draw(painter, target, tint);
    } else if (!m_title.isEmpty()) {
        painter.setPen(tint);
        painter.setFont(Fonts::system(12));
        painter.drawText(area, Qt::AlignCenter, m_title);
    }
}

} // namespace mosaro
