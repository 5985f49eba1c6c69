/*
 * Builds a text label that shows a pointing hand and runs a caller-supplied callback, if one is
 * set, on each mouse press.
 */
#include "shell/AboutTitleField.h"

#include <QAccessible>
#include <QMouseEvent>

namespace mosaro {

AboutTitleField::AboutTitleField(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setTextInteractionFlags(Qt::NoTextInteraction);
    setCursor(Qt::PointingHandCursor);
    setAccessibleDescription(QStringLiteral("link"));
}

void AboutTitleField::mousePressEvent(QMouseEvent* event)
{
    if (onClick)
        onClick();
    event->accept();
}

} // namespace mosaro
