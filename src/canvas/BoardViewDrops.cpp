/*
 * Answers drags over the canvas by data type and passes a drop to the host at the matching board
 * point. Enter and move look only at the types, so an accepted drag can still be refused when
 * dropped.
 */
#include "canvas/BoardView.h"

#include "platform/Pasteboard.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>

namespace mosaro {

bool BoardView::acceptsDragTypes(const QMimeData* data)
{
    if (!data)
        return false;
    return data->hasUrls() || data->hasText() || data->hasImage() || data->hasFormat(QStringLiteral("image/png"))
        || data->hasFormat(QStringLiteral("image/tiff"));
}

bool BoardView::performDragOperation(const Pasteboard& pasteboard, QPointF viewPoint)
{
    if (!m_host)
        return false;
    return m_host->acceptDrop(pasteboard, boardPoint(viewPoint));
}

void BoardView::dragEnterEvent(QDragEnterEvent* event)
{
    // Whatever a registered drag holds, it is answered as a copy; the drop decides what it takes.
    if (!acceptsDragTypes(event->mimeData()))
        return;
    // The action is forced to copy because a source told of a move may delete its original.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void BoardView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!acceptsDragTypes(event->mimeData()))
        return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void BoardView::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
    update();
}

void BoardView::dropEvent(QDropEvent* event)
{
    const auto pasteboard = Pasteboard::forMimeData(event->mimeData());
    // Without a pasteboard the host is not asked, and without a host performDragOperation gives
    // false; either way the event is ignored.
    const bool taken = pasteboard && performDragOperation(*pasteboard, event->position());
    if (taken) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

} // namespace mosaro
