/*
 * Paints a symbol onto a small disc for the rotate and zoom cursors, and maps selection handles to
 * desktop resize shapes. The shared cursors are function-local statics, built on the first call
 * and returned by reference afterwards. Building one goes through QPixmap, so the application
 * object must exist before the first call.
 */
#include "canvas/CanvasCursors.h"

#include "canvas/ToolbarIcons.h"

#include <QPainter>
#include <QPixmap>

namespace mosaro::CanvasCursors {

namespace {

QCursor discCursor(const QString& symbol)
{
    // The hot spot is the disc's middle, (10, 10) for a side of 20.
    return QCursor(QPixmap::fromImage(discImage(symbol)), int(discSide / 2), int(discSide / 2));
}

} // namespace

QImage discImage(const QString& symbol)
{
    const int side = static_cast<int>(discSide);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(0, 0, discSide, discSide);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(bounds.adjusted(1, 1, -1, -1));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.8), 1));
    // A 1-wide stroke centred 1.5 in covers 1 to 2, so its outer edge meets the white disc's rim.
    p.drawEllipse(bounds.adjusted(1.5, 1.5, -1.5, -1.5));
    // Without a glyph the result is a plain ringed disc.
    if (GlyphRef glyph = ToolbarIcons::image(symbol))
        glyph->draw(p, QRectF(symbolInset, symbolInset, symbolSide, symbolSide), Qt::black);
    return image;
}

const QCursor& rotateCursor()
{
    static const QCursor cursor = discCursor(QStringLiteral("arrow.clockwise"));
    return cursor;
}

const QCursor& zoomCursor()
{
    static const QCursor cursor = discCursor(QStringLiteral("magnifyingglass"));
    return cursor;
}

QCursor diagonalResizeCursor(bool nwse)
{
    return QCursor(nwse ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
}

const QCursor& resizeNWSE()
{
    static const QCursor cursor = diagonalResizeCursor(true);
    return cursor;
}

const QCursor& resizeNESW()
{
    static const QCursor cursor = diagonalResizeCursor(false);
    return cursor;
}

QCursor cursorForHandle(int handle)
{
    // Opposite handles differ by 4 and share a shape.
    switch (handle) {
    case 0:
    case 4:
        return resizeNWSE();
    case 2:
    case 6:
        return resizeNESW();
    case 1:
    case 5:
        return QCursor(Qt::SizeVerCursor);
    default:
        return QCursor(Qt::SizeHorCursor);
    }
}

} // namespace mosaro::CanvasCursors
