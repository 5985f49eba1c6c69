/*
 * Works out the largest client area a dialog may take on a screen by taking a window frame's
 * margins off the screen's available area.
 */
#include "platform/DialogFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace mosaro::DialogFit {

QSize room(const QWidget* over)
{
    const QWidget* window = over ? over->window() : nullptr;
    const QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    QMargins frame = usualFrame;
    if (window && window->isVisible() && !window->isFullScreen()) {
        const QRect outer = window->frameGeometry();
        const QRect inner = window->geometry();
        const QMargins framed(inner.left() - outer.left(), inner.top() - outer.top(),
            outer.right() - inner.right(), outer.bottom() - inner.bottom());
        // Margins that are all zero say nothing about the frame, so the usual one stays.
        if (!framed.isNull())
            frame = framed;
    }
    // An available area of 1920 by 1040 less the usual frame leaves 1912 by 1006.
    return screen->availableGeometry().size().shrunkBy(frame);
}

} // namespace mosaro::DialogFit
