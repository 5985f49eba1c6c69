#include "canvas/BoardView.h"

#include "board/Renderer.h"
#include "canvas/AddImagesButton.h"
#include "canvas/CanvasGrid.h"
#include "canvas/NoteFormatBar.h"
#include "platform/Appearance.h"
#include "platform/DecodingQueue.h"
#include "platform/Fonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace mosaro {

BoardView::BoardView(std::shared_ptr<Scene> scene)
    : scene(std::move(scene))
{
    setFocusPolicy(Qt::StrongFocus);
    // The canvas repaints every pixel of its bounds each frame.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAcceptDrops(true);
    m_detail.setRedraw([this] { update(); });

    m_emptyAddButton = new AddImagesButton(this);
    m_emptyAddButton->setAction([this] { addImagesPressed(); });
    m_emptyAddButton->setHidden(true);
    addSubview(m_emptyAddButton);
    installAccessibility();

    m_noteFormatBar = new NoteFormatBar(this);
    m_noteFormatBar->setHidden(true);
    m_noteFormatBar->onAction = [view = QPointer<BoardView>(this)](const NoteFormatAction& action) {
        if (view)
            view->handleNoteFormatAction(action);
    };
    // The menus take the keyboard while they are open; typing goes on in the note afterwards.
    m_noteFormatBar->onMenuClosed = [view = QPointer<BoardView>(this)] {
        if (view)
            view->focusNoteEditor();
    };
    addSubview(m_noteFormatBar);
}

BoardView::~BoardView() = default;

void BoardView::setCameraCenter(QPointF keeping, QPointF at, std::optional<double> zoom)
{
    // A move that would leave the board at a non-finite point is not made.
    const QPointF center = boardGeometry().cameraCenterKeeping(keeping, at, zoom);
    if (std::isfinite(center.x()) && std::isfinite(center.y()))
        scene->camera.center = center;
}

QPointF BoardView::noteCenterKeepingVisible(QPointF center, QSizeF size, double padding) const
{
    return boardGeometry().noteCenterKeepingVisible(center, size, padding);
}

double BoardView::gridStep() const
{
    return CanvasGrid::step(scene->grid.cell, scene->camera.zoom);
}

void BoardView::setBoardLocked(bool locked)
{
    m_boardLocked = locked;
    invalidateCursorRects();
    if (locked) {
        m_hoverItemID.reset();
        clearHoverControl();
    }
    update();
}

void BoardView::setMarqueeRect(std::optional<QRectF> rect)
{
    m_marqueeRect = rect;
    update();
}

void BoardView::selectionChanged()
{
    if (m_frameResizeItemID)
        cancelFrameResize();
    clearHoverControl();
    invalidateCursorRects();
    updateNoteFormatBar();
    update();
}

void BoardView::endTransientState()
{
    commitNoteEditing();
    cancelFrameResize();
    m_interaction = Interactions::None{};
    m_marqueeRect.reset();
}

void BoardView::addImagesPressed()
{
    if (m_host)
        m_host->addImagesRequested();
}

double BoardView::backingScaleFactor() const
{
    const QWidget* top = window();
    if (top && top->windowHandle())
        return top->windowHandle()->devicePixelRatio();
    return 1;
}

void BoardView::layout()
{
    const QSizeF size = bounds().size();
    if (size != m_laidOutSize) {
        const QSizeF old = m_laidOutSize;
        m_laidOutSize = size;
        const bool real = old.width() > 1 && old.height() > 1 && size.width() > 1 && size.height() > 1;
        if (real) {
            const QPointF pinned = cameraCenterPinned(scene->camera.center, scene->camera.zoom, old, size);
            if (scene->camera.zoom > 0 && std::isfinite(pinned.x()) && std::isfinite(pinned.y()))
                scene->camera.center = pinned;
            // There is no separate live-resize phase here: each step holds detail and re-arms the
            // settle, so decoding resumes 0.15 s after the last step.
            m_detail.holdDetail();
        }
    }
    m_emptyAddButton->setFrame(
        QRectF(addButtonInset, size.height() - addButtonBottomOffset, addButtonSide, addButtonSide));
    layoutNoteEditor();
    placeNoteFormatBar();
}

std::function<void()> BoardView::redrawCallback()
{
    return [view = QPointer<BoardView>(this)] {
        if (view)
            view->update();
    };
}

void BoardView::draw(QPainter& painter, const QRectF& dirty)
{
    const QRectF area = bounds();
    const Scene& board = *scene;
    // Whatever moved the camera or the card since the last frame, the open note editor lies on it.
    layoutNoteEditor();
    painter.fillRect(area, board.background.color());

    const BoardViewGeometry g = boardGeometry();
    const QRectF visible = g.visibleRect();
    const QRectF keep = BoardViewGeometry::keepRect(visible);

    painter.setRenderHint(QPainter::Antialiasing);
    if (board.grid.visible && board.grid.style != GridStyle::none)
        drawGrid(painter, g, visible);
    painter.save();
    painter.setWorldTransform(g.boardTransform(), true);
    m_detail.updateZoomRefinement(board.camera.zoom);
    drawItems(painter, visible, keep, g.visibleRect(dirty));
    painter.restore();

    painter.setRenderHint(QPainter::Antialiasing);
    drawMarquee(painter);
    drawSelectionOverlay(painter);
    if (!m_frameResizeItemID) {
        if (!m_boardLocked)
            if (const auto handle = greenHandleInfo())
                drawGreenHandle(painter, handle->point);
        drawHoverControls(painter);
    }
    if (const auto metrics = frameConfirmMetrics())
        drawConfirmBar(painter, *metrics);

    const bool empty = board.items.empty();
    if (m_emptyAddButton->isHidden() != !empty)
        m_emptyAddButton->setHidden(!empty);
    if (empty)
        drawEmptyHint(painter);
}

void BoardView::drawGrid(QPainter& painter, const BoardViewGeometry& g, const QRectF& visible)
{
    const double z = std::max(g.camera.zoom, CanvasGrid::minZoom);
    const CanvasGrid::Lines lines = CanvasGrid::lines(visible, gridStep());
    if (lines.isEmpty())
        return;
    if (scene->grid.style == GridStyle::lines) {
        // Drawn in view coordinates: the lines are 1 / z board points wide, which is one view point
        // (less only below the smallest zoom), and a long vertical line blended row by row is by
        // far the slowest thing the raster engine draws. So the vertical lines are drawn once into
        // a strip one pixel high and the strip is stretched over the view; the horizontal lines are
        // single spans and are filled directly.
        const double width = g.camera.zoom / z;
        const QColor color = QColor::fromRgbF(1, 1, 1, gridLineAlpha);
        const QRectF area = bounds();
        const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        QImage strip(std::max(1, int(std::ceil(area.width() * dpr))), 1, QImage::Format_ARGB32_Premultiplied);
        strip.fill(Qt::transparent);
        {
            QPainter stripPainter(&strip);
            stripPainter.setRenderHint(QPainter::Antialiasing);
            stripPainter.scale(dpr, 1);
            for (double x : lines.xs) {
                const double vx = g.viewPoint(QPointF(x, 0)).x();
                stripPainter.fillRect(QRectF(vx - width / 2, 0, width, 1), color);
            }
        }
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(area, strip, QRectF(0, 0, strip.width(), 1));
        painter.setRenderHint(QPainter::Antialiasing);
        for (double y : lines.ys) {
            const double vy = g.viewPoint(QPointF(0, y)).y();
            painter.fillRect(QRectF(area.left(), vy - width / 2, area.width(), width), color);
        }
        painter.restore();
    } else {
        const double r = 1 / z;
        painter.save();
        painter.setWorldTransform(g.boardTransform(), true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(1, 1, 1, gridDotAlpha));
        for (double y : lines.ys)
            for (double x : lines.xs)
                painter.drawEllipse(QRectF(x - r, y - r, 2 * r, 2 * r));
        painter.restore();
    }
}

int BoardView::tierRequest(const BoardItem& item, double pixelsPerPoint, bool refining)
{
    // While zooming, the tier images already have, so the gesture starts no decodes.
    const int request = refining ? item.interactivePixelLimit() : item.displayPixelLimit(pixelsPerPoint);
    // Every frame of a playing image is decoded on the way; small ones keep playback cheap.
    return item.supportsPlayback() ? std::min(request, playbackPixelCap) : request;
}

void BoardView::drawItems(QPainter& painter, const QRectF& visible, const QRectF& keep, const QRectF& dirty)
{
    const Scene& board = *scene;
    const double zoom = board.camera.zoom;
    const double pixelsPerPoint = zoom * backingScaleFactor();
    const bool refining = m_detail.zoomRefinementPending();
    const bool hold = m_detail.detailHold();
    // No outline while an image is in frame-resize mode, nor on a locked board, where nothing can
    // be edited (an undo may restore a selection there).
    const bool outlines = !m_frameResizeItemID && !m_boardLocked;
    std::function<void()> redraw;
    Renderer::FrameBudget frame(noteLayoutBudget, [view = QPointer<BoardView>(this)] {
        // After this frame: an update asked for while painting could be folded into it.
        QTimer::singleShot(0, view, [view] {
            if (view)
                view->update();
        });
    });
    // The decodes this frame asks for are queued together when it is drawn: a board of many small
    // pictures asks for one per picture, and queuing them one at a time left the frame waiting
    // on the queue's lock while the workers decoded the first ones.
    DecodingQueue::Batch decodes(DecodingQueue::shared());
    for (const BoardItemPtr& item : board.items) {
        if (m_editingNoteID && item->id() == *m_editingNoteID)
            continue;
        const bool isImage = item->kind() == ItemKind::image;
        if (item->kind() != ItemKind::drawing && !item->bounds().intersects(visible)) {
            if (isImage && !hold && !item->bounds().intersects(keep))
                item->releaseOffscreenDetail();
            continue;
        }
        // In view but outside the part being painted (a toast fading over the board): the pixels
        // there stay as they are.
        if (item->kind() != ItemKind::drawing && !item->bounds().intersects(dirty))
            continue;
        std::optional<int> limit;
        if (isImage) {
            const int request = tierRequest(*item, pixelsPerPoint, refining);
            if (!redraw)
                redraw = redrawCallback();
            // Pictures nearest the middle of the view decode first.
            const QPointF offset = item->bounds().center() - visible.center();
            const double urgency = QPointF::dotProduct(offset, offset);
            limit = item->availableDisplayLimit(request, false, !hold, redraw, urgency);
        }
        const bool selected = outlines && board.selection.contains(item->id());
        Renderer::drawItem(*item, painter, selected, zoom, limit, isImage && !limit, !refining, redraw);
    }
}

void BoardView::drawMarquee(QPainter& painter)
{
    if (!m_marqueeRect)
        return;
    const QPointF a = viewPoint(m_marqueeRect->topLeft());
    const QPointF b = viewPoint(m_marqueeRect->bottomRight());
    const QRectF r = QRectF(a, b).normalized();
    QColor accent = Appearance::color(Appearance::NamedColor::controlAccent);
    painter.save();
    accent.setAlphaF(0.12);
    painter.fillRect(r, accent);
    accent.setAlphaF(0.8);
    painter.setPen(QPen(accent, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r);
    painter.restore();
}

void BoardView::drawGreenHandle(QPainter& painter, QPointF point)
{
    const double half = greenHandleSide / 2;
    const QRectF r(point.x() - half, point.y() - half, greenHandleSide, greenHandleSide);
    painter.save();
    painter.setBrush(Appearance::color(Appearance::NamedColor::systemGreen));
    painter.setPen(QPen(Qt::white, greenHandleLineWidth));
    painter.drawRoundedRect(r, greenHandleRadius, greenHandleRadius);
    painter.restore();
}

void BoardView::drawConfirmBar(QPainter& painter, const ConfirmBarMetrics& m)
{
    painter.save();
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.16), 1));
    painter.setBrush(QColor::fromRgbF(0.1, 0.1, 0.1, 0.95));
    painter.drawRoundedRect(m.bar, 7, 7);

    const QFont font = Fonts::system(12, QFont::DemiBold);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    auto button = [&](const QRectF& r, const QColor& fill, const QString& title) {
        painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.1), 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(r, 5, 5);
        const double w = metrics.horizontalAdvance(title);
        const double h = metrics.height();
        painter.setPen(QColor::fromRgbF(1, 1, 1, 0.94));
        painter.drawText(
            QRectF(r.center().x() - w / 2, r.center().y() - h / 2, w, h), Qt::AlignCenter, title);
    };
    QColor orange = Appearance::color(Appearance::NamedColor::systemOrange);
    orange.setAlphaF(0.22);
    button(m.apply, orange, QStringLiteral("Apply"));
    button(m.cancel, QColor::fromRgbF(1, 1, 1, 0.08), QStringLiteral("Cancel"));
    painter.restore();
}

void BoardView::drawEmptyHint(QPainter& painter)
{
    const QFont font = Fonts::system(emptyHintFontSize, QFont::Medium);
    const QFontMetricsF metrics(font);
    const QString text = QString::fromLatin1(emptyHintText);
    const double w = metrics.horizontalAdvance(text);
    const double h = metrics.height();
    const QPointF c = bounds().center();
    painter.save();
    painter.setFont(font);
    painter.setPen(QColor::fromRgbF(1, 1, 1, 0.28));
    painter.drawText(QRectF(c.x() - w / 2, c.y() - h / 2, w, h), Qt::AlignCenter, text);
    painter.restore();
}

} // namespace mosaro
