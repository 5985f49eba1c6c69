/*
 * Measures the box around the selected items, decides whether it is large enough to work with, and
 * derives the handles, hit areas and painted outline from it. selectionFrame supplies that box in
 * board coordinates, and viewPoint carries its points to the view when they are tested, returned
 * or drawn. The methods keep no frame between calls, so hit tests and painting agree as long as
 * the selection and camera do not change between them. Lengths meant to look constant on screen
 * are divided by the zoom before they are used in board units.
 */
#include "canvas/BoardView.h"

#include "board/Scene.h"
#include "canvas/HandleScaling.h"
#include "platform/Appearance.h"

#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <limits>

namespace mosaro {

namespace {

double zoomFloor(double zoom)
{
    // Keeps divisions by the zoom finite: at a zoom of 0, a view length of 5 becomes 500 board
    // units instead of infinity.
    return std::max(zoom, 0.01);
}

// The selected item when exactly one selected item is on the board. A selection of thousands is
// asked this on every frame, so it is not listed: the search ends at the second item found.
BoardItemPtr soleSelectedItem(const Scene& scene)
{
    BoardItemPtr found;
    // IDs that resolve to no item are skipped, so one live item beside a stale ID still counts as
    // the sole one.
    for (const ItemID& id : scene.selection)
        if (BoardItemPtr item = scene.item(id)) {
            if (found)
                return nullptr;
            found = std::move(item);
        }
    return found;
}

// A null sole, which stands for no item or several, gives false, so callers can pass the search
// result unchecked.
bool isSingleNote(const BoardItemPtr& sole)
{
    return sole && sole->kind() == ItemKind::note;
}

SelectionFrame cardFrame(const BoardItem& item)
{
    return SelectionFrame{item.center(), item.size(), item.cardRotation()};
}

} // namespace

std::optional<SelectionFrame> BoardView::selectionFrame() const
{
    const auto selected = scene->sortedSelection();
    if (selected.empty())
        return std::nullopt;
    // One card keeps its own center, size and angle, with no rounding from the arithmetic below.
    if (selected.size() == 1)
        return cardFrame(*selected.front());

    // The smallest box in the first card's orientation that holds every card. Each turn's cosine
    // and sine are taken once, not once per corner: a selection of thousands is measured on every
    // frame. The arithmetic is that of HandleScaling::rotated.
    const double r = selected.front()->cardRotation();
    // Turning by -r lines the future box up with the axes, so plain minimums and maximums can
    // measure it.
    const double boxCos = std::cos(-r);
    const double boxSin = std::sin(-r);
    double minX = std::numeric_limits<double>::max(), minY = minX;
    // lowest() is needed because min() is the smallest positive double, which would beat corners
    // with negative coordinates.
    double maxX = std::numeric_limits<double>::lowest(), maxY = maxX;
    for (const BoardItemPtr& item : selected) {
        const SelectionFrame card = cardFrame(*item);
        const double cardCos = std::cos(card.rotation);
        const double cardSin = std::sin(card.rotation);
        const auto local = card.handleLocalPoints();
        // Only the even entries are read, as the corners; points on the sides between them could
        // not extend the box.
        for (size_t i = 0; i < local.size(); i += 2) {
            const QPointF v = local[i];
            const QPointF corner
                = card.center + QPointF(v.x() * cardCos - v.y() * cardSin, v.x() * cardSin + v.y() * cardCos);
            const QPointF q(
                corner.x() * boxCos - corner.y() * boxSin, corner.x() * boxSin + corner.y() * boxCos);
            minX = std::min(minX, q.x());
            maxX = std::max(maxX, q.x());
            minY = std::min(minY, q.y());
            maxY = std::max(maxY, q.y());
        }
    }
    // The center is still in the turned axes and must be turned back by r. With r a quarter turn
    // and cards spanning x 0 to 10 and y 0 to 4, the turned ranges are 0 to 4 and -10 to 0. That
    // gives center (2, -5) and size 4 by 10, and turning back puts the center at (5, 2).
    const QPointF boxCenter((minX + maxX) / 2, (minY + maxY) / 2);
    return SelectionFrame{HandleScaling::rotated(boxCenter, r), QSizeF(maxX - minX, maxY - minY), r};
}

// Tests the upright extent of the corners in the view, not the frame's own sides, so the answer
// changes with zoom and angle. At one view unit per board unit, a 100 by 2 frame turned 45 degrees
// measures about 72 by 72. Both extents must reach the threshold, and equality passes.
bool BoardView::selectionGizmoIsUsable(const SelectionFrame& frame) const
{
    double minX = std::numeric_limits<double>::max(), minY = minX;
    double maxX = std::numeric_limits<double>::lowest(), maxY = maxX;
    for (const QPointF& corner : frame.boardCorners()) {
        const QPointF v = viewPoint(corner);
        minX = std::min(minX, v.x());
        maxX = std::max(maxX, v.x());
        minY = std::min(minY, v.y());
        maxY = std::max(maxY, v.y());
    }
    const double threshold = isSingleNote(soleSelectedItem(*scene)) ? noteGizmoMinimumSide : gizmoMinSide;
    return maxX - minX >= threshold && maxY - minY >= threshold;
}

bool BoardView::selectionGizmoVisibleForTesting() const
{
    const auto frame = selectionFrame();
    return frame && selectionGizmoIsUsable(*frame);
}

// The frame is not read: the choice rests on the selection and the note being edited. The results
// are indices for handleViewPoint.
std::vector<int> BoardView::handleIndices(const SelectionFrame&) const
{
    const BoardItemPtr sole = soleSelectedItem(*scene);
    if (isSingleNote(sole)) {
        // A note offers only the width handles, and only while it is edited in place.
        if (m_editingNoteID && *m_editingNoteID == sole->id())
            return {3, 7};
        return {};
    }
    return {0, 1, 2, 3, 4, 5, 6, 7};
}

QPointF BoardView::handleViewPoint(const SelectionFrame& frame, int index) const
{
    return viewPoint(frame.toBoard(frame.handleLocal(index)));
}

bool BoardView::selectionLineContains(QPointF v) const
{
    if (m_boardLocked)
        return false;
    const auto frame = selectionFrame();
    if (!frame || !selectionGizmoIsUsable(*frame))
        return false;
    // Testing in the frame's local axes lets one check serve every rotation. The division by zoom
    // keeps the band equally thick on screen.
    return frame->bandContains(
        frame->toLocal(boardPoint(v)), outlineBandHalfWidth / zoomFloor(scene->camera.zoom));
}

std::array<BoardView::RotationZone, 6> BoardView::rotationHandlePoints(const SelectionFrame& frame) const
{
    // Distances are divided by zoom because they are added to board lengths, while radii stay in
    // view units beside the view points returned. At zoom 2, a distance of 20 becomes 10 board
    // units and shows as 20 again.
    const double z = zoomFloor(scene->camera.zoom);
    const double a = rotationZoneSideDistance / z;
    const double c = rotationZoneCornerDistance / z;
    const double w = frame.size.width() / 2;
    const double h = frame.size.height() / 2;
    const std::array<std::pair<QPointF, double>, 6> local{{
        {QPointF(0, -h - a), rotationZoneSideRadius},
        {QPointF(0, h + a), rotationZoneSideRadius},
        {QPointF(-w - c, -h - c), rotationZoneCornerRadius},
        {QPointF(w + c, -h - c), rotationZoneCornerRadius},
        {QPointF(-w - c, h + c), rotationZoneCornerRadius},
        {QPointF(w + c, h + c), rotationZoneCornerRadius},
    }};
    std::array<RotationZone, 6> zones;
    for (size_t i = 0; i < zones.size(); ++i)
        zones[i] = RotationZone{viewPoint(frame.toBoard(local[i].first)), local[i].second};
    return zones;
}

std::optional<BoardView::GreenHandle> BoardView::greenHandleInfo() const
{
    // Only a selection of images has the handle; a selected note ends the search at once.
    for (const ItemID& id : scene->selection)
        if (const BoardItemPtr item = scene->item(id); item && item->kind() != ItemKind::image)
            return std::nullopt;
    // An empty selection, or one of stale IDs alone, passes the loop above, so emptiness is
    // checked here.
    const auto selected = scene->sortedSelection();
    if (selected.empty())
        return std::nullopt;
    for (const BoardItemPtr& item : selected)
        if (item->kind() != ItemKind::image)
            return std::nullopt;
    // A single image takes its frame from the list already fetched, which spares selectionFrame a
    // second sorted copy.
    const auto frame = selected.size() == 1 ? std::optional(cardFrame(*selected.front())) : selectionFrame();
    if (!frame || !selectionGizmoIsUsable(*frame))
        return std::nullopt;
    const double w = frame->size.width() / 2;
    const double h = frame->size.height() / 2;
    return GreenHandle{viewPoint(frame->toBoard(QPointF(w, h))), selected};
}

std::optional<std::array<BoardView::RotationZone, 6>> BoardView::activeRotationZones() const
{
    // These checks come first so that a locked board or a selected note costs no measuring.
    if (m_boardLocked || selectionHasNote())
        return std::nullopt;
    const auto frame = selectionFrame();
    if (!frame || !selectionGizmoIsUsable(*frame))
        return std::nullopt;
    return rotationHandlePoints(*frame);
}

void BoardView::drawSelectionOverlay(QPainter& painter)
{
    if (m_boardLocked)
        return;
    const auto frame = selectionFrame();
    if (!frame)
        return;

    // The corners are mapped one by one because the frame may be rotated, which a plain rectangle
    // could not show.
    QPainterPath outline;
    const auto corners = frame->boardCorners();
    outline.moveTo(viewPoint(corners[0]));
    for (size_t i = 1; i < corners.size(); ++i)
        outline.lineTo(viewPoint(corners[i]));
    outline.closeSubpath();

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const QColor accent = Appearance::color(Appearance::NamedColor::controlAccent);
    // Leaves its pen and brush set on the painter, so the outline must be drawn before the first
    // dot or it would be filled.
    auto dot = [&](QPointF point, double diameter, const QColor& fill, const QColor& stroke, double width) {
        painter.setPen(QPen(stroke, width));
        painter.setBrush(fill);
        painter.drawEllipse(QRectF(point.x() - diameter / 2, point.y() - diameter / 2, diameter, diameter));
    };
    // Tested before the size check, so a frame being resized shows its full set of handles however
    // small it is, without asking handleIndices.
    if (m_frameResizeItemID) {
        const QColor orange = Appearance::color(Appearance::NamedColor::systemOrange);
        painter.setPen(QPen(orange, 1.5));
        painter.drawPath(outline);
        for (int i = 0; i < SelectionFrame::handleCount; ++i)
            dot(handleViewPoint(*frame, i), 9, orange, Qt::white, 1.2);
    } else if (!selectionGizmoIsUsable(*frame)) {
        // A frame too small for handles still gets a thin outline, so the selection stays visible.
        QColor faint = accent;
        faint.setAlphaF(0.9);
        painter.setPen(QPen(faint, 1));
        painter.drawPath(outline);
    } else {
        painter.setPen(QPen(accent, 1.5));
        painter.drawPath(outline);
        for (int i : handleIndices(*frame))
            dot(handleViewPoint(*frame, i), 8, Qt::white, accent, 1.5);
    }
    painter.restore();
}

} // namespace mosaro
