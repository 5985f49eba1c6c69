#pragma once

#include "platform/Image.h"

#include <QPointF>
#include <QSizeF>

namespace mosaro {

// How a picture sits in its card: the card size and the picture's scale, zoom, offset, rotation
// and mirror inside it, and whether it is smoothed. A value, so that the framed picture can be
// rendered on any thread from a copy.
struct PictureFraming
{
    QSizeF size;
    QSizeF contentScale{1, 1};
    double contentZoom = 1;
    QPointF contentOffset{0, 0};
    double rotation = 0;
    bool flipX = false;
    bool bilinear = false;

    bool operator==(const PictureFraming&) const = default;

    // True when the picture fills the card as it is (every transform within 0.001 of none): the
    // framed picture is then the picture itself.
    bool untouched() const;

    // The picture drawn as it sits in the card, at the picture's own density with the longer side
    // at most outputLimit; the picture itself when untouched or when no picture can be made.
    ImageRef render(const ImageRef& picture, int outputLimit) const;
};

} // namespace mosaro
