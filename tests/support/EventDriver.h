#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

namespace mosaro::fixtures {

// Sends real toolkit mouse and key events to one widget, so the application's key filter and the
// view's own event translation run as they do for a person. Each press is a fresh click, far in
// time from the last; several buttons may be held at once.
class EventDriver
{
public:
    explicit EventDriver(QWidget* target)
        : m_target(target)
    {
    }

    void press(QPointF p, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {})
    {
        m_clock += 5000;
        m_held |= button;
        mouse(QEvent::MouseButtonPress, p, button, modifiers);
    }
    void drag(QPointF p, Qt::KeyboardModifiers modifiers = {})
    {
        m_clock += 16;
        mouse(QEvent::MouseMove, p, Qt::NoButton, modifiers);
    }
    void release(QPointF p, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {})
    {
        m_clock += 16;
        m_held &= ~Qt::MouseButtons(button);
        mouse(QEvent::MouseButtonRelease, p, button, modifiers);
    }
    void dragFromTo(QPointF from, QPointF to, Qt::KeyboardModifiers modifiers = {})
    {
        press(from, Qt::LeftButton, modifiers);
        for (int i = 1; i <= 4; ++i)
            drag(from + (to - from) * (i / 4.0), modifiers);
        release(to, Qt::LeftButton, modifiers);
    }

    void keyPress(Qt::Key key, const QString& text = {}, Qt::KeyboardModifiers modifiers = {})
    {
        this->key(QEvent::KeyPress, key, text, modifiers);
    }
    void keyRelease(Qt::Key key, const QString& text = {}, Qt::KeyboardModifiers modifiers = {})
    {
        this->key(QEvent::KeyRelease, key, text, modifiers);
    }

private:
    void mouse(QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
    {
        QMouseEvent event(type, p, m_target->mapToGlobal(p), button, m_held, modifiers);
        event.setTimestamp(ulong(m_clock));
        QApplication::sendEvent(m_target, &event);
    }
    void key(QEvent::Type type, Qt::Key key, const QString& text, Qt::KeyboardModifiers modifiers)
    {
        QKeyEvent event(type, key, modifiers, text);
        QApplication::sendEvent(m_target, &event);
    }

    QPointer<QWidget> m_target;
    double m_clock = 100000;
    Qt::MouseButtons m_held = Qt::NoButton;
};

} // namespace mosaro::fixtures
