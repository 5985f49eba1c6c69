#include "board/PicturePlacement.h"

#include "board/BoardItem.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace mosaro::PicturePlacement {

namespace {

// Turns are made in degrees, as the painter makes them, so quarter turns stay exact.
constexpr double degreesPerRadian = 180.0 / std::numbers::pi;

// A rectangle of allowed picture centres, centred on the card's centre, in a frame turned (and
// mirrored first) from the picture's own.
struct OffsetBox
{
    double c = 1;
    double s = 0;
    bool mirror = false;
    QPointF half;

    bool turned() const { return mirror || s != 0 || c != 1; }
    QPointF into(QPointF o) const
    {
        if (!turned())
            return o;
        const double x = mirror ? -o.x() : o.x();
        return QPointF(c * x - s * o.y(), s * x + c * o.y());
    }
    QPointF outOf(QPointF p) const
    {
        if (!turned())
            return p;
        const double x = c * p.x() + s * p.y();
        return QPointF(mirror ? -x : x, c * p.y() - s * p.x());
    }
};

// The cosine and sine of a turn, exact at quarter turns, where the painter's turns are exact too.
std::pair<double, double> cosSin(double rotation)
{
    constexpr double snap = 1e-12;
    // Most pictures are never turned; a board of many is read without a sine for each.
    if (rotation == 0)
        return {1, 0};
    double c = std::cos(rotation);
    double s = std::sin(rotation);
    // A turn that is not a number draws nothing; its offset is limited as an unturned one's.
    if (!std::isfinite(c) || !std::isfinite(s) || std::abs(s) < snap) {
        s = 0;
        c = c < 0 ? -1 : 1;
    } else if (std::abs(c) < snap) {
        c = 0;
        s = s < 0 ? -1 : 1;
    }
    return {c, s};
}

} // namespace

QRectF drawnRect(QSizeF cardSize, QSizeF contentScale, double contentZoom, QPointF contentOffset)
{
    const double z = std::max(minimumZoom, contentZoom);
    const QSizeF drawn(
        cardSize.width() * contentScale.width() * z, cardSize.height() * contentScale.height() * z);
    return QRectF(contentOffset.x() - drawn.width() / 2, contentOffset.y() - drawn.height() / 2,
        drawn.width(), drawn.height());
}

QRectF drawnRect(const BoardItem& item)
{
    return drawnRect(item.size(), item.contentScale(), item.contentZoom(), item.contentOffset());
}

QTransform pictureToCard(double rotation, bool flipX)
{
    QTransform t;
    t.rotate(rotation * degreesPerRadian);
    if (flipX)
        t.scale(-1, 1);
    return t;
}

QTransform cardToBoard(const BoardItem& item)
{
    QTransform t;
    t.translate(item.center().x(), item.center().y());
    t.rotate(item.cardRotation() * degreesPerRadian);
    return t;
}

QTransform pictureToBoard(const BoardItem& item)
{
    return pictureToCard(item.rotation(), item.flipX()) * cardToBoard(item);
}

std::array<QPointF, 4> boardCorners(const BoardItem& item)
{
    const QTransform t = pictureToBoard(item);
    const QRectF r = drawnRect(item);
    return {t.map(r.topLeft()), t.map(r.topRight()), t.map(r.bottomRight()), t.map(r.bottomLeft())};
}

QPointF offsetDelta(QPointF boardDelta, double rotation, double cardRotation, bool flipX)
{
    const double a = rotation + cardRotation;
    const double c = std::cos(a);
    const double s = std::sin(a);
    QPointF local(c * boardDelta.x() + s * boardDelta.y(), c * boardDelta.y() - s * boardDelta.x());
    if (flipX)
        local.setX(-local.x());
    return local;
}

namespace {

// The offset itself when it lies within one of the boxes (or within rounding of one), else the
// nearest point of the nearest box; the first box wins a tie.
template <size_t N>
QPointF nearestAllowed(const std::array<OffsetBox, N>& boxes, QPointF offset, double tolerance)
{
    QPointF nearest = offset;
    double nearestDistance = 0;
    for (size_t i = 0; i < N; ++i) {
        const OffsetBox& box = boxes[i];
        const QPointF p = box.into(offset);
        if (std::abs(p.x()) <= box.half.x() + tolerance && std::abs(p.y()) <= box.half.y() + tolerance)
            return offset;
        const QPointF limited(
            std::clamp(p.x(), -box.half.x(), box.half.x()), std::clamp(p.y(), -box.half.y(), box.half.y()));
        const double dx = p.x() - limited.x();
        const double dy = p.y() - limited.y();
        const double distance = dx * dx + dy * dy;
        if (i == 0 || distance < nearestDistance) {
            nearestDistance = distance;
            nearest = box.outOf(limited);
        }
    }
    return nearest;
}

struct Reach
{
    OffsetBox unturned;
    // The picture's centre along the card's axes, as the picture is drawn and as Flip would draw it.
    OffsetBox home;
    OffsetBox flippedHome;
    OffsetBox cover;
    double tolerance;
};

Reach reach(QSizeF cardSize, QSizeF contentScale, double contentZoom, double rotation, bool flipX)
{
    const double w = cardSize.width();
    const double h = cardSize.height();
    const QSizeF drawn(
        std::abs(contentZoom * contentScale.width() * w), std::abs(contentZoom * contentScale.height() * h));
    const QPointF overhang(std::max(0.0, (drawn.width() - w) / 2), std::max(0.0, (drawn.height() - h) / 2));
    const auto [c, s] = cosSin(rotation);
    // The card seen from the picture's frame is turned the other way; the picture covers it where
    // it covers that turned card's bounding box.
    const QPointF cover(std::max(0.0, (drawn.width() - std::abs(c) * w - std::abs(s) * h) / 2),
        std::max(0.0, (drawn.height() - std::abs(s) * w - std::abs(c) * h) / 2));
    return {{1, 0, false, overhang}, {c, s, flipX, overhang}, {c, s, !flipX, overhang}, {1, 0, false, cover},
        1e-9 * (1 + std::abs(w) + std::abs(h) + drawn.width() + drawn.height())};
}

} // namespace

QPointF limitedOffset(
    QSizeF cardSize, QSizeF contentScale, double contentZoom, double rotation, bool flipX, QPointF offset)
{
    const Reach r = reach(cardSize, contentScale, contentZoom, rotation, flipX);
    // Unturned, the card's axes are the picture's: the first box is then the unturned rule itself
    // and wins every tie.
    return nearestAllowed(std::array<OffsetBox, 2>{r.home, r.cover}, offset, r.tolerance);
}

QPointF limitedStoredOffset(
    QSizeF cardSize, QSizeF contentScale, double contentZoom, double rotation, bool flipX, QPointF offset)
{
    const Reach r = reach(cardSize, contentScale, contentZoom, rotation, flipX);
    return nearestAllowed(
        std::array<OffsetBox, 4>{r.unturned, r.home, r.flippedHome, r.cover}, offset, r.tolerance);
}

} // namespace mosaro::PicturePlacement
