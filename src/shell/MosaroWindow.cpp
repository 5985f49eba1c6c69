/*
 * Hands the key state from before a left press to the click-activation flag, and lets the cancel
 * operation end full screen.
 */
#include "shell/MosaroWindow.h"

#include <QMouseEvent>

namespace mosaro {

MosaroWindow::MosaroWindow(QSizeF contentSize)
    : Window(contentSize)
{
}

void MosaroWindow::sendPress(bool leftButton, bool windowWasKey)
{
    // Other buttons leave the flag as the last left press set it.
    if (leftButton)
        setClickActivatedWindow(!windowWasKey);
}

void MosaroWindow::willDeliverPress(const QMouseEvent& event, bool wasKey)
{
    sendPress(event.button() == Qt::LeftButton, wasKey);
}

void MosaroWindow::cancelOperation()
{
    if (styleIncludesFullScreen())
        toggleFullScreen();
}

} // namespace mosaro
