/*
 * Paints the card in two coordinate systems: the background fills it in the caller's units, then
 * the rest is laid out in view points around its centre. As the card shrinks the words go first,
 * then the glyph, which leaves the background and the outline.
 */
#include "board/UndecodableCard.h"

#include "board/Renderer.h"
#include "platform/Appearance.h"
#include "platform/Fonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace mosaro::UndecodableCard {

namespace {

QColor trouble(double alpha)
{
    QColor color = Appearance::color(Appearance::NamedColor::systemOrange);
    color.setAlphaF(float(alpha));
    return color;
}

// A picture frame with a mountain in it, struck through, `side` view points wide.
void drawGlyph(QPainter& painter, QPointF center, double side)
{
    const QRectF frame(center.x() - side / 2, center.y() - side * 0.4, side, side * 0.8);
    // A 40-point glyph gets 2.5-point lines; from 16 points down the width stays at 1, so the
    // strokes don't fade away.
    const double line = std::max(1.0, side / 16);
    painter.setPen(QPen(trouble(0.9), line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame, line * 2, line * 2);
    QPainterPath hills;
    hills.moveTo(frame.left() + line * 2, frame.bottom() - line * 2);
    hills.lineTo(frame.left() + frame.width() * 0.38, frame.top() + frame.height() * 0.45);
    hills.lineTo(frame.left() + frame.width() * 0.58, frame.top() + frame.height() * 0.68);
    hills.lineTo(frame.left() + frame.width() * 0.72, frame.top() + frame.height() * 0.55);
    hills.lineTo(frame.right() - line * 2, frame.bottom() - line * 2);
    painter.drawPath(hills);
    painter.drawLine(QPointF(frame.left() - line, frame.bottom() + line),
        QPointF(frame.right() + line, frame.top() - line));
}

} // namespace

void draw(QPainter& painter, const QRectF& card, double zoom)
{
    // Keeps the division below finite when the zoom is zero or negative.
    const double z = std::max(0.001, zoom);
    painter.save();
    painter.fillRect(card, Renderer::placeholderColor());
    // Drawn in view points from here on: the outline, the glyph and the words keep their size.
    painter.translate(card.center());
    painter.scale(1 / z, 1 / z);
    // The card's size in view points: 200 units at zoom 0.5 span 100.
    const QSizeF size(card.width() * z, card.height() * z);
    const QRectF area(-size.width() / 2, -size.height() / 2, size.width(), size.height());
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Half the pen width keeps the stroke inside the card. On a tiny card the inset is a quarter
    // of the shorter side and the pen thins with it: 2 points across give an inset of 0.5 and a
    // 1-point line.
    const double inset = std::min(outlineWidth / 2, std::min(size.width(), size.height()) / 4);
    painter.setPen(QPen(trouble(0.55), std::min(outlineWidth, inset * 2)));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area.adjusted(inset, inset, -inset, -inset));

    // Reaches its full 40 points once the shorter side is 100; under 20 it falls below 8 and is
    // not drawn.
    const double glyph = std::min(largestGlyph, std::min(size.width(), size.height()) * 0.4);
    const QFont font = Fonts::system(textSize);
    const QFontMetricsF metrics(font);
    const QString words = QString::fromLatin1(text);
    const double wordsWidth = metrics.horizontalAdvance(words);
    const double gap = glyph / 4;
    const bool withWords
        = size.width() >= wordsWidth + 16 && size.height() >= glyph + gap + metrics.height() + 16;
    if (glyph >= 8) {
        // Centres picture and words as one block, or the picture alone. The picture is 0.8 of the
        // glyph's side high, so a 40-point glyph takes 32 points, then a gap of 10, then the text.
        const double top = withWords ? -(glyph * 0.8 + gap + metrics.height()) / 2 : -glyph * 0.4;
        drawGlyph(painter, QPointF(0, top + glyph * 0.4), glyph);
        if (withWords) {
            painter.setFont(font);
            QColor label = Appearance::color(Appearance::NamedColor::secondaryLabel);
            painter.setPen(label);
            painter.drawText(
                QRectF(-wordsWidth / 2 - 1, top + glyph * 0.8 + gap, wordsWidth + 2, metrics.height()),
                Qt::AlignCenter, words);
        }
    }
    painter.restore();
}

} // namespace mosaro::UndecodableCard
