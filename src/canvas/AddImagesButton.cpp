#include "canvas/AddImagesButton.h"

#include "canvas/ToolbarIcons.h"
#include "platform/Appearance.h"

#include <QPainter>

namespace mosaro {

AddImagesButton::AddImagesButton(QWidget* parent)
    : View(parent)
    , m_symbol(ToolbarIcons::image("photo.badge.plus"))
{
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Add images"));
    applyAppearance(false);
}

void AddImagesButton::applyAppearance(bool hovered)
{
    m_hovered = hovered;
    setBackgroundColor(QColor::fromRgbF(1, 1, 1, hovered ? 0.1 : 0.05));
    setBorder(borderWidth,
        hovered ? Appearance::color(Appearance::NamedColor::controlAccent) : QColor::fromRgbF(1, 1, 1, 0.14));
}

void AddImagesButton::layout()
{
    // A capsule, which the canvas's square frame makes a circle.
    setCornerRadius(bounds().height() / 2);
}

void AddImagesButton::performClick()
{
    if (isEnabled() && m_action)
        m_action();
}

void AddImagesButton::mouseDown(const PointerEvent&)
{
    m_pressed = true;
    update();
}

void AddImagesButton::mouseUp(const PointerEvent& event)
{
    const bool wasPressed = m_pressed;
    m_pressed = false;
    update();
    if (wasPressed && bounds().contains(event.location))
        performClick();
}

void AddImagesButton::mouseEntered(const PointerEvent&)
{
    applyAppearance(true);
}

void AddImagesButton::mouseExited(const PointerEvent&)
{
    applyAppearance(false);
}

void AddImagesButton::draw(QPainter& painter, const QRectF& dirtyRect)
{
    View::draw(painter, dirtyRect);
    if (!m_symbol)
        return;
    // A symbol at a point size is a little wider than the size itself; 26 points across reads as
    // the 22-point symbol, scaled down when the button is smaller.
    const double side = std::min({symbolPointSize * 1.18, bounds().width(), bounds().height()});
    const QRectF target(bounds().center().x() - side / 2, bounds().center().y() - side / 2, side, side);
    QColor tint = QColor::fromRgbF(1, 1, 1, 0.92);
    if (m_pressed)
        tint = tint.darker(140);
    painter.setRenderHint(QPainter::Antialiasing);
    m_symbol->draw(painter, target, tint);
}

} // namespace mosaro
