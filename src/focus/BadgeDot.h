#pragma once

#include "platform/View.h"

namespace mosaro {

// The small accent dot on the Focus view's flip button while the image is mirrored. The pointer
// passes through it to the button.
class BadgeDot : public View
{
    Q_OBJECT
public:
    explicit BadgeDot(QWidget* parent = nullptr)
        : View(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
};

} // namespace mosaro
