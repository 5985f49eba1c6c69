/*
 * Makes a label transparent to mouse events; the parent-only constructor delegates with an empty
 * frame, so both set the attribute.
 */
#include "shell/PassthroughLabel.h"

namespace mosaro {

PassthroughLabel::PassthroughLabel(QWidget* parent)
    : PassthroughLabel(QRectF(), parent)
{
}

PassthroughLabel::PassthroughLabel(const QRectF& frame, QWidget* parent)
    : Label(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFrame(frame);
}

} // namespace mosaro
