/*
 * Accepts left-button and wheel events, which stops Qt passing them to the parent widget, and
 * ignores other mouse buttons so that they do travel on.
 */
#include "focus/BottomBarView.h"

#include <QMouseEvent>
#include <QWheelEvent>

namespace mosaro {

namespace {

void keepLeftOnly(QMouseEvent* event)
{
    // A move event carries NoButton as its button, so a drag is recognised by the buttons held
    // down; with left and right both held it counts as left.
    const bool left = event->button() == Qt::LeftButton
        || (event->button() == Qt::NoButton && (event->buttons() & Qt::LeftButton));
    if (left)
        event->accept();
    else
        event->ignore();
}

} // namespace

BottomBarView::BottomBarView(QWidget* parent)
    : View(parent)
{
    setBackgroundColor(QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.94f));
    setCornerRadius(7);
    setBorder(1, QColor::fromRgbF(1, 1, 1, 0.14f));
}

void BottomBarView::mousePressEvent(QMouseEvent* event)
{
    keepLeftOnly(event);
}

void BottomBarView::mouseReleaseEvent(QMouseEvent* event)
{
    keepLeftOnly(event);
}

void BottomBarView::mouseMoveEvent(QMouseEvent* event)
{
    keepLeftOnly(event);
}

void BottomBarView::mouseDoubleClickEvent(QMouseEvent* event)
{
    keepLeftOnly(event);
}

void BottomBarView::wheelEvent(QWheelEvent* event)
{
    event->accept();
}

} // namespace mosaro
