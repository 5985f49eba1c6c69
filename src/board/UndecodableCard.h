#pragma once

#include <QRectF>

class QPainter;

namespace mosaro {

// How a picture that cannot be decoded shows wherever a picture would be drawn: the board, the
// Focus view and its grid. Unlike the faint card of a picture still being decoded, it is framed
// in the colour of trouble, with a crossed-out picture and, where there is room, the words
// "Cannot be decoded", so that it is never taken for one that is still coming. Main thread only.
namespace UndecodableCard {

inline constexpr const char* text = "Cannot be decoded";
// Sizes in view points, whatever the zoom.
inline constexpr double textSize = 12;
inline constexpr double outlineWidth = 1.5;
inline constexpr double largestGlyph = 40;

// Draws the card filling `card`, given in painter units of which `zoom` make one view point.
void draw(QPainter& painter, const QRectF& card, double zoom = 1);

} // namespace UndecodableCard
} // namespace mosaro
