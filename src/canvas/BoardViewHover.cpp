/*
 * Places, draws and tracks the controls of a single selected image, and sets the cursor and
 * tooltip as the pointer moves. mouseMoved tries the modes in a fixed order, asks controlOwnerID
 * whether an image may show controls, and falls through to the selection gizmo when the pointer is
 * not on them. Drawing and hit testing take their rectangles from the same controlRects, so what
 * is seen is also what reacts. m_hoverItemID and m_hoverControl carry the hover state between
 * moves, and a change to either is followed by a repaint.
 */
#include "canvas/BoardView.h"

#include "board/Scene.h"
#include "canvas/ToolbarIcons.h"
#include "platform/Appearance.h"
#include "platform/Fonts.h"
#include "stores/AppSettings.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace mosaro {

namespace {

// Used by drawControl for a control that ItemControls gives no toolbar icon.
const QString moveSymbol = QStringLiteral("arrow.up.and.down.and.arrow.left.and.right");
constexpr double moveIconSide = 16;
// Room kept free across a button's width, half on each side: a button 20 wide leaves at most 14
// for its icon.
constexpr double iconMargin = 6;
constexpr double disabledAlpha = 0.25;

} // namespace

// The controls belong to the selection, not to the item under the pointer: exactly one item must
// be selected, and it must be an image. Drawing, controlHit and mouseMoved all ask here, so a
// condition added here takes effect in each of them.
std::optional<ItemID> BoardView::controlOwnerID() const
{
    // Frame resize owns the image while it runs: no hover controls, drawn or accessible.
    if (m_boardLocked || m_suppressImageControls || m_frameResizeItemID || scene->selection.size() != 1)
        return std::nullopt;
    // The size test above makes begin() valid to dereference; the null test below covers an ID
    // with no item in the scene.
    const BoardItemPtr item = scene->item(*scene->selection.begin());
    if (!item || item->kind() != ItemKind::image)
        return std::nullopt;
    return item->id();
}

HoverControlGeometry::ControlMetrics BoardView::controlMetrics(const BoardItem&) const
{
    // Every image's bar sits in the same place: only the canvas and the panel over it count.
    return HoverControlGeometry::controlMetrics(bounds(), m_hoverOverlayRect);
}

std::optional<QRectF> BoardView::moveControlRect(const BoardItem& item) const
{
    if (!item.contentPannable())
        return std::nullopt;
    const QRectF b = item.bounds();
    // The corners are mapped one by one and can come out swapped, as on a mirrored board;
    // normalized() makes width and height positive again.
    const QRectF card = QRectF(viewPoint(b.topLeft()), viewPoint(b.bottomRight())).normalized();
    return HoverControlGeometry::moveControlRect(card, bounds());
}

// An image whose content cannot be panned passes an empty move rectangle, so the geometry code has
// the bar alone to work with.
HoverControlGeometry::ControlRects BoardView::controlRects(const BoardItem& item) const
{
    return HoverControlGeometry::controlRects(controlMetrics(item), moveControlRect(item));
}

// The parameter hides the function viewPoint inside this body: the position is already in view
// coordinates and is not converted.
std::optional<BoardView::ControlHit> BoardView::controlHit(QPointF viewPoint) const
{
    const auto owner = controlOwnerID();
    if (!owner)
        return std::nullopt;
    const BoardItemPtr item = scene->item(*owner);
    if (!item)
        return std::nullopt;
    if (const auto control = HoverControlGeometry::controlAt(controlRects(*item), viewPoint, *item))
        return ControlHit{*control, *owner};
    return std::nullopt;
}

bool BoardView::controlActiveForTesting(ItemControl control, const BoardItem& item) const
{
    return ItemControls::isEnabled(control, item);
}

std::optional<QRectF> BoardView::controlRectForTesting(ItemControl control, const BoardItem& item) const
{
    for (const auto& [c, rect] : controlRects(item))
        if (c == control)
            return rect;
    return std::nullopt;
}

// Drops the hovered control but keeps m_hoverItemID; hideHoverControls drops both. With no control
// hovered it returns before the tooltip is touched, so a tip set by updateGizmoHover is left
// alone.
void BoardView::clearHoverControl()
{
    if (!m_hoverControl)
        return;
    m_hoverControl.reset();
    applyTooltip(std::nullopt);
    update();
}

void BoardView::updateHoverControl(QPointF viewPoint, const BoardItem& item)
{
    const auto found = HoverControlGeometry::controlAt(controlRects(item), viewPoint, item);
    if (!found) {
        clearHoverControl();
        return;
    }
    // Moving about within one button neither sets the tooltip again nor repaints.
    if (found == m_hoverControl)
        return;
    m_hoverControl = found;
    applyTooltip(ItemControls::tooltip(*found));
    update();
}

// Runs without testing first, so it also takes away a tip that belongs to the gizmo rather than to
// a control.
void BoardView::hideHoverControls()
{
    m_hoverItemID.reset();
    m_hoverControl.reset();
    applyTooltip(std::nullopt);
    update();
}

// Lifting the suppression needs only a repaint, because controlOwnerID then finds the image again.
// The hovered control stays empty until the pointer next moves.
void BoardView::setSuppressImageControls(bool suppress)
{
    if (suppress == m_suppressImageControls)
        return;
    m_suppressImageControls = suppress;
    if (suppress)
        hideHoverControls();
    else
        update();
}

void BoardView::setHoverOverlayRect(std::optional<QRectF> rect)
{
    if (rect == m_hoverOverlayRect)
        return;
    // Stored before the window test, so controlMetrics places the bar by the new rectangle even
    // while there is no native window.
    m_hoverOverlayRect = rect;
    if (!window()->windowHandle())
        return;
    invalidateCursorRects();
    // A panel that opens under a resting pointer brings no mouse move, so the position is asked
    // for here.
    const QPointF pointer = pointFromWidget(mapFromGlobal(QCursor::pos()));
    if (rect && HoverControlGeometry::rectContains(*rect, pointer))
        hideHoverControls();
}

// No text and tooltips switched off both end as an empty string, which Qt shows as no tooltip. The
// comparison keeps repeated mouse moves from setting the same text again.
void BoardView::applyTooltip(const std::optional<QString>& text)
{
    const QString shown = AppSettings::shared().showTooltips() ? text.value_or(QString()) : QString();
    if (toolTip() != shown)
        setToolTip(shown);
}

// Rebuilds the text from the hovered control only; a gizmo tip comes back with the next
// updateGizmoHover.
void BoardView::tooltipsSettingChanged()
{
    QString text;
    if (AppSettings::shared().showTooltips() && m_hoverControl)
        text = ItemControls::tooltip(*m_hoverControl);
    setToolTip(text);
    update();
}

void BoardView::setHoverCursor(const QCursor& cursor)
{
    setCursor(cursor);
}

void BoardView::mouseExited(const PointerEvent&)
{
    hideHoverControls();
}

void BoardView::mouseMoved(const PointerEvent& event)
{
    const QPointF p = event.location;
    if (!bounds().contains(p)) {
        hideHoverControls();
        return;
    }
    // Stored ahead of the mode checks, so the early returns below still leave the position
    // current.
    m_lastMouseView = p;
    m_hasMousePosition = true;

    if (m_frameResizeItemID) {
        const auto bar = frameConfirmMetrics();
        if (bar
            && (HoverControlGeometry::rectContains(bar->apply, p)
                || HoverControlGeometry::rectContains(bar->cancel, p)))
            setHoverCursor(Qt::PointingHandCursor);
        else if (const auto handle = frameResizeHandleIndex(p))
            setHoverCursor(cursorForHandle(*handle));
        else
            setHoverCursor(Qt::ArrowCursor);
        // Hover state from before the mode began is dropped once; controlOwnerID yields nothing
        // while the mode runs.
        if (m_hoverItemID) {
            m_hoverItemID.reset();
            clearHoverControl();
            update();
        }
        // clearHoverControl does nothing when no control was hovered, so a leftover gizmo tip has
        // to be removed here.
        applyTooltip(std::nullopt);
        return;
    }
    if (m_hoverOverlayRect && HoverControlGeometry::rectContains(*m_hoverOverlayRect, p)) {
        hideHoverControls();
        return;
    }
    const QPointF b = boardPoint(p);
    if (std::holds_alternative<Interactions::Pan>(m_interaction)) {
        setHoverCursor(Qt::ClosedHandCursor);
        return;
    }
    // Every move starts again from the base cursor, so one set for a place the pointer has left
    // does not linger; the cases below replace it.
    setHoverCursor(baseCursor());

    const auto owner = controlOwnerID();
    const BoardItemPtr ownerItem = owner ? scene->item(*owner) : nullptr;
    if (ownerItem) {
        const auto move = moveControlRect(*ownerItem);
        // The whole bar counts, gaps between buttons included, so an item lying beneath it is not
        // hovered through it.
        if (HoverControlGeometry::rectContains(controlMetrics(*ownerItem).bar, p)
            || (move && HoverControlGeometry::rectContains(*move, p))) {
            m_hoverItemID = owner;
            updateHoverControl(p, *ownerItem);
            // Read after updateHoverControl, which has just brought m_hoverControl up to date for
            // this position.
            const bool pan = m_hoverControl == ItemControl::move && ownerItem->contentPannable();
            setHoverCursor(pan ? QCursor(Qt::OpenHandCursor) : QCursor(Qt::ArrowCursor));
            update();
            return;
        }
    }

    const BoardItemPtr hit = scene->hitTest(b);
    std::optional<ItemID> hovered;
    if (hit && hit->kind() == ItemKind::image)
        hovered = hit->id();
    if (hovered != m_hoverItemID) {
        m_hoverItemID = hovered;
        clearHoverControl();
        update();
    }
    // Outside the bar and the move button: a control left over from an earlier move goes.
    if (ownerItem && hovered == owner)
        updateHoverControl(p, *ownerItem);
    // Comes last because it sets the tooltip outright, to nothing when no gizmo part is near, and
    // its cursor replaces the base cursor.
    updateGizmoHover(p);
}

void BoardView::drawHoverControls(QPainter& painter)
{
    const auto owner = controlOwnerID();
    if (!owner)
        return;
    const BoardItemPtr item = scene->item(*owner);
    if (!item)
        return;
    const auto rects = controlRects(*item);
    if (rects.empty())
        return;
    // The outer pair protects the caller's painter; the inner pair keeps one control's pen, brush
    // and font from reaching the next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.14), 1));
    painter.setBrush(QColor::fromRgbF(0.1, 0.1, 0.1, 0.94));
    painter.drawRoundedRect(controlMetrics(*item).bar, 7, 7);
    for (const auto& [control, rect] : rects) {
        painter.save();
        drawControl(painter, *item, control, rect);
        painter.restore();
    }
    painter.restore();
}

// Paints from back to front: backdrop, hover highlight, icon or text label, then the flip mark.
// The move button is placed by the card and not by the bar, so it brings its own backdrop.
void BoardView::drawControl(QPainter& painter, const BoardItem& item, ItemControl control, const QRectF& rect)
{
    const bool enabled = ItemControls::isEnabled(control, item);
    QPainterPath shape;
    if (control == ItemControl::move) {
        // A radius of half the width turns a square button into a circle.
        shape.addRoundedRect(rect, rect.width() / 2, rect.width() / 2);
        painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.16), 1));
        painter.setBrush(QColor::fromRgbF(0.1, 0.1, 0.1, enabled ? 0.74 : 0.4));
        painter.drawPath(shape);
    } else {
        shape.addRoundedRect(rect.adjusted(1, 1, -1, -1), 5, 5);
    }
    if (enabled && m_hoverControl == control)
        painter.fillPath(shape, QColor::fromRgbF(1, 1, 1, 0.16));

    GlyphRef icon;
    if (const auto toolbar = ItemControls::toolbarIcon(control))
        icon = toolbar->image();
    else
        icon = ToolbarIcons::image(moveSymbol);
    if (icon) {
        const double nominal = control == ItemControl::move ? moveIconSide : RoundedToolbarIcon::side;
        // The icon shrinks with a narrow button: at a width of 20 the move icon is 14, at 30 it
        // has its full 16.
        const double side = std::min(nominal, rect.width() - iconMargin);
        const QRectF target(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
        const QColor tint = QColor::fromRgbF(1, 1, 1, control == ItemControl::move ? 0.95 : 0.92);
        // Opacity dims the icon while its tint stays the same. It goes back to 1 so that the flip
        // mark below is painted at full strength.
        painter.setOpacity(enabled ? 1.0 : disabledAlpha);
        icon->draw(painter, target, tint);
        painter.setOpacity(1.0);
    } else {
        const QFont font = Fonts::system(15);
        const QFontMetricsF metrics(font);
        const QString label = ItemControls::label(control);
        const QSizeF size(metrics.horizontalAdvance(label), metrics.height());
        painter.setFont(font);
        painter.setPen(QColor::fromRgbF(1, 1, 1, enabled ? 0.92 : disabledAlpha));
        painter.drawText(QRectF(rect.center() - QPointF(size.width() / 2, size.height() / 2), size),
            Qt::AlignCenter, label);
    }
    if (control == ItemControl::flip && item.flipX()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Appearance::color(Appearance::NamedColor::controlAccent));
        // The dot marks an image that is flipped now. For a button with its right edge at 100 and
        // its top at 10 it covers x 94 to 98 and y 12 to 16.
        painter.drawEllipse(QRectF(rect.right() - 6, rect.top() + 2, 4, 4));
    }
}

// A point exactly on the radius is outside, as it is for the press in pressOnSelectionGizmo.
bool BoardView::rotationZoneHit(QPointF p) const
{
    if (const auto zones = activeRotationZones())
        for (const RotationZone& zone : *zones)
            if (QLineF(zone.point, p).length() < zone.radius)
                return true;
    return false;
}

std::optional<QPointF> BoardView::greenHandlePointForTesting() const
{
    if (const auto green = greenHandleInfo())
        return green->point;
    return std::nullopt;
}

std::vector<QPointF> BoardView::rotationHandlePointsForTesting() const
{
    std::vector<QPointF> points;
    if (const auto zones = activeRotationZones())
        for (const RotationZone& zone : *zones)
            points.push_back(zone.point);
    return points;
}

bool BoardView::selectionHasNote() const
{
    for (const BoardItemPtr& item : scene->sortedSelection())
        if (item->kind() == ItemKind::note)
            return true;
    return false;
}

// Sets the tip first and the cursor second. The cursor tests follow the order of
// pressOnSelectionGizmo, which is rotation zones, handles, then the selection line, so the cursor
// announces what a press there would start.
void BoardView::updateGizmoHover(QPointF p)
{
    const bool onZone = rotationZoneHit(p);
    std::optional<QString> tip;
    if (onZone)
        tip = QStringLiteral("Double-click to reset rotation");
    else if (!m_boardLocked)
        if (const auto green = greenHandleInfo();
            green && QLineF(green->point, p).length() < greenHandleHitDistance)
            tip = QStringLiteral("Double-click to reset resize");
    // Applied even when empty, so a tip goes away as the pointer leaves its handle.
    applyTooltip(tip);

    if (m_boardLocked)
        return;
    const auto frame = selectionFrame();
    if (!frame || !selectionGizmoIsUsable(*frame))
        return;
    // The first part of the gizmo under the pointer names its cursor; elsewhere the held
    // gesture's cursor stays.
    if (onZone) {
        setHoverCursor(rotateCursor());
        return;
    }
    // A single note's handles take a press from further away; the cursor says so from as far.
    const auto selected = scene->sortedSelection();
    const double reach = selected.size() == 1 && selected.front()->kind() == ItemKind::note
        ? noteHandleHitRadius
        : selectionHandleHoverDistance;
    for (int index : handleIndices(*frame))
        if (QLineF(handleViewPoint(*frame, index), p).length() < reach) {
            setHoverCursor(cursorForHandle(index));
            return;
        }
    if (selectionLineContains(p))
        setHoverCursor(Qt::OpenHandCursor);
}

} // namespace mosaro
