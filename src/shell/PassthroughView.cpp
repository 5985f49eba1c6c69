/*
 * Makes a view transparent to mouse events; the parent-only constructor delegates with an empty
 * frame.
 */
#include "shell/PassthroughView.h"

namespace mosaro {

PassthroughView::PassthroughView(QWidget* parent)
    : PassthroughView(QRectF(), parent)
{
}

PassthroughView::PassthroughView(const QRectF& frame, QWidget* parent)
    : View(frame, parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

} // namespace mosaro
