/*
 * Turns drags, clicks and zoom requests into changes to the current item's zoom, rotation, pan and
 * flip, and paints the image with them. Those values live on the item; a FocusGeometry is built
 * afresh from them, the view size and the source size whenever points must be mapped. In the image
 * area, a press records the starting values, each move computes the new value from that record,
 * and the release clears it. Pan and rotate drags there tell the host once, on release, while zoom
 * drags tell it on every move.
 */
#include "focus/FocusView.h"

#include "board/Renderer.h"
#include "board/Scene.h"
#include "board/UndecodableCard.h"
#include "canvas/HoverButton.h"
#include "focus/BottomBarView.h"
#include "focus/DragButton.h"
#include "focus/FocusViewHost.h"
#include "platform/Fonts.h"
#include "stores/AppSettings.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QLineF>
#include <QPainter>
#include <cmath>
#include <numbers>

namespace mosaro {

namespace {

constexpr double degreesPerRadian = 180 / std::numbers::pi;

// The toolbar state is recomputed on each drag move, so the setter is called only for a real
// change; the tolerance keeps rounding in the stored alpha from counting as one.
void setAlphaIfChanged(View* view, double alpha)
{
    if (std::abs(view->alphaValue() - alpha) > 0.001)
        view->setAlphaValue(alpha);
}

void setEnabledIfChanged(View* view, bool enabled)
{
    if (view->isEnabled() != enabled)
        view->setEnabled(enabled);
}

// The result is in radians from -pi to pi. Callers use the difference between two such angles, so
// the direction of zero does not matter.
double angleAbout(QPointF origin, QPointF p)
{
    return std::atan2(p.y() - origin.y(), p.x() - origin.x());
}

} // namespace

std::function<void()> FocusView::redrawCallback()
{
    // A decode can finish after the view is gone; the guarded pointer is null by then and the
    // callback does nothing.
    QPointer<FocusView> self(this);
    return [self] {
        if (self)
            self->setNeedsDisplay();
    };
}

// While the detail timer is pending the request drops to the item's preview limit, or stays at
// focusPixelLimit if it has none. A null result means there is nothing to draw yet, so callers
// have to handle it.
ImageRef FocusView::focusSource(BoardItem& item)
{
    int request = focusPixelLimit;
    if (m_focusDetail.isPending())
        request = item.previewPixelLimit().value_or(focusPixelLimit);
    // Nothing drawable yet means the preview is being decoded off the main thread; the decode
    // redraws the view when it is done.
    const std::optional<int> limit = item.availableDisplayLimit(request, true, true, redrawCallback());
    if (!limit)
        return nullptr;
    return item.focusSourceForView(*limit, focusPixelLimit, redrawCallback());
}

// Without a source the size stays empty rather than zero, so FocusGeometry::of can tell an unknown
// size from a real one.
FocusGeometry FocusView::geometry(BoardItem& item)
{
    const ImageRef source = focusSource(item);
    std::optional<QSizeF> size;
    if (source)
        size = QSizeF(source->size());
    return FocusGeometry::of(item, bounds().size(), size);
}

QPointF FocusView::displayVector(QPointF local, double scale, BoardItem& item)
{
    return geometry(item).displayVector(local, scale);
}

void FocusView::clampPan()
{
    const BoardItemPtr item = currentItem();
    if (!item)
        return;
    item->setFocusPan(geometry(*item).clampedPan());
}

void FocusView::reportViewState()
{
    if (m_host)
        m_host->viewStateDidChange();
}

void FocusView::zoomTo(double zoom, QPointF anchor)
{
    const BoardItemPtr item = currentItem();
    if (!item)
        return;
    const auto zoomed = geometry(*item).zoomedAbout(zoom, anchor);
    if (!zoomed)
        return;
    // Zoom and pan were computed as a pair for this anchor, so both are stored together; a failed
    // computation has already returned with the item untouched.
    item->setFocusZoom(zoomed->zoom);
    item->setFocusPan(zoomed->pan);
    reportViewState();
    setNeedsDisplay();
}

void FocusView::zoomCurrentImage(double factor)
{
    if (const BoardItemPtr item = currentItem())
        zoomTo(item->focusZoom() * factor, bounds().center());
}

void FocusView::zoomForTesting(double factor, QPointF at)
{
    if (const BoardItemPtr item = currentItem())
        zoomTo(item->focusZoom() * factor, at);
}

void FocusView::rotateCurrentImage(double radians)
{
    const BoardItemPtr item = currentItem();
    if (!item)
        return;
    item->setFocusRotation(item->focusRotation() + radians);
    reportViewState();
    setNeedsDisplay();
}

void FocusView::resetCurrentImage()
{
    const BoardItemPtr item = currentItem();
    if (!item)
        return;
    item->setFocusZoom(1);
    item->setFocusRotation(0);
    item->setFocusPan(QPointF(0, 0));
    item->setFocusFlipX(false);
    item->setFocusFlipAxis(0);
    item->setFocusInitialized(true);
    reportViewState();
    setNeedsDisplay();
}

void FocusView::toggleCurrentImageFlip()
{
    const BoardItemPtr item = currentItem();
    if (!item)
        return;
    if (item->focusFlipX()) {
        // The axis stays stored, so flipping back mirrors about the same line.
        item->setFocusFlipX(false);
    } else {
        // Axis 0 is the vertical centre line of the image. The cursor sets another axis only if
        // the setting asks for it and the last pointer position lies inside the view.
        double axis = 0;
        if (AppSettings::shared().focusFlipPivot() == FlipPivot::cursor
            && bounds().contains(m_lastEventPoint))
            axis = geometry(*item).flipAxisAt(m_lastEventPoint);
        item->setFocusFlipAxis(axis);
        item->setFocusFlipX(true);
    }
    clampPan();
    reportViewState();
    setNeedsDisplay();
}

QSizeF FocusView::panLimitsForTesting()
{
    const BoardItemPtr item = currentItem();
    return item ? geometry(*item).panLimits() : QSizeF(0, 0);
}

QSizeF FocusView::drawnImageExtentForTesting()
{
    const BoardItemPtr item = currentItem();
    return item ? geometry(*item).drawnExtent() : QSizeF(0, 0);
}

void FocusView::updateToolbarState()
{
    const bool hasImages = !images().empty();
    const double alpha = hasImages ? 1.0 : dimmedAlpha;
    for (View* view : std::initializer_list<View*>{m_bottomBar, m_topBar, m_previousButton, m_nextButton,
             m_gridButton, m_flipButton, m_rotateButton, m_resetImageButton, m_zoomButton})
        setAlphaIfChanged(view, alpha);
    for (View* view : std::initializer_list<View*>{m_previousButton, m_nextButton, m_gridButton, m_flipButton,
             m_rotateButton, m_resetImageButton, m_zoomButton})
        setEnabledIfChanged(view, hasImages);
    // The reset button has a stricter condition than the others, so this has to follow the shared
    // loops, which would otherwise enable it whenever there are images.
    const BoardItemPtr item = currentItem();
    const bool resettable = hasImages && item && item->hasFocusTransformChanges();
    setEnabledIfChanged(m_resetImageButton, resettable);
    setAlphaIfChanged(m_resetImageButton, resettable ? 1.0 : dimmedAlpha);
}

// MARK: drawing

void FocusView::draw(QPainter& painter, const QRectF&)
{
    const QRectF area = bounds();
    painter.fillRect(area, QColor::fromRgbF(0.075f, 0.075f, 0.075f, 1));
    if (isGridVisible())
        return;
    if (images().empty()) {
        painter.setFont(Fonts::system(22, QFont::Medium));
        painter.setPen(QColor::fromRgbF(1, 1, 1, 0.28f));
        const QString text = QStringLiteral("No images");
        const QFontMetricsF metrics(painter.font());
        const QSizeF size(metrics.horizontalAdvance(text), metrics.height());
        painter.drawText(QRectF(area.center() - QPointF(size.width() / 2, size.height() / 2), size),
            Qt::AlignCenter, text);
        return;
    }
    const BoardItemPtr item = currentItem();
    if (!item)
        return;
    const ImageRef source = focusSource(*item);
    if (!source || source->size().isEmpty()) {
        if (item->pictureUndecodable())
            drawUndecodable(painter, *item);
        return;
    }
    const FocusGeometry g = FocusGeometry::of(*item, area.size(), QSizeF(source->size()));
    const double s = g.displayScale();
    const QSizeF drawn(source->width() * s, source->height() * s);
    // Writing the test as !(s > 0) also rejects NaN, for which every ordered comparison is false;
    // isfinite then rules out infinity.
    if (!(s > 0) || !std::isfinite(s))
        return;

    // The origin moves to the image centre before rotation and flip are applied, so both act about
    // the image's own axes and the target rectangle can be centred on zero.
    painter.save();
    painter.setClipRect(area);
    painter.translate(g.origin());
    painter.rotate(g.rotation * degreesPerRadian);
    if (g.flipX) {
        // The axis is a fraction of half the drawn width. At a width of 400 and an axis of 0.5, a
        // is 100, and a point at x becomes 2a - x, so 150 lands on 50.
        const double a = g.flipAxis * drawn.width() / 2;
        painter.translate(a, 0);
        painter.scale(-1, 1);
        painter.translate(-a, 0);
    }
    const QRectF target(-drawn.width() / 2, -drawn.height() / 2, drawn.width(), drawn.height());
    // Read after the last transform, so it covers the whole path from image units to device
    // pixels.
    const QTransform device = painter.deviceTransform();
    const auto interpolation
        = Renderer::imageInterpolation(device, source->size(), drawn, item->bilinear(), true);
    QImage pixels;
    if (interpolation == Renderer::Interpolation::high) {
        // The length of each matrix row gives the scale along one image axis whatever the rotation
        // or mirroring. At two device pixels per unit and a quarter turn, m11 is 0 and m12 is 2 in
        // size, so a width of 400 still asks for 800 pixels.
        const QSizeF deviceSize(std::hypot(device.m11(), device.m12()) * drawn.width(),
            std::hypot(device.m21(), device.m22()) * drawn.height());
        pixels = Renderer::prescaledForView(source, deviceSize, redrawCallback());
    } else {
        pixels = source->pixels();
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, interpolation == Renderer::Interpolation::high);
    if (!pixels.isNull())
        painter.drawImage(target, pixels);
    painter.restore();

    // The frame is drawn after restore, so it does not turn with the image. Insetting by half a
    // unit keeps the one-unit line wholly inside the bounds.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.06f), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area.adjusted(0.5, 0.5, -0.5, -0.5));
}

void FocusView::drawUndecodable(QPainter& painter, const BoardItem& item)
{
    // The card takes the place the picture would, fitted into the image area and kept to a size
    // that reads as a card rather than as the view itself.
    const double inset = FocusGeometry::imageAreaInset;
    const QRectF area = bounds().adjusted(inset, inset, -inset, -inset);
    // An item without a size gets a 4:3 card. The smaller of the two ratios is used below, so
    // neither side outgrows the area.
    const QSizeF card = item.size().isEmpty() ? QSizeF(4, 3) : item.size();
    const double scale
        = undecodableCardShare * std::min(area.width() / card.width(), area.height() / card.height());
    // A view smaller than the insets gives a negative width or height, hence a negative scale, and
    // no card is drawn.
    if (!(scale > 0) || !std::isfinite(scale))
        return;
    const QSizeF size(card.width() * scale, card.height() * scale);
    UndecodableCard::draw(
        painter, QRectF(area.center() - QPointF(size.width() / 2, size.height() / 2), size));
}

// MARK: left-button gestures

void FocusView::mouseDown(const PointerEvent& event)
{
    setFocus(Qt::MouseFocusReason);
    if (m_host && m_host->takeActivationClick())
        m_activationClicks.noteActivationClick(event);
    const QPointF p = event.location;
    m_lastEventPoint = p;
    // Drops a reset left over from an earlier press, so that this release cannot run it.
    m_pendingDoubleClick = nullptr;
    m_pressOrigin = p;
    if (isGridVisible())
        return;

    // The double-click reset is only armed here and runs on release, which lets a second press
    // that turns into a drag cancel it. A double click claimed by m_activationClicks does not arm
    // it.
    const BoardItemPtr item = currentItem();
    if (event.clickCount == 2 && !m_activationClicks.consumesDoubleClick(event) && bounds().contains(p)
        && item) {
        // The item is captured itself, so the reset reaches the image that was pressed even if the
        // current one changes first. Rotation and flip are left as they are.
        QPointer<FocusView> self(this);
        m_pendingDoubleClick = [self, item] {
            item->setFocusZoom(1);
            item->setFocusPan(QPointF(0, 0));
            if (!self)
                return;
            self->reportViewState();
            self->setNeedsDisplay();
        };
    }
    if (!item)
        return;
    const FocusGeometry g = geometry(*item);
    if (gestureHeld(QStringLiteral("gestureZoom"), event.modifierFlags)) {
        // Multiplying by the fit scale makes the anchor independent of the source's pixel size,
        // which may change mid-drag as detail arrives. A point 200 pixels from the centre at fit
        // 0.5 is stored as 100; with a source four times larger and fit 0.125 it becomes 800, the
        // same spot. If the press maps to no image point, the centre is used.
        const QPointF local = g.imageLocal(p).value_or(QPointF(0, 0));
        m_gesture = ZoomGesture{p, item->focusZoom(), local * g.fitScale()};
    } else if (gestureHeld(QStringLiteral("gestureRotate"), event.modifierFlags)) {
        m_gesture = RotateGesture{angleAbout(g.origin(), p), item->focusRotation()};
    } else {
        m_gesture = PanGesture{p, item->focusPan()};
        setCursor(Qt::ClosedHandCursor);
    }
}

void FocusView::mouseDragged(const PointerEvent& event)
{
    const QPointF p = event.location;
    m_lastEventPoint = p;
    if (m_pendingDoubleClick && QLineF(p, m_pressOrigin).length() > doubleClickSlop)
        m_pendingDoubleClick = nullptr;
    const BoardItemPtr item = currentItem();
    if (isGridVisible() || !item)
        return;

    if (const auto* pan = std::get_if<PanGesture>(&m_gesture)) {
        // Working from the starting pan keeps clamping from adding up. With a limit of 50,
        // dragging from 0 to 80 holds the pan at 50, and moving back to 40 gives 40 again.
        item->setFocusPan(pan->startPan + (p - pan->start));
        clampPan();
        m_liveEditActive = true;
        setNeedsDisplay();
    } else if (const auto* zoom = std::get_if<ZoomGesture>(&m_gesture)) {
        FocusGeometry g = geometry(*item);
        const double fit = g.fitScale();
        // The exponential makes equal distances multiply the zoom equally: if 100 units double it,
        // 200 quadruple it, and returning to the start restores the starting zoom.
        const double z
            = FocusGeometry::clampZoom(zoom->startZoom * std::exp((p.x() - zoom->start.x()) * zoomDragRate));
        g.zoom = z;
        if (fit > 0 && std::isfinite(fit)) {
            // The image centre sits at the view centre plus the pan, so this choice of pan puts
            // the anchored spot back under the press point. Along one axis, with centre 400, press
            // 500 and v 60, the pan is 40: the image centre is at 440 and the spot at 500.
            const QPointF v = g.displayVector(zoom->fitAnchor / fit, z * fit);
            const QPointF pan = zoom->start - v - g.viewCenter();
            if (std::isfinite(pan.x()) && std::isfinite(pan.y())) {
                item->setFocusZoom(z);
                item->setFocusPan(pan);
                clampPan();
            }
        }
        reportViewState();
        setNeedsDisplay();
    } else if (const auto* rotate = std::get_if<RotateGesture>(&m_gesture)) {
        const FocusGeometry g = geometry(*item);
        // When the pointer crosses the line where the angle jumps from pi to -pi, the rotation
        // changes by a full turn, which looks the same. Snapping starts from the unsnapped angle
        // each time, so releasing shift returns to the pointer's own angle.
        double rotation = angleAbout(g.origin(), p) - rotate->startAngle + rotate->startRotation;
        if (event.modifierFlags.testFlag(ModifierFlag::shift))
            rotation = FocusGeometry::snappedRotation(rotation);
        item->setFocusRotation(rotation);
        clampPan();
        m_liveEditActive = true;
        setNeedsDisplay();
    }
    updateToolbarState();
}

void FocusView::mouseUp(const PointerEvent&)
{
    // The member is emptied before the call, so the reset runs at most once even if it leads back
    // into this view.
    if (auto reset = std::exchange(m_pendingDoubleClick, nullptr))
        reset();
    if (m_liveEditActive) {
        m_liveEditActive = false;
        reportViewState();
    }
    m_gesture = NoGesture{};
    setCursor(Qt::OpenHandCursor);
}

// MARK: the zoom and rotate drag buttons

void FocusView::zoomButtonDragged(QPointF start, QPointF current)
{
    const BoardItemPtr item = currentItem();
    if (!item)
        return;
    // The first step of a drag records the zoom and later steps scale that value, not the latest
    // one. It must be empty when a new drag begins, or the drag would carry on from the old zoom.
    if (!m_zoomButtonStartZoom)
        m_zoomButtonStartZoom = item->focusZoom();
    const double z = FocusGeometry::clampZoom(
        *m_zoomButtonStartZoom * std::exp((current.x() - start.x()) * zoomButtonDragRate));
    zoomTo(z, bounds().center());
}

void FocusView::zoomButtonClicked(bool shift)
{
    const BoardItemPtr item = currentItem();
    if (!item)
        return;
    zoomTo(item->focusZoom() * (shift ? clickZoomOut : clickZoomIn), bounds().center());
}

void FocusView::rotateButtonDragged(QPointF start, QPointF current, bool shift)
{
    const BoardItemPtr item = currentItem();
    if (!item)
        return;
    // An angle depends on where the points lie, not just on their distance apart, so both are
    // brought into view coordinates, where the origin below is measured.
    const QPointF s = convertFromWindow(start);
    const QPointF c = convertFromWindow(current);
    const QPointF origin = bounds().center() + item->focusPan();
    // Angle and rotation are recorded together on the first step, so the image does not jump to
    // the pointer: at that moment the two angles cancel unless the pointer has already moved.
    if (!m_rotateButtonStartRotation) {
        m_rotateButtonStartRotation = item->focusRotation();
        m_rotateButtonStartAngle = angleAbout(origin, s);
    }
    double r = angleAbout(origin, c) - *m_rotateButtonStartAngle + *m_rotateButtonStartRotation;
    if (shift)
        r = FocusGeometry::snappedRotation(r);
    item->setFocusRotation(r);
    clampPan();
    reportViewState();
    setNeedsDisplay();
}

void FocusView::rotateButtonClicked(bool shift)
{
    const BoardItemPtr item = currentItem();
    if (!item)
        return;
    // A click turns the image by 45 degrees, and shift reverses the direction. The sum is not
    // wrapped, so eight clicks one way store a full turn rather than zero.
    item->setFocusRotation(item->focusRotation() + (shift ? -1 : 1) * std::numbers::pi / 4);
    clampPan();
    reportViewState();
    setNeedsDisplay();
}

} // namespace mosaro
