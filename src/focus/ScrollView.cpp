/*
 * Scrolls by moving the document view behind the clip: setOffset clamps the offset, places the
 * document at its negative and mirrors the rounded value into the scroll bar. Wheel turns, bar
 * drags and requests to show a rectangle all end there. tile runs on layout and when the document
 * or the scroller setting changes; it applies the offset last, so an offset beyond a shrunken
 * document is pulled back.
 */
#include "focus/ScrollView.h"

#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <cmath>

namespace mosaro {

ScrollView::ScrollView(Qt::Orientation orientation, QWidget* parent)
    : View(parent)
    , m_orientation(orientation)
{
    m_scroller = new QScrollBar(orientation, this);
    m_scroller->setFocusPolicy(Qt::NoFocus);
    m_scroller->hide();
    connect(m_scroller, &QScrollBar::valueChanged, this, [this](int value) {
        // The bar holds whole numbers while the offset may be fractional: a value equal to the
        // rounded offset must not snap 10.4 to 10.
        if (std::lround(m_offset) != value)
            setOffset(value);
    });
}

void ScrollView::setDocumentView(View* view)
{
    m_document = view;
    if (view)
        addSubview(view);
    m_scroller->raise();
    tile();
}

void ScrollView::setHasScroller(bool on)
{
    if (on == m_hasScroller)
        return;
    m_hasScroller = on;
    tile();
}

double ScrollView::scrollerWidth() const
{
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

QRectF ScrollView::visibleRect() const
{
    const QSizeF size = bounds().size();
    return m_orientation == Qt::Horizontal ? QRectF(QPointF(m_offset, 0), size)
                                           : QRectF(QPointF(0, m_offset), size);
}

double ScrollView::maxOffset() const
{
    if (!m_document)
        return 0;
    return m_orientation == Qt::Horizontal ? std::max(0.0, m_document->frame().width() - bounds().width())
                                           : std::max(0.0, m_document->frame().height() - bounds().height());
}

void ScrollView::setOffset(double offset)
{
    m_offset = std::clamp(offset, 0.0, maxOffset());
    if (m_document)
        m_document->setFrameOrigin(
            m_orientation == Qt::Horizontal ? QPointF(-m_offset, 0) : QPointF(0, -m_offset));
    // The bar's range can be older than the offset. If it ends at 99 and the offset is 150, the
    // bar stops at 99, and its signal would drag the document back there.
    const QSignalBlocker blocker(m_scroller);
    m_scroller->setValue(int(std::lround(m_offset)));
}

void ScrollView::scrollRectToVisible(const QRectF& rect)
{
    const bool horizontal = m_orientation == Qt::Horizontal;
    const double low = horizontal ? rect.left() : rect.top();
    const double high = horizontal ? rect.right() : rect.bottom();
    const double extent = horizontal ? bounds().width() : bounds().height();
    double offset = m_offset;
    // The near edge wins when both edges stick out. With an extent of 100 and an offset of 50, a
    // rectangle from 140 to 180 gives 180 - 100 = 80.
    if (low < offset)
        offset = low;
    else if (high > offset + extent)
        offset = high - extent;
    setOffset(offset);
}

void ScrollView::tile()
{
    const QRectF b = bounds();
    const bool horizontal = m_orientation == Qt::Horizontal;
    // An overflow of half a point or less counts as fitting.
    const bool show = m_hasScroller && maxOffset() > 0.5;
    m_scroller->setVisible(show);
    if (show) {
        const double thickness = horizontal ? 12 : scrollerWidth();
        if (horizontal)
            m_scroller->setGeometry(
                0, int(std::lround(b.height() - thickness)), int(std::lround(b.width())), int(thickness));
        else
            m_scroller->setGeometry(
                int(std::lround(b.width() - thickness)), 0, int(thickness), int(std::lround(b.height())));
        m_scroller->setRange(0, int(std::lround(maxOffset())));
        m_scroller->setPageStep(std::max(1, int(horizontal ? b.width() : b.height())));
    }
    setOffset(m_offset);
}

void ScrollView::scrollWheel(const ScrollEvent& event)
{
    // A sideways view takes whichever axis the wheel turns most; positive deltas move back.
    const bool horizontal = m_orientation == Qt::Horizontal;
    const double delta
        = horizontal && std::abs(event.deltaX) > std::abs(event.deltaY) ? event.deltaX : event.deltaY;
    // Precise deltas are already points; others count lines, so a delta of 1 moves back by 40.
    setOffset(m_offset - (event.hasPreciseDeltas ? delta : delta * lineStep));
}

} // namespace mosaro
