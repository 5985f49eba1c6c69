#pragma once

#include "platform/Window.h"

namespace mosaro {

// The board window. Notes whether the last left press arrived while the window was not key (so
// the views can keep that activating click out of a double click), and leaves full screen on an
// Escape that nothing else took.
class MosaroWindow : public Window
{
    Q_OBJECT
public:
    explicit MosaroWindow(QSizeF contentSize);

    // The press as the window system delivers it, before any view sees it; the check modes call
    // it directly.
    void sendPress(bool leftButton, bool windowWasKey);

protected:
    void willDeliverPress(const QMouseEvent& event, bool wasKey) override;
    void cancelOperation() override;
};

} // namespace mosaro
