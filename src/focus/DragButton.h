#pragma once

#include "canvas/HoverButton.h"

#include <QPointF>
#include <functional>
#include <variant>

namespace mosaro {

// A toolbar button that is clicked or dragged: a press that travels more than 2 points becomes a
// drag reported continuously, a press released without such a move is a click, and every release
// ends the press. It keeps the state of the current press; points are window points.
class DragButton : public HoverButton
{
    Q_OBJECT
public:
    explicit DragButton(QWidget* parent = nullptr);

    static constexpr double dragThreshold = 2;

    // (press point, current point, Shift held) for each drag event once the press is a drag.
    std::function<void(QPointF, QPointF, bool)> onDrag;
    // (Shift held) at the release of a press that never became a drag.
    std::function<void(bool)> onClick;
    // At every release.
    std::function<void()> onEnd;

    struct Idle
    {
    };
    struct Pressed
    {
        QPointF start;
    };
    struct Dragging
    {
        QPointF start;
    };
    using DragState = std::variant<Idle, Pressed, Dragging>;
    const DragState& dragState() const { return m_dragState; }

    // The press tracking is this button's own: it never runs an action and never highlights a
    // press; the hover highlight and tooltip stay.
    void mouseDown(const PointerEvent& event) override;
    void mouseDragged(const PointerEvent& event) override;
    void mouseUp(const PointerEvent& event) override;

private:
    DragState m_dragState = Idle{};
};

} // namespace mosaro
