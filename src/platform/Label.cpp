/*
 * Paints one text over whatever View draws, either on a single line that may be elided or wrapped
 * at words. The setters store a value and ask for a repaint but never resize the label, so its
 * owner has to ask fittingSize again after a change. Measuring and drawing use the same font and
 * margin and must stay in step, or text that was measured to fit gets cut or wraps differently.
 */
#include "platform/Label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace mosaro {

Label::Label(QWidget* parent)
    : View(parent)
{
}

void Label::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    update();
}

void Label::setFont(const QFont& font)
{
    m_font = font;
    update();
}

void Label::setTextColor(const QColor& color)
{
    m_textColor = color;
    update();
}

void Label::setAlignment(Qt::Alignment horizontal)
{
    // Vertical bits are dropped because draw adds AlignVCenter itself.
    m_alignment = horizontal & Qt::AlignHorizontal_Mask;
    update();
}

void Label::setElideMode(Qt::TextElideMode mode)
{
    m_elideMode = mode;
    update();
}

void Label::setWrapsWords(bool wraps)
{
    m_wrapsWords = wraps;
    update();
}

void Label::setHorizontalMargin(double margin)
{
    m_horizontalMargin = margin;
    update();
}

// `maxWidth` includes both margins: 100.6 with margin 4 breaks lines at 92, and a widest line of
// 80.3 returns 81 + 8 = 89. A single word wider than the line is not broken, so the result can
// exceed `maxWidth`.
QSizeF Label::fittingSize(double maxWidth) const
{
    if (!m_wrapsWords || m_text.isEmpty())
        return fittingSize();
    const QFontMetricsF metrics(m_font);
    // Whole points, so the widest line rounded up still fits the width the lines were broken at:
    // text wrapped again at any width from its widest line to that one breaks the same way.
    const double lineWidth = std::max(1.0, std::floor(maxWidth - 2 * m_horizontalMargin));
    const QRectF lines = metrics.boundingRect(QRectF(0, 0, lineWidth, 1e6), Qt::TextWordWrap, m_text);
    return QSizeF(std::ceil(lines.width()) + 2 * m_horizontalMargin,
        std::max(std::ceil(lines.height()), std::ceil(metrics.height())));
}

QSizeF Label::fittingSize() const
{
    const QFontMetricsF metrics(m_font);
    // Empty text still takes one line's height, so a label does not collapse vertically when its
    // text is cleared.
    const double width = m_text.isEmpty() ? 0 : std::ceil(metrics.horizontalAdvance(m_text));
    return QSizeF(width + 2 * m_horizontalMargin, std::ceil(metrics.height()));
}

void Label::draw(QPainter& painter, const QRectF& dirtyRect)
{
    View::draw(painter, dirtyRect);
    if (m_text.isEmpty())
        return;
    painter.setFont(m_font);
    painter.setPen(m_textColor);
    const QRectF area(m_horizontalMargin, 0, width() - 2 * m_horizontalMargin, height());
    if (m_wrapsWords) {
        painter.drawText(area, m_alignment | Qt::AlignVCenter | Qt::TextWordWrap, m_text);
        return;
    }
    // Margins wider than the label make the area negative; the elision width then stops at 0.
    const QString shown = m_elideMode == Qt::ElideNone
        ? m_text
        : QFontMetricsF(m_font).elidedText(m_text, m_elideMode, std::max(0.0, area.width()));
    painter.drawText(area, m_alignment | Qt::AlignVCenter, shown);
}

} // namespace mosaro
