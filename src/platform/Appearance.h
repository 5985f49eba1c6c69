#pragma once

#include <QColor>

namespace mosaro {

// The one look of the program: dark, on the Fusion style, with a few fixed named colours that
// the views use instead of system colours that differ between desktops.
namespace Appearance {

enum class NamedColor {
    systemGreen,
    systemOrange,
    systemRed,
    systemBlue,
    systemYellow,
    controlAccent,
    label,
    secondaryLabel,
    windowBackground,
    controlBackground,
    separator,
};

// Sets the Fusion style and the dark palette on the application; later calls change nothing.
void applyDark();
bool isDark();
QColor color(NamedColor name);

} // namespace Appearance
} // namespace mosaro
