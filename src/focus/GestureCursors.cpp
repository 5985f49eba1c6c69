/*
 * Paints each cursor into a pixmap on the first call and returns the same object by reference from
 * then on.
 */
#include "focus/GestureCursors.h"

#include "canvas/ToolbarIcons.h"

#include <QPainter>
#include <QPixmap>

namespace mosaro::GestureCursors {

namespace {

QCursor discCursor(const QString& symbol, double side, double symbolSide)
{
    constexpr double ratio = 2; // sharp on displays of up to twice the density
    QPixmap pixmap(int(side * ratio), int(side * ratio));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset is half the pen's width, so the ring is not cut off at the pixmap's edge.
    const QRectF disc(0.75, 0.75, side - 1.5, side - 1.5);
    painter.setPen(QPen(QColor::fromRgbF(0.15f, 0.15f, 0.15f, 0.9f), 1.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(disc);
    const QRectF glyph((side - symbolSide) / 2, (side - symbolSide) / 2, symbolSide, symbolSide);
    ToolbarIcons::image(symbol)->draw(painter, glyph, QColor(30, 30, 30));
    // Painting has to end before the pixmap is handed to the cursor.
    painter.end();
    // The hot spot is in points: 11 for a side of 22, although the pixmap is 44 pixels wide.
    return QCursor(pixmap, int(side / 2), int(side / 2));
}

} // namespace

const QCursor& zoom()
{
    static const QCursor cursor = discCursor(QStringLiteral("magnifyingglass"), 22, 14);
    return cursor;
}

const QCursor& rotate()
{
    static const QCursor cursor = discCursor(QStringLiteral("arrow.clockwise"), 20, 12);
    return cursor;
}

} // namespace mosaro::GestureCursors
