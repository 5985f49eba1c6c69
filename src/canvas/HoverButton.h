#pragma once

#include "canvas/Glyph.h"
#include "platform/View.h"

#include <QColor>
#include <QString>
#include <functional>
#include <optional>

namespace mosaro {

// The borderless button of the board window's toolbars and bars: a glyph (or a title) in a tint,
// a rounded highlight while the pointer is over it and enabled, and a tooltip that shows only
// while the "showTooltips" setting is on but always reads back and always labels the button for
// assistive clients. Owners give it its glyph, title, type, tint and action. It never takes the
// keyboard focus.
class HoverButton : public View
{
    Q_OBJECT
public:
    enum class ButtonType { momentary, onOff };

    static constexpr double cornerRadius = 5;
    static constexpr double hoverAlpha = 0.16;
    // A disabled button draws its content at this fraction of its tint's alpha.
    static constexpr double disabledContentAlpha = 0.35;

    explicit HoverButton(QWidget* parent = nullptr);
    explicit HoverButton(const QRectF& frame, QWidget* parent = nullptr);

    // The tooltip text the owner gave, whatever the tooltip setting. Setting a text also makes it
    // the accessibility label and help; setting none leaves those as they were.
    std::optional<QString> toolTip() const { return m_storedToolTip; }
    void setToolTip(std::optional<QString> text);
    // Shows or hides the stored text by the current setting; called after the setting changes.
    void refreshTooltipSetting();
    // The tooltip the toolkit would show now; empty while tooltips are off.
    QString shownToolTip() const { return QWidget::toolTip(); }

    GlyphRef image() const { return m_image; }
    void setImage(GlyphRef image);
    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QColor contentTintColor() const { return m_tint; }
    void setContentTintColor(const QColor& color);
    ButtonType buttonType() const { return m_buttonType; }
    void setButtonType(ButtonType type) { m_buttonType = type; }
    // On or off for an on/off button; a press toggles it before the action runs.
    bool state() const { return m_state; }
    void setState(bool on);
    void setAction(std::function<void()> action) { m_action = std::move(action); }
    bool isHighlightedForTesting() const
    {
        return backgroundColor().isValid() && backgroundColor().alpha() > 0;
    }

    // As a click would: toggles an on/off button and runs the action, when enabled.
    void performClick();

    void mouseDown(const PointerEvent& event) override;
    void mouseDragged(const PointerEvent& event) override;
    void mouseUp(const PointerEvent& event) override;
    void mouseEntered(const PointerEvent& event) override;
    void mouseExited(const PointerEvent& event) override;

protected:
    void draw(QPainter& painter, const QRectF& dirtyRect) override;
    void changeEvent(QEvent* event) override;

private:
    void applyShownToolTip();
    // Faded ancestors fade their buttons too, as a layer tree would.
    double ancestorAlpha() const;

    std::optional<QString> m_storedToolTip;
    GlyphRef m_image;
    QString m_title;
    QColor m_tint{255, 255, 255, 242};
    ButtonType m_buttonType = ButtonType::momentary;
    bool m_state = false;
    bool m_pressed = false;
    std::function<void()> m_action;
};

} // namespace mosaro
