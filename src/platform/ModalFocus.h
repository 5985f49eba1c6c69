#pragma once

#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

namespace mosaro {

// Keeps the keys with a modal window while it runs. The window system may hand the focus to a
// window that the modal one blocks as it comes up (the board window it is held for, brought to
// the front just before, or an older dialog of that window), and every key typed there would be
// dropped: the focus goes back to the modal window once it can take it.
class ModalFocus : public QObject
{
public:
    // Watches from now until it is destroyed; make it after the dialog's flags are set and before
    // it runs.
    explicit ModalFocus(QWidget* dialog);

    // Whether the modal window keeps `window` from input: an application-modal one every other
    // window, a window-modal one the windows of its own family; neither the windows held for it.
    static bool blocks(const QWindow* modal, const QWindow* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reclaim(const QWindow* focus);

    QPointer<QWidget> m_dialog;
    bool m_watchingHandle = false;
};

} // namespace mosaro
