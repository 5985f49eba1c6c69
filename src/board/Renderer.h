#pragma once

#include "board/BoardItem.h"
#include "platform/Image.h"

#include <QColor>
#include <QSizeF>
#include <QTransform>
#include <functional>
#include <optional>

class QPainter;

namespace mosaro {

// Draws one board item into a painter whose coordinates are board points with y down. It is the
// only code that draws items, so the canvas, the export and the self check show them alike. It
// also decides how pictures are interpolated, which the Focus view shares. Main thread only.
namespace Renderer {

enum class Interpolation { none, high };

// The faint card drawn while a picture is being decoded, and the selection outline's colour.
QColor placeholderColor();
QColor selectionColor();
inline constexpr double placeholderAlpha = 0.12;
inline constexpr double selectionLineWidth = 1.5; // view points at any zoom
// In a view's frame, a note whose font is smaller than this many device pixels is drawn small: a
// faint card of this alpha in its text colour instead of its letters, placed by hand so that
// thousands of them draw without a change of the painter's state per card.
inline constexpr double tinyNoteFontPixels = 3;
inline constexpr double tinyNoteFillAlpha = 0.25;

// A view's frame, which must be drawn in a few milliseconds. While one lives on the calling
// thread, notes too small to read are drawn small (see tinyNoteFontPixels), and note texts that
// were never laid out are laid out only until `seconds` of this thread's processor time have gone
// into it, and at least one; each further note waiting for its layout is drawn small, as from
// afar, and `more` is called once so that the caller draws again and lays out the next notes
// then. Zooming in on a board of thousands of notes thus never holds up one frame with all their
// layouts. Without one (the export, the self check), every note is laid out and drawn in letters.
class FrameBudget
{
public:
    FrameBudget(double seconds, std::function<void()> more);
    ~FrameBudget();
    FrameBudget(const FrameBudget&) = delete;
    FrameBudget& operator=(const FrameBudget&) = delete;

    // The budget in force on this thread, if any.
    static FrameBudget* active();
    // Whether another layout may be made now; when not, the caller is told once.
    bool allowsLayout();
    void spend(double seconds)
    {
        m_spent += seconds;
        ++m_made;
    }

private:
    double m_seconds;
    double m_spent = 0;
    int m_made = 0;
    bool m_told = false;
    std::function<void()> m_more;
    FrameBudget* m_outer;
};

// Draws the item moved to its centre, turned by its card rotation and at its opacity: an image
// at the display tier `displayPixelLimit` (nothing = full resolution) or, when `imagePending`,
// a placeholder card, or the card of a picture that cannot be decoded (UndecodableCard); a
// note's text, laid out as far as the painter's device shows it; with `drawSelection` an outline
// 1.5 view points wide at `zoom` view points per board point. `smoothReduction` lets reduced
// pictures be smoothed. A view passes `redraw`: a picture is then never scaled while it draws
// (see prescaledForView).
void drawItem(BoardItem& item, QPainter& painter, bool drawSelection = false, double zoom = 1,
    std::optional<int> displayPixelLimit = std::nullopt, bool imagePending = false,
    bool smoothReduction = false, const std::function<void()>& redraw = {});

// The same with the picture supplied by the caller instead of the item's display tier; the
// export draws full-resolution pictures it made for itself this way, leaving no cache behind.
void drawItem(BoardItem& item, QPainter& painter, const ImageRef& picture, bool smoothReduction);

// Draws the picture of an image item inside its card at the tier `maxPixel`.
void drawImage(BoardItem& item, QPainter& painter, std::optional<int> maxPixel, bool smoothReduction,
    const std::function<void()>& redraw = {});

// The interpolation for drawing a picture of `source` pixels at `size` user-space units under
// `transform`: high when `bilinear`; else, with `smoothReduction`, high when the picture is
// reduced on either axis; otherwise none.
Interpolation imageInterpolation(
    const QTransform& transform, QSize source, QSizeF size, bool bilinear, bool smoothReduction);
Interpolation imageInterpolation(
    const QPainter& painter, QSize source, QSizeF size, bool bilinear, bool smoothReduction);

// Qt's smooth image transform is bilinear, which aliases when a picture is reduced more than
// twofold. For a smoothed draw of `source` pixels that would be reduced more than that, this is
// the size to reduce the picture to first with an area-averaging scale: the source halved as
// often as it stays at least the device size; nothing when no pre-scaling is needed.
std::optional<QSize> prescaledSize(QSize source, QSizeF deviceSize);
// The picture pre-scaled for a draw at `deviceSize` pixels (cached per picture and size when
// `cache` is on); the picture itself when no pre-scaling is needed.
QImage prescaled(const ImageRef& picture, QSizeF deviceSize, bool cache = true);
// The same for a view while it draws: the cached pre-scaled picture; when there is none, the
// pre-scaling is queued on the image decoding queue (once per picture and size), `redraw` runs on
// the main thread when it is cached, and the picture itself is given meanwhile.
QImage prescaledForView(const ImageRef& picture, QSizeF deviceSize, const std::function<void()>& redraw);
inline constexpr qint64 prescaleCacheCostLimit = 0x4000000; // 64 MiB

} // namespace Renderer
} // namespace mosaro
