#include "platform/ModalFocus.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace mosaro {

namespace {

const QWindow* above(const QWindow* window)
{
    return window->parent() ? window->parent() : window->transientParent();
}

} // namespace

ModalFocus::ModalFocus(QWidget* dialog)
    : m_dialog(dialog)
{
    if (!dialog)
        return;
    // The native window comes with the showing; it is watched from then on.
    dialog->installEventFilter(this);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) { reclaim(focus); });
}

bool ModalFocus::blocks(const QWindow* modal, const QWindow* window)
{
    if (!modal || !window || window == modal || modal->isAncestorOf(window, QWindow::IncludeTransients))
        return false;
    if (modal->modality() == Qt::ApplicationModal)
        return true;
    if (modal->modality() != Qt::WindowModal)
        return false;
    for (const QWindow* w = window; w; w = above(w))
        for (const QWindow* m = modal; m; m = above(m))
            if (m == w)
                return true;
    return false;
}

bool ModalFocus::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_dialog && event->type() == QEvent::Show && !m_watchingHandle) {
        if (QWindow* handle = m_dialog->windowHandle()) {
            handle->installEventFilter(this);
            m_watchingHandle = true;
        }
    } else if (m_dialog && watched == m_dialog->windowHandle() && event->type() == QEvent::Expose) {
        reclaim(QGuiApplication::focusWindow());
    }
    return false;
}

void ModalFocus::reclaim(const QWindow* focus)
{
    if (!m_dialog || !m_dialog->isVisible())
        return;
    QWindow* mine = m_dialog->windowHandle();
    // Only the newest modal window takes the keys, once it is on the screen; focus that left the
    // program stays where the person put it.
    if (!mine || !mine->isExposed() || QGuiApplication::modalWindow() != mine || !blocks(mine, focus))
        return;
    // Once the window system is done with the change under way.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_dialog && m_dialog->isVisible()
                && QGuiApplication::modalWindow() == m_dialog->windowHandle()
                && QGuiApplication::focusWindow() != m_dialog->windowHandle())
                m_dialog->activateWindow();
        },
        Qt::QueuedConnection);
}

} // namespace mosaro
