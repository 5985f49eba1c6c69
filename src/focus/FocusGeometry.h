#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

namespace mosaro {

class BoardItem;

// The geometry of one image in the Focus view: the view's size, the pixel size of the picture
// drawn (none while there is none) and the image's own Focus transform. All points are view
// points of the flipped view; an image-local point is a pixel of the picture measured from its
// centre, x right and y down in the picture's upright frame. A value type, so every rule of the
// transform can be worked out without a view.
struct FocusGeometry
{
    static constexpr double imageAreaInset = 8;
    static constexpr double minZoom = 0.1;
    static constexpr double maxZoom = 8;
    // A drawn image larger than this on an axis may leave the view until this much stays visible.
    static constexpr double visibleStrip = 48;
    static constexpr double freeExtent = 96;

    QSizeF viewSize;
    std::optional<QSizeF> source;
    double zoom = 1;
    double rotation = 0;
    QPointF pan{0, 0};
    bool flipX = false;
    double flipAxis = 0;

    // The item's Focus transform in a view of this size, over a picture of this pixel size.
    static FocusGeometry of(const BoardItem& item, QSizeF viewSize, std::optional<QSizeF> source);
    // Writes zoom, rotation, pan, flip and axis back to the item.
    void applyTo(BoardItem& item) const;

    QRectF bounds() const { return QRectF(QPointF(0, 0), viewSize); }
    QPointF viewCenter() const { return bounds().center(); }
    // The bounds inset by 8 on every side: where the image is fitted.
    QRectF imageArea() const;
    // The scale that fits the picture into a rectangle, never capped; 1 without a picture.
    static double fitScale(std::optional<QSizeF> source, const QRectF& rect);
    double fitScale() const { return fitScale(source, imageArea()); }
    double displayScale() const { return fitScale() * zoom; }
    // The transform origin: the view centre moved by the pan.
    QPointF origin() const { return viewCenter() + pan; }

    // The offset from the origin at which an image-local point is drawn at a scale.
    QPointF displayVector(QPointF local, double scale) const;
    // The image-local point under a view point; none when the display scale is not usable (a
    // view too small to fit anything), so callers leave the transform as it is.
    std::optional<QPointF> imageLocal(QPointF viewPoint) const;
    // Width and height of the bounding box of the drawn, turned image; (0, 0) without a picture.
    QSizeF drawnExtent() const;
    // How far, per axis, the drawn image's centre may move away from the view centre.
    QSizeF panLimits() const;
    // The move of the drawn centre away from the origin caused by an off-centre mirror axis.
    QPointF flipShift() const;
    // The pan that keeps the drawn image centre within the pan limits.
    QPointF clampedPan() const;
    // Zoom and pan after zooming to a factor (kept within 0.1 to 8) about a view point, keeping
    // the image point under it in place, with the pan clamped; none when nothing finite results.
    struct Zoomed
    {
        double zoom;
        QPointF pan;
    };
    std::optional<Zoomed> zoomedAbout(double requestedZoom, QPointF anchor) const;
    // The mirror axis a flip about a view point gives: the point's place across the unmirrored
    // image in half widths, 0 when the point lies outside the image or there is no picture.
    double flipAxisAt(QPointF viewPoint) const;

    static double clampZoom(double zoom);
    // The angle rounded to the nearest multiple of 45 degrees, halves away from zero.
    static double snappedRotation(double radians);
};

} // namespace mosaro
