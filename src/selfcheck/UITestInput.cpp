#include "selfcheck/UITestInput.h"

#include "canvas/BoardView.h"
#include "focus/FocusView.h"
#include "platform/ClickCounter.h"
#include "platform/EventClock.h"
#include "shell/BoardController.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>
#include <algorithm>
#include <utility>

namespace mosaro {

namespace {

// Stamped with the clock the views compare real events with, so click counting and gesture
// timing treat the synthetic ones alike.
quint64 eventTimestamp()
{
    return quint64(EventClock::now() * 1000.0);
}

// A view's own coordinates are y-up unless it is flipped; the conversion is its own inverse.
QPointF widgetPoint(const View& view, QPointF viewPoint)
{
    return view.pointFromWidget(viewPoint);
}

void sendMouse(View& view, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons,
    Qt::KeyboardModifiers modifiers, int clicks = 0)
{
    const QPointF local = widgetPoint(view, at);
    const QPointF global = view.mapToGlobal(local);
    QMouseEvent event(type, local, local, global, button, buttons, modifiers);
    const quint64 timestamp = eventTimestamp();
    event.setTimestamp(timestamp);
    // A press counts as the click it is declared to be, whatever press came before it, while the
    // count still goes through the view's own translation.
    if (clicks > 0)
        ClickCounter::shared().prime(clicks, MouseButton::left, global, double(timestamp) / 1000.0);
    QCoreApplication::sendEvent(&view, &event);
}

// One pointer event of the checks' kinds on a view.
void sendPointer(View& view, UITestInput::Mouse type, QPointF at, int clicks, Qt::KeyboardModifiers modifiers)
{
    switch (type) {
    case UITestInput::Mouse::leftDown:
        sendMouse(view, clicks >= 2 ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, at,
            Qt::LeftButton, Qt::LeftButton, modifiers, std::max(1, clicks));
        return;
    case UITestInput::Mouse::leftUp:
        sendMouse(view, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, modifiers);
        return;
    case UITestInput::Mouse::moved:
        sendMouse(view, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, modifiers);
        return;
    case UITestInput::Mouse::leftDragged:
        sendMouse(view, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, modifiers);
        return;
    }
}

} // namespace

UITestInput::UITestInput(BoardController& controller)
    : m_controller(controller)
{
}

void UITestInput::mouse(Mouse type, QPointF at, int clicks, Qt::KeyboardModifiers modifiers)
{
    if (BoardView* board = m_controller.board())
        sendPointer(*board, type, at, clicks, modifiers);
}

void UITestInput::focusMouse(Mouse type, QPointF at, int clicks, Qt::KeyboardModifiers modifiers)
{
    if (FocusView* focus = m_controller.focusView())
        sendPointer(*focus, type, at, clicks, modifiers);
}

void UITestInput::focusMouseMoved(QPointF at)
{
    focusMouse(Mouse::moved, at);
}

void UITestInput::rightClick(View& view, QPointF at)
{
    QWidget* window = view.window();
    QWindow* handle = window ? window->windowHandle() : nullptr;
    if (!handle)
        return;
    const QPointF local = view.mapTo(window, widgetPoint(view, at));
    const QPointF global = window->mapToGlobal(local);
    for (const auto& [type, buttons] :
        {std::pair{QEvent::MouseButtonPress, Qt::MouseButtons(Qt::RightButton)},
            std::pair{QEvent::MouseButtonRelease, Qt::MouseButtons(Qt::NoButton)}}) {
        QMouseEvent event(type, local, local, global, Qt::RightButton, buttons, Qt::NoModifier);
        event.setTimestamp(eventTimestamp());
        QCoreApplication::sendEvent(handle, &event);
    }
}

QWidget* UITestInput::keyTarget(View* target) const
{
    if (auto* focus = qobject_cast<FocusView*>(target))
        return focus;
    if (auto* board = qobject_cast<BoardView*>(target))
        return board;
    return m_controller.board();
}

void UITestInput::key(
    Qt::Key key, const QString& text, View* target, Qt::KeyboardModifiers modifiers, bool isRepeat)
{
    QWidget* receiver = keyTarget(target);
    if (!receiver)
        return;
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text, isRepeat);
    event.setTimestamp(eventTimestamp());
    QCoreApplication::sendEvent(receiver, &event);
}

void UITestInput::keyUp(Qt::Key key, const QString& text, View* target)
{
    // A release always goes to the Focus view or the board canvas, whatever else was named.
    QWidget* receiver
        = qobject_cast<FocusView*>(target) ? static_cast<QWidget*>(target) : m_controller.board();
    if (!receiver)
        return;
    QKeyEvent event(QEvent::KeyRelease, key, Qt::NoModifier, text);
    event.setTimestamp(eventTimestamp());
    QCoreApplication::sendEvent(receiver, &event);
}

} // namespace mosaro
