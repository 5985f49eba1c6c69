#include "platform/X11InputShape.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace mosaro::X11InputShape {

void reset(QWindow* window)
{
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = app ? app->display() : nullptr;
    if (!display || !window || !window->handle())
        return;
    // Input shapes came with version 1.1 of the extension.
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XShapeQueryExtension(display, &eventBase, &errorBase) || !XShapeQueryVersion(display, &major, &minor)
        || (major == 1 && minor < 1))
        return;
    // No mask: the input shape is the window's own bounds again. Xlib shares Qt's connection, so
    // this follows the rectangle Qt has just asked for.
    XShapeCombineMask(display, ::Window(window->winId()), ShapeInput, 0, 0, None, ShapeSet);
    XFlush(display);
}

} // namespace mosaro::X11InputShape
