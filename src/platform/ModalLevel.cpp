#include "platform/ModalLevel.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace mosaro::ModalLevel {

bool anyWindowKeptOnTop()
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.cbegin(), windows.cend(), [](const QWindow* window) {
        return window->isVisible() && (window->type() == Qt::Window || window->type() == Qt::Dialog)
            && window->flags().testFlag(Qt::WindowStaysOnTopHint);
    });
}

void keepAboveWindowsOnTop(QWidget* dialog)
{
    // A widget flag, set before the dialog has a window of its own: making that window early
    // would make native windows of the dialog's siblings, the views of its board window.
    if (!dialog->isVisible() && anyWindowKeptOnTop())
        dialog->setWindowFlag(Qt::WindowStaysOnTopHint);
}

} // namespace mosaro::ModalLevel
