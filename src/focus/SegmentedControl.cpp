/*
 * Keeps one selected index and a glyph and tooltip per segment, and divides its width evenly among
 * them. A press becomes an index through segmentAt and goes to performClick, which stores the
 * selection and then calls the action. Painting and hit testing share segmentRect, so what is
 * drawn and what reacts stay aligned. Setters and clicks ignore an index out of range.
 */
#include "focus/SegmentedControl.h"

#include "platform/Appearance.h"
#include "stores/AppSettings.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace mosaro {

// At least one segment is made even for a count of zero or less, so segmentRect never divides by
// zero.
SegmentedControl::SegmentedControl(int segmentCount, QWidget* parent)
    : View(parent)
    , m_images(size_t(std::max(1, segmentCount)))
    , m_tips(size_t(std::max(1, segmentCount)))
{
    setFocusPolicy(Qt::NoFocus);
}

void SegmentedControl::setSelectedSegment(int segment)
{
    if (segment < 0 || segment >= segmentCount() || segment == m_selected)
        return;
    m_selected = segment;
    update();
}

void SegmentedControl::setImage(int segment, GlyphRef image)
{
    if (segment >= 0 && segment < segmentCount()) {
        m_images[size_t(segment)] = std::move(image);
        update();
    }
}

void SegmentedControl::setToolTip(int segment, const QString& tip)
{
    if (segment >= 0 && segment < segmentCount())
        m_tips[size_t(segment)] = tip;
}

QString SegmentedControl::toolTip(int segment) const
{
    return segment >= 0 && segment < segmentCount() ? m_tips[size_t(segment)] : QString();
}

QRectF SegmentedControl::segmentRect(int segment) const
{
    const double width = bounds().width() / segmentCount();
    return QRectF(segment * width, 0, width, bounds().height());
}

int SegmentedControl::segmentAt(QPointF point) const
{
    // Segments are laid out left to right in widget coordinates; only x matters.
    for (int i = 0; i < segmentCount(); ++i) {
        const QRectF r = segmentRect(i);
        // The right edge belongs to the next segment: with two segments in a width of 120, x = 60
        // gives 1 and x = 120 gives -1.
        if (point.x() >= r.left() && point.x() < r.right())
            return i;
    }
    return -1;
}

void SegmentedControl::performClick(int segment)
{
    if (!isEnabled() || segment < 0 || segment >= segmentCount())
        return;
    setSelectedSegment(segment);
    // Runs after the selection is stored and gets no argument, so the owner reads selectedSegment.
    // It also runs when the clicked segment was selected already.
    if (m_action)
        m_action();
}

void SegmentedControl::mouseDown(const PointerEvent& event)
{
    performClick(segmentAt(event.location));
}

void SegmentedControl::mouseMoved(const PointerEvent& event)
{
    const int segment = segmentAt(event.location);
    // The widget has a single tooltip, so it is swapped as the pointer crosses segments, and
    // emptied when tooltips are switched off.
    const QString tip = AppSettings::shared().showTooltips() ? toolTip(segment) : QString();
    if (QWidget::toolTip() != tip)
        QWidget::setToolTip(tip);
}

void SegmentedControl::draw(QPainter& painter, const QRectF&)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(0, 0, width(), height()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(area, 6, 6);
    painter.fillPath(outline, QColor::fromRgbF(1, 1, 1, 0.08f));
    painter.strokePath(outline, QPen(QColor::fromRgbF(1, 1, 1, 0.12f), 1));
    for (int i = 0; i < segmentCount(); ++i) {
        const QRectF r = segmentRect(i).adjusted(2, 2, -2, -2);
        const bool selected = i == m_selected;
        if (selected) {
            QPainterPath path;
            path.addRoundedRect(r, 4.5, 4.5);
            painter.fillPath(path, QColor::fromRgbF(1, 1, 1, 0.22f));
        }
        if (const GlyphRef& image = m_images[size_t(i)]) {
            // At most 14 points, less when the segment is smaller, so the glyph stays inside it.
            const double side = std::min({14.0, r.width(), r.height()});
            const QRectF glyph(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
            image->draw(painter, glyph, QColor::fromRgbF(1, 1, 1, selected ? 0.95f : 0.6f));
        }
    }
}

} // namespace mosaro
