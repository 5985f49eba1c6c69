#pragma once

#include <QPointF>
#include <QSizeF>
#include <array>

namespace mosaro {

// The oriented rectangle of the selection gizmo: centre and size in board points and the rotation
// (radians) of the cards it was made from. Its local coordinates have their origin at the centre,
// turn with the frame and keep the board's orientation (y down, so negative y is the top edge).
// The eight handles are numbered clockwise from the top-left corner: 0 top-left, 1 top,
// 2 top-right, 3 right, 4 bottom-right, 5 bottom, 6 bottom-left, 7 left.
struct SelectionFrame
{
    QPointF center;
    QSizeF size;
    double rotation = 0;

    static constexpr int handleCount = 8;

    QPointF toBoard(QPointF local) const;
    QPointF toLocal(QPointF board) const;
    std::array<QPointF, handleCount> handleLocalPoints() const;
    QPointF handleLocal(int index) const;
    // The local point of the handle opposite the given one (index (i + 4) mod 8): what stays put
    // when the frame is scaled from handle i.
    QPointF anchorLocal(int index) const;
    // The four corners in board points, in the order of handles 0, 2, 4 and 6.
    std::array<QPointF, 4> boardCorners() const;
    // Whether a local point lies on the band of a half width (board points) along the outline:
    // inside the frame grown by it and not inside the frame shrunk by it, lower edges counting as
    // inside and upper ones as outside.
    bool bandContains(QPointF local, double halfWidth) const;

    // Which local axes a handle scales: corners both, 3 and 7 only x, 1 and 5 only y.
    static bool isCorner(int handle) { return handle == 0 || handle == 2 || handle == 4 || handle == 6; }
    static bool isSide(int handle) { return handle == 3 || handle == 7; }
    static bool isTopOrBottom(int handle) { return handle == 1 || handle == 5; }
};

} // namespace mosaro
