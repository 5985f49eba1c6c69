/*
 * Blocks the caller in a nested event loop until the polled work is finished, in two phases that
 * share one loop and one poll timer. The first phase shows nothing and holds user input back; if
 * it runs out, the second puts up the progress box and runs the same loop again. Cancelling leaves
 * the loop as finishing does, so the result is worked out afterwards.
 */
#include "platform/ProgressWait.h"

#include "platform/ModalFocus.h"
#include "platform/ModalLevel.h"
#include "platform/NestedEventLoop.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace mosaro {

bool ProgressWait::run(QWidget* parent) const
{
    if (finished())
        return true;
    const NestedEventLoop::Scope nested;
    QEventLoop loop;
    std::unique_ptr<QProgressDialog> box;
    bool cancelled = false;
    const auto show = [&] {
        const Progress now = progress();
        // The maximum stays at least 1, as a range of 0 to 0 would show a busy bar. With done 5
        // and total 0 the bar stands at 1 of 1.
        box->setMaximum(std::max(1, now.total));
        box->setValue(std::clamp(now.done, 0, box->maximum()));
        box->setLabelText(now.text);
    };
    QTimer poll;
    poll.setInterval(pollIntervalMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (finished())
            loop.quit();
        else if (box)
            show();
    });
    poll.start();

    // A short wait neither shows a box nor lets input through to a board that is being saved.
    bool waited = false;
    // Tied to the loop, so a shot still pending when the function returns is dropped and cannot
    // touch its locals.
    QTimer::singleShot(showAfterMs, &loop, [&] {
        waited = true;
        loop.quit();
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (finished())
        return true;
    // Otherwise the application is quitting.
    if (!waited)
        return false;

    box = std::make_unique<QProgressDialog>(parent);
    box->setWindowTitle(title);
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    ModalLevel::keepAboveWindowsOnTop(box.get());
    box->setCancelButtonText(QStringLiteral("Cancel"));
    box->setMinimumDuration(0);
    // Reaching the maximum must not close or reset the box: done may equal total before finished()
    // says true.
    box->setAutoClose(false);
    box->setAutoReset(false);
    box->setMinimum(0);
    show();
    // The Cancel button and closing the box cancel; Escape rejects.
    QObject::connect(box.get(), &QProgressDialog::canceled, &loop, [&] {
        cancelled = true;
        loop.quit();
    });
    QObject::connect(box.get(), &QDialog::rejected, &loop, [&] {
        cancelled = true;
        loop.quit();
    });
    const ModalFocus keys(box.get());
    box->show();
    loop.exec();
    box->hide();
    return !cancelled && finished();
}

} // namespace mosaro
