/*
 * Moves one document view sideways behind a clip and keeps a scroll bar in step with it. Wheel,
 * bar and scrollRectToVisible hand their target to setOffset, which clamps it, moves the document
 * and updates the bar. tile must run after the document's width changes, because the bar's range
 * is set there.
 */
#include "focus/StripScrollView.h"

#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace mosaro {

StripScrollView::StripScrollView(QWidget* parent) : View(parent)
{
    m_scroller = new QScrollBar(Qt::Horizontal, this);
    m_scroller->setFocusPolicy(Qt::NoFocus);
    m_scroller->hide();
    connect(m_scroller, &QScrollBar::valueChanged, this, [this](int value) {
        // Ignores a value that is just the rounded offset, which would cost the offset its
        // fraction.
        if (std::lround(m_offset) != value)
            setOffset(value);
    });
}

void StripScrollView::setDocumentView(View* view)
{
    m_document = view;
    if (view)
        addSubview(view);
    m_scroller->raise();
    tile();
}

void StripScrollView::setHasHorizontalScroller(bool on)
{
    if (on == m_hasScroller)
        return;
    m_hasScroller = on;
    tile();
}

double StripScrollView::maxOffset() const
{
    if (!m_document)
        return 0;
    return std::max(0.0, m_document->frame().width() - bounds().width());
}

void StripScrollView::setOffset(double offset)
{
    m_offset = std::clamp(offset, 0.0, maxOffset());
    if (m_document)
        m_document->setFrameOrigin(QPointF(-m_offset, 0));
    // Keeps the bar from reporting its own update back as a new offset, which matters when its
    // range cuts the value short.
    const QSignalBlocker blocker(m_scroller);
    m_scroller->setValue(int(std::lround(m_offset)));
}

void StripScrollView::scrollRectToVisible(const QRectF& rect)
{
    double offset = m_offset;
    if (rect.left() < offset)
        offset = rect.left();
    else if (rect.right() > offset + bounds().width())
        offset = rect.right() - bounds().width();
    setOffset(offset);
}

void StripScrollView::tile()
{
    const QRectF b = bounds();
    // The setting alone decides: the bar shows even when the document fits, with a range of 0.
    m_scroller->setVisible(m_hasScroller);
    if (m_hasScroller) {
        m_scroller->setGeometry(0, int(std::lround(b.height() - scrollerHeight)), int(std::lround(b.width())),
                                int(scrollerHeight));
        m_scroller->setRange(0, int(std::lround(maxOffset())));
        m_scroller->setPageStep(std::max(1, int(b.width())));
    }
    setOffset(m_offset);
}

void StripScrollView::scrollWheel(const ScrollEvent& event)
{
    // A wheel turns the strip sideways; a sideways swipe moves it directly.
    const double lines = std::abs(event.deltaX) > std::abs(event.deltaY) ? event.deltaX : event.deltaY;
    // Wheel lines count 40 points, so two lines move the strip by 80.
    const double step = event.hasPreciseDeltas ? lines : lines * 40;
    setOffset(m_offset - step);
}

} // namespace mosaro
