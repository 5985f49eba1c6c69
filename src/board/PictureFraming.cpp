/*
 * Bakes scale, zoom, offset, rotation and mirror into a new image shaped like the card. The
 * original comes straight back when there is nothing to apply; otherwise a pixel density is
 * chosen, the output size checked, and the picture painted in card units around the card's centre.
 * Failed steps also return the original, so the result is null only for a null input.
 */
#include "board/PictureFraming.h"

#include "board/Renderer.h"
#include "platform/ImageSource.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace mosaro {

namespace {

constexpr double epsilon = 0.001;

bool near(double a, double b)
{
    return std::abs(a - b) <= epsilon;
}

} // namespace

bool PictureFraming::untouched() const
{
    // Card size and smoothing are not compared, so bilinear alone never causes a redraw.
    return near(contentScale.width(), 1) && near(contentScale.height(), 1) && near(contentZoom, 1)
        && near(contentOffset.x(), 0) && near(contentOffset.y(), 0) && near(rotation, 0) && !flipX;
}

ImageRef PictureFraming::render(const ImageRef& picture, int outputLimit) const
{
    if (!picture || untouched())
        return picture;
    const QSizeF card(std::max(1.0, size.width()), std::max(1.0, size.height()));
    const double zoom = std::max(0.05, contentZoom);
    const QSizeF drawn(std::max(0.001, zoom * card.width() * contentScale.width()),
        std::max(0.001, zoom * card.height() * contentScale.height()));
    // The denser axis wins: 4000x1000 pixels drawn at 200x100 give max(20, 10) = 20. With a limit
    // of 2048 that drops to 10.24, for a 2048x1024 output.
    double density = std::max(picture->width() / drawn.width(), picture->height() / drawn.height());
    if (std::max(card.width(), card.height()) * density > outputLimit)
        density = outputLimit / std::max(card.width(), card.height());
    const QSize output(std::max(1, int(std::lround(card.width() * density))),
        std::max(1, int(std::lround(card.height() * density))));
    if (!std::isfinite(density) || !ImageSource::acceptsPixelSize(output))
        return picture;
    QImage canvas(output, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return picture;
    canvas.fill(Qt::transparent);
    const QImage pixels = picture->pixels();
    {
        // The painter's scope ends before the canvas is read, so painting is finished by then.
        QPainter painter(&canvas);
        painter.translate(output.width() / 2.0, output.height() / 2.0);
        painter.scale(output.width() / card.width(), output.height() / card.height());
        painter.setClipRect(QRectF(-card.width() / 2, -card.height() / 2, card.width(), card.height()));
        // Set after the clip, which therefore stays square to the card. Offset and mirror act
        // inside the turn.
        painter.rotate(rotation * 180 / std::numbers::pi);
        if (flipX)
            painter.scale(-1, 1);
        const QRectF target(contentOffset.x() - drawn.width() / 2, contentOffset.y() - drawn.height() / 2,
            drawn.width(), drawn.height());
        const bool smooth = Renderer::imageInterpolation(painter, pixels.size(), drawn, bilinear, true)
            == Renderer::Interpolation::high;
        painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        painter.drawImage(target, pixels);
    }
    ImageRef framed = Image::fromPixels(canvas);
    return framed ? framed : picture;
}

} // namespace mosaro
