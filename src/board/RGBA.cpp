#include "board/RGBA.h"

namespace mosaro {

RGBA RGBA::fromColor(const QColor& color)
{
    QColor rgb = color.isValid() ? color.toRgb() : QColor();
    if (!rgb.isValid())
        rgb = QColor::fromRgbF(1, 1, 1, 1);
    return RGBA(rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF());
}

QColor RGBA::color() const
{
    // QColor::fromRgbF stores extended-range floats, so out-of-range components survive as asked.
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

} // namespace mosaro
