#pragma once

#include "canvas/Glyph.h"
#include "platform/View.h"

#include <functional>

namespace mosaro {

// The round "add images" button the board canvas shows in its lower-left corner while the board is
// empty: a photo-with-plus symbol in a faint disc whose border lights up in the accent colour while
// the pointer is over it, enabled or not. Its press runs the action the canvas gives it.
class AddImagesButton : public View
{
    Q_OBJECT
public:
    static constexpr double symbolPointSize = 22;
    static constexpr double borderWidth = 1;

    explicit AddImagesButton(QWidget* parent = nullptr);

    void setAction(std::function<void()> action) { m_action = std::move(action); }
    void applyAppearance(bool hovered);
    bool isHoveredForTesting() const { return m_hovered; }
    void performClick();

    void layout() override;
    void mouseDown(const PointerEvent& event) override;
    void mouseUp(const PointerEvent& event) override;
    void mouseEntered(const PointerEvent& event) override;
    void mouseExited(const PointerEvent& event) override;

protected:
    void draw(QPainter& painter, const QRectF& dirtyRect) override;

private:
    GlyphRef m_symbol;
    bool m_hovered = false;
    bool m_pressed = false;
    std::function<void()> m_action;
};

} // namespace mosaro
