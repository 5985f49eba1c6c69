/*
 * Measures and paints an optional glyph and title as one centred row. fittingWidth() and draw()
 * each work out the row from the same font and glyph sizes, so a layout change has to be made in
 * both.
 */
#include "canvas/NoteFormatButton.h"

#include "platform/Fonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

namespace mosaro {

NoteFormatButton::NoteFormatButton(QWidget* parent)
    : HoverButton(parent)
    , m_titleFont(Fonts::system(13, QFont::Medium))
{
    setContentTintColor(Qt::white);
}

void NoteFormatButton::setTitleFont(const QFont& font)
{
    m_titleFont = font;
    // Only repaints: a caller that sizes the button by fittingWidth() has to ask for it again.
    update();
}

double NoteFormatButton::fittingWidth() const
{
    double content = 0;
    if (image())
        content += glyphSide;
    if (!title().isEmpty()) {
        if (image())
            content += glyphGap;
        content += QFontMetricsF(m_titleFont).horizontalAdvance(title());
    }
    // Rounded up so a fractional title width still fits: 16 + 2 + a title of 10.3 + 12 of padding
    // is 40.3, giving 41.
    return std::max(m_minimumWidth, std::ceil(content + 2 * padding));
}

void NoteFormatButton::draw(QPainter& painter, const QRectF& dirtyRect)
{
    // The hover highlight of the base view, then the content centred as one row.
    View::draw(painter, dirtyRect);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor tint = contentTintColor();
    // Scales the tint's own alpha, so a translucent tint keeps its proportion.
    if (!isEnabled())
        tint.setAlphaF(tint.alphaF() * disabledContentAlpha);
    const QRectF area = bounds();
    const QFontMetricsF metrics(m_titleFont);
    const double titleWidth = title().isEmpty() ? 0 : metrics.horizontalAdvance(title());
    const double glyphWidth = image() ? glyphSide : 0;
    const double gap = image() && titleWidth > 0 ? glyphGap : 0;
    double x = area.center().x() - (glyphWidth + gap + titleWidth) / 2;
    if (image()) {
        image()->draw(painter, QRectF(x, area.center().y() - glyphSide / 2, glyphSide, glyphSide), tint);
        x += glyphWidth + gap;
    }
    if (titleWidth > 0) {
        painter.setPen(tint);
        painter.setFont(m_titleFont);
        // Left-aligned, so the extra unit of width is slack on the right and does not shift the
        // title.
        painter.drawText(
            QRectF(x, area.top(), titleWidth + 1, area.height()), Qt::AlignLeft | Qt::AlignVCenter, title());
    }
}

} // namespace mosaro
