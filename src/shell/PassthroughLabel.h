#pragma once

#include "platform/Label.h"

namespace mosaro {

// A text label that the pointer passes through to the views below (the status, item-count and
// toast labels over the board).
class PassthroughLabel : public Label
{
    Q_OBJECT
public:
    explicit PassthroughLabel(QWidget* parent = nullptr);
    explicit PassthroughLabel(const QRectF& frame, QWidget* parent = nullptr);
};

} // namespace mosaro
