/*
 * Places cells by arithmetic alone: the pitch, worked out from the frame count and the animation's
 * pixel size, gives both the rectangle of an index and the index under a point. Drawing, hover,
 * tooltips, clicks and scrolling share that geometry, so what is painted and what is hit agree.
 * The stored state is the hovered index and a flag for whether tooltips show, which layout() and
 * refresh() bring up to date. Indexes are 0-based throughout, and become 1-based in the printed
 * number and the tooltip data.
 */
#include "focus/FrameStripView.h"

#include "focus/ScrollView.h"
#include "platform/Appearance.h"
#include "platform/Fonts.h"
#include "stores/AppSettings.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace mosaro {

FrameStripView::FrameStripView(QWidget* parent)
    : View(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

double FrameStripView::thumbnailWidth(QSize pixelSize)
{
    // No animation arrives here as a default QSize, whose height is -1, so it takes the flat width
    // as well.
    if (pixelSize.height() <= 0)
        return flatThumbnailWidth;
    // 1920 by 1080 gives 67.6 and rounds to 68; 100 by 400 gives 9.5 and is raised to 22.
    const double a = double(pixelSize.width()) / pixelSize.height() * thumbnailHeight;
    if (a <= minThumbnailWidth)
        return minThumbnailWidth;
    return std::round(std::min(a, maxThumbnailWidth));
}

double FrameStripView::cellPitch() const
{
    const qint64 n = cellCount();
    const double natural = thumbnailWidth(animation ? animation->pixelSize() : QSize()) + spacing;
    if (n <= 0)
        return natural;
    // A 74 point pitch holds until the cells would pass maxWidth. A million frames get about 16.8
    // points each instead, and the strip then ends exactly at maxWidth once spacing is added.
    return std::min(natural, (maxWidth - spacing) / double(n));
}

double FrameStripView::cellWidth() const
{
    // The gap shrinks too once the cells are packed tighter than a gap and a half.
    const double pitch = cellPitch();
    // A pitch of 74 leaves 68 for the thumbnail. Below a pitch of 12 the gap takes half, so a
    // pitch of 10 gives a 5 point cell and the width stays positive.
    return pitch - std::min(spacing, pitch / 2);
}

qint64 FrameStripView::cellCount() const
{
    return animation ? std::max<qint64>(0, animation->frameCount()) : 0;
}

QRectF FrameStripView::cellRect(qint64 index) const
{
    // The index is not checked here; callers pass one below cellCount().
    return QRectF(spacing + double(index) * cellPitch(), spacing, cellWidth(), cellHeight);
}

double FrameStripView::preferredWidth() const
{
    const qint64 n = cellCount();
    if (n <= 0)
        return 1;
    return std::min(maxWidth, double(n) * cellPitch() + spacing);
}

void FrameStripView::layout()
{
    rebuildToolTips();
}

void FrameStripView::rebuildToolTips()
{
    // The setting is read here and kept, so a change to it shows after the next layout() or
    // refresh().
    m_showsToolTips = AppSettings::shared().showTooltips() && cellCount() > 0;
}

std::optional<std::pair<QRectF, qint64>> FrameStripView::toolTipAt(QPointF point) const
{
    if (!m_showsToolTips)
        return std::nullopt;
    const std::optional<qint64> cell = cellAt(point);
    if (!cell)
        return std::nullopt;
    return std::pair{cellRect(*cell), *cell + 1};
}

QString FrameStripView::toolTipText(qint64 k) const
{
    // A frame number from an earlier, longer animation gives empty text instead of a read past the
    // last delay.
    if (!animation || k < 1 || k > animation->frameCount())
        return QString();
    return QStringLiteral("Frame ") + QString::number(k) + QStringLiteral("\nDelay ")
        + QString::number(animation->delay(k - 1), 'f', 2) + QLatin1Char('s');
}

void FrameStripView::refresh()
{
    // The animation and the current frame are plain fields that repaint nothing when set, so a
    // caller that changes them follows up with this.
    update();
    rebuildToolTips();
}

void FrameStripView::scrollToCurrentFrame()
{
    // This also covers a strip without an animation, whose count is 0.
    if (currentFrame < 0 || currentFrame >= cellCount())
        return;
    auto* scroll = qobject_cast<ScrollView*>(parentWidget());
    if (!scroll)
        return;
    scroll->scrollRectToVisible(cellRect(currentFrame).adjusted(-12, 0, 12, 0));
}

std::optional<qint64> FrameStripView::cellAt(QPointF point) const
{
    const qint64 n = cellCount();
    if (n <= 0)
        return std::nullopt;
    const double index = std::floor((point.x() - spacing) / cellPitch());
    // The range is tested while the index is still a double, because converting one that does not
    // fit an integer is undefined; the negated form rejects NaN too.
    if (!(index >= 0 && index < double(n)))
        return std::nullopt;
    // The division counts the gap as part of the cell before it. With a pitch of 74, x = 78 gives
    // index 0, but cell 0 ends at 74, so there is no hit.
    if (!cellRect(qint64(index)).contains(point))
        return std::nullopt;
    return qint64(index);
}

void FrameStripView::mouseMoved(const PointerEvent& event)
{
    const std::optional<qint64> cell = cellAt(event.location);
    // Moves within one cell, or within the gaps, cause no repaint.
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
    // The current frame is left alone here; the receiver of onScrub decides whether it changes.
    if (const std::optional<qint64> cell = cellAt(event.location); cell && onScrub)
        onScrub(*cell);
}

bool FrameStripView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (const auto tip = toolTipAt(pointFromWidget(help->pos()))) {
            // Given the cell's rectangle, Qt hides the tip once the pointer leaves that cell.
            QToolTip::showText(help->globalPos(), toolTipText(tip->second), this, tip->first.toAlignedRect());
            return true;
        }
        // Off the cells the old tip goes away, and the ignored event lets a parent widget offer
        // its own.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return View::event(event);
}

void FrameStripView::draw(QPainter& painter, const QRectF& dirtyRect)
{
    const qint64 n = cellCount();
    if (n <= 0)
        return;
    // Only what is dirty and in view: every cell drawn asks the animation for a thumbnail, and a
    // strip of hundreds of frames would otherwise make them all on each frame advance.
    QRectF area = dirtyRect;
    if (const auto* scroll = qobject_cast<const ScrollView*>(parentWidget()))
        area &= scroll->visibleRect();
    if (area.isEmpty())
        return;
    const double pitch = cellPitch();
    // A cell's drawing reaches 2 points past it on either side (the hover highlight).
    const qint64 first
        = qint64(std::clamp(std::floor((area.left() - spacing - 2) / pitch), 0.0, double(n - 1)));
    const qint64 last
        = qint64(std::clamp(std::floor((area.right() - spacing + 2) / pitch), 0.0, double(n - 1)));
    const QColor accent = Appearance::color(Appearance::NamedColor::controlAccent);
    painter.setRenderHint(QPainter::Antialiasing);
    for (qint64 i = first; i <= last; ++i)
        if (cellRect(i).adjusted(-2, -2, 2, 2).intersects(area))
            drawCell(painter, i, accent);
}

void FrameStripView::drawCell(QPainter& painter, qint64 i, const QColor& accent)
{
    const QRectF cell = cellRect(i);
    const QRectF thumb(cell.left(), cell.top(), cell.width(), thumbnailHeight);
    // Painted before the slot, which covers its middle and leaves a 2 point rim showing.
    if (m_hoverIndex == i) {
        QPainterPath hover;
        hover.addRoundedRect(thumb.adjusted(-2, -2, 2, 2), 4, 4);
        painter.fillPath(hover, QColor::fromRgbF(1, 1, 1, 0.12f));
    }
    QPainterPath slot;
    slot.addRoundedRect(thumb, 3, 3);
    painter.fillPath(slot, QColor::fromRgbF(0.16f, 0.16f, 0.16f, 0.9f));
    if (const ImageRef picture = animation->thumbnail(i, thumbnailPixels);
        picture && !picture->size().isEmpty()) {
        // One scale for both sides keeps the proportions: a 100 by 100 picture in a 68 by 38 slot
        // becomes 38 by 38, centred.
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
        // Inset by half the pen's width, so the stroke stays inside the thumbnail.
        outline.addRoundedRect(thumb.adjusted(0.75, 0.75, -0.75, -0.75), 3, 3);
        painter.strokePath(outline, QPen(accent, 1.5));
    }
    const QFont font = Fonts::monospacedDigitSystem(9, current ? QFont::DemiBold : QFont::Normal);
    const QString number = QString::number(i + 1);
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(number);
    painter.setFont(font);
    painter.setPen(current ? accent : QColor::fromRgbF(1, 1, 1, 0.72f));
    // Text drawn at a point sits on its baseline, hence the added ascent.
    painter.drawText(
        QPointF(cell.center().x() - width / 2, cell.top() + thumbnailHeight + 2 + metrics.ascent()), number);
}

} // namespace mosaro
