#include "focus/FrameStripView.h"

#include "focus/StripScrollView.h"
#include "platform/Appearance.h"
#include "platform/Fonts.h"
#include "shell/AppSettings.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <cmath>

namespace mosaro {

FrameStripView::FrameStripView(QWidget* parent) : View(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

double FrameStripView::thumbnailWidth(QSize pixelSize)
{
    if (pixelSize.height() <= 0)
        return flatThumbnailWidth;
    const double a = double(pixelSize.width()) / pixelSize.height() * thumbnailHeight;
    if (a <= minThumbnailWidth)
        return minThumbnailWidth;
    return std::round(std::min(a, maxThumbnailWidth));
}

double FrameStripView::preferredWidth() const
{
    if (!animation || animation->frameCount() <= 0)
        return 1;
    return double(animation->frameCount()) * (thumbnailWidth(animation->pixelSize()) + spacing) + spacing;
}

void FrameStripView::layout()
{
    rebuildCellRects();
    rebuildToolTips();
}

void FrameStripView::rebuildCellRects()
{
    m_cellRects.clear();
    if (!animation || animation->frameCount() <= 0)
        return;
    const double tw = thumbnailWidth(animation->pixelSize());
    for (qint64 i = 0; i < animation->frameCount(); ++i)
        m_cellRects.emplace_back(spacing + double(i) * (tw + spacing), spacing, tw, cellHeight);
}

void FrameStripView::rebuildToolTips()
{
    m_toolTipRects.clear();
    if (!AppSettings::shared().showTooltips() || !animation || m_cellRects.empty()
        || qint64(m_cellRects.size()) != animation->frameCount())
        return;
    for (size_t i = 0; i < m_cellRects.size(); ++i)
        m_toolTipRects.emplace_back(m_cellRects[i], qint64(i) + 1);
}

QString FrameStripView::toolTipText(qint64 k) const
{
    if (!animation || k < 1 || k > animation->frameCount())
        return QString();
    return QStringLiteral("Frame ") + QString::number(k) + QStringLiteral("\nDelay ")
        + QString::number(animation->delay(k - 1), 'f', 2) + QLatin1Char('s');
}

void FrameStripView::refresh()
{
    update();
    rebuildToolTips();
}

void FrameStripView::scrollToCurrentFrame()
{
    if (currentFrame < 0 || currentFrame >= qint64(m_cellRects.size()))
        return;
    auto* scroll = qobject_cast<StripScrollView*>(parentWidget());
    if (!scroll)
        return;
    scroll->scrollRectToVisible(m_cellRects[size_t(currentFrame)].adjusted(-12, 0, 12, 0));
}

std::optional<qint64> FrameStripView::cellAt(QPointF point) const
{
    for (size_t i = 0; i < m_cellRects.size(); ++i)
        if (m_cellRects[i].contains(point))
            return qint64(i);
    return std::nullopt;
}

void FrameStripView::mouseMoved(const PointerEvent& event)
{
    const std::optional<qint64> cell = cellAt(event.location);
    if (cell == m_hoverIndex)
        return;
    m_hoverIndex = cell;
    update();
}

void FrameStripView::mouseExited(const PointerEvent&)
{
    if (!m_hoverIndex)
        return;
    m_hoverIndex.reset();
    update();
}

void FrameStripView::mouseDown(const PointerEvent& event)
{
    if (const std::optional<qint64> cell = cellAt(event.location); cell && onScrub)
        onScrub(*cell);
}

bool FrameStripView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QPointF point = pointFromWidget(help->pos());
        for (const auto& [rect, k] : m_toolTipRects)
            if (rect.contains(point)) {
                QToolTip::showText(help->globalPos(), toolTipText(k), this, rect.toAlignedRect());
                return true;
            }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return View::event(event);
}

void FrameStripView::draw(QPainter& painter, const QRectF&)
{
    if (!animation || animation->frameCount() <= 0)
        return;
    const qint64 n = animation->frameCount();
    if (qint64(m_cellRects.size()) != n)
        rebuildCellRects();
    const double tw = thumbnailWidth(animation->pixelSize());
    const QColor accent = Appearance::color(Appearance::NamedColor::controlAccent);
    painter.setRenderHint(QPainter::Antialiasing);
    for (qint64 i = 0; i < n; ++i) {
        const QRectF cell = m_cellRects[size_t(i)];
        const QRectF thumb(cell.left(), cell.top(), tw, thumbnailHeight);
        if (m_hoverIndex == i) {
            QPainterPath hover;
            hover.addRoundedRect(thumb.adjusted(-2, -2, 2, 2), 4, 4);
            painter.fillPath(hover, QColor::fromRgbF(1, 1, 1, 0.12f));
        }
        QPainterPath slot;
        slot.addRoundedRect(thumb, 3, 3);
        painter.fillPath(slot, QColor::fromRgbF(0.16f, 0.16f, 0.16f, 0.9f));
        if (const ImageRef picture = animation->thumbnail(i, thumbnailPixels); picture && !picture->size().isEmpty()) {
            const double s = std::min(thumb.width() / picture->width(), thumbnailHeight / picture->height());
            const QSizeF size(picture->width() * s, picture->height() * s);
            const QRectF target(thumb.center() - QPointF(size.width() / 2, size.height() / 2), size);
            painter.save();
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            painter.drawImage(target, picture->pixels());
            painter.restore();
        }
        const bool current = i == currentFrame;
        if (current) {
            QPainterPath outline;
            outline.addRoundedRect(thumb.adjusted(0.75, 0.75, -0.75, -0.75), 3, 3);
            painter.strokePath(outline, QPen(accent, 1.5));
        }
        const QFont font = Fonts::monospacedDigitSystem(9, current ? QFont::DemiBold : QFont::Normal);
        const QString number = QString::number(i + 1);
        const QFontMetricsF metrics(font);
        const double width = metrics.horizontalAdvance(number);
        painter.setFont(font);
        painter.setPen(current ? accent : QColor::fromRgbF(1, 1, 1, 0.72f));
        painter.drawText(QPointF(cell.center().x() - width / 2, cell.top() + thumbnailHeight + 2 + metrics.ascent()),
                         number);
    }
}

} // namespace mosaro
