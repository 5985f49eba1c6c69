#pragma once

#include "platform/View.h"

namespace mosaro {

// A plain view that the pointer passes through to the views below (the toast plate).
class PassthroughView : public View
{
    Q_OBJECT
public:
    explicit PassthroughView(QWidget* parent = nullptr);
    explicit PassthroughView(const QRectF& frame, QWidget* parent = nullptr);
};

} // namespace mosaro
