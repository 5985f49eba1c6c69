#include "platform/Fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

namespace mosaro::Fonts {

void setPx(QFont& font, double px)
{
    font.setPointSizeF(px * 72.0 / 96.0);
}

void setScreenPx(QFont& font, double px)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    font.setPointSizeF(px * 72.0 / (dpi > 0 ? dpi : 96.0));
}

QFont system(double px, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    setScreenPx(font, px);
    font.setWeight(weight);
    return font;
}

QFont monospacedDigitSystem(double px, QFont::Weight weight)
{
    // The toolkit here cannot ask for tabular figures; the system sans fonts of the desktops we
    // run on already draw their digits at one width.
    return system(px, weight);
}

} // namespace mosaro::Fonts
