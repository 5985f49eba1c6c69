#pragma once

#include <QFont>

namespace mosaro {

// Fonts sized in points of the 96-dpi convention (one point is one device-independent pixel).
// Sizes go through point sizes, never QFont::setPixelSize, which rounds.
namespace Fonts {

// Sets a size for text painted into images, where 96 dpi holds by construction.
void setPx(QFont& font, double px);
// Sets a size for text shown on a screen, whatever its logical dpi.
void setScreenPx(QFont& font, double px);

// The system font at a size and weight, for widgets.
QFont system(double px, QFont::Weight weight = QFont::Normal);
// The system font with digits of one width, so changing numbers do not jitter.
QFont monospacedDigitSystem(double px, QFont::Weight weight = QFont::Normal);

} // namespace Fonts
} // namespace mosaro
