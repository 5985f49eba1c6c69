#include "selfcheck/SelfTestFixtures.h"

#include "board/Renderer.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <cmath>

namespace mosaro::SelfTestFixtures {

namespace {

std::optional<QImage> makeBitmap(int width, int height)
{
    if (width <= 0 || height <= 0)
        return std::nullopt;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    image.fill(Qt::transparent);
    return image;
}

} // namespace

std::optional<QImage> makeArrowImage(int width, int height)
{
    auto image = makeBitmap(width, height);
    if (!image)
        return std::nullopt;
    const double w = width;
    const double h = height;
    QPainter painter(&*image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRectF(0, 0, w, h), QColor::fromRgbF(0.2f, 0.35f, 0.55f, 1));

    // The L: an upright bar from 16 to 96 pixels below the top edge with a foot along its bottom.
    const QColor yellow = QColor::fromRgbF(1, 0.85f, 0.2f, 1);
    painter.fillRect(QRectF(16, 16, 24, 80), yellow);
    painter.fillRect(QRectF(16, 72, 80, 24), yellow);

    QPen pen(Qt::white, 10, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QPointF tip(w - 90, 90);
    painter.drawLine(QPointF(90, h - 80), tip);
    QPainterPath head;
    head.moveTo(tip);
    head.lineTo(w - 150, 90);
    head.moveTo(tip);
    head.lineTo(w - 90, 150);
    painter.drawPath(head);
    painter.end();
    return image;
}

std::optional<QImage> makeCheckerImage()
{
    auto image = makeBitmap(checkerSide, checkerSide);
    if (!image)
        return std::nullopt;
    constexpr int cells = 8;
    constexpr int cell = checkerSide / cells;
    const QColor orange = QColor::fromRgbF(0.9f, 0.4f, 0.25f, 1);
    const QColor dark = QColor::fromRgbF(0.12f, 0.12f, 0.14f, 1);
    QPainter painter(&*image);
    for (int row = 0; row < cells; ++row) {
        // Rows count from the bottom edge, so the bottom-left cell (row 0, column 0) is orange.
        const int top = checkerSide - (row + 1) * cell;
        for (int column = 0; column < cells; ++column)
            painter.fillRect(QRect(column * cell, top, cell, cell), (row + column) % 2 == 0 ? orange : dark);
    }
    painter.end();
    return image;
}

ImageRef render(const std::vector<BoardItemPtr>& items, const QRectF& bounds, const QColor& background)
{
    if (!std::isfinite(bounds.x()) || !std::isfinite(bounds.y()) || !std::isfinite(bounds.width())
        || !std::isfinite(bounds.height()))
        return nullptr;
    // Sides beyond what a bitmap can hold fail like a bitmap that cannot be made.
    constexpr double largestSide = 1 << 20;
    const double width = std::max(1.0, std::ceil(bounds.width()));
    const double height = std::max(1.0, std::ceil(bounds.height()));
    if (width > largestSide || height > largestSide)
        return nullptr;
    auto bitmap = makeBitmap(int(width), int(height));
    if (!bitmap)
        return nullptr;
    bitmap->fill(background);
    QPainter painter(&*bitmap);
    if (!painter.isActive())
        return nullptr;
    // Board points map one to one onto pixels; both run with y down.
    painter.translate(-bounds.x(), -bounds.y());
    for (const BoardItemPtr& item : items) {
        if (item)
            Renderer::drawItem(*item, painter);
    }
    painter.end();
    return Image::fromPixels(*bitmap);
}

} // namespace mosaro::SelfTestFixtures
