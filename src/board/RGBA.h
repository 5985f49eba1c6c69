#pragma once

#include <QColor>

namespace mosaro {

// A colour in sRGB, components 0 to 1, never clamped here: values outside pass through to drawing.
struct RGBA
{
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 1;

    constexpr RGBA() = default;
    constexpr RGBA(double red, double green, double blue, double alpha = 1)
        : r(red)
        , g(green)
        , b(blue)
        , a(alpha)
    {
    }

    // From a platform colour, converted to sRGB; a colour without sRGB components reads as white.
    static RGBA fromColor(const QColor& color);
    QColor color() const;

    static const RGBA white;
    static const RGBA black;
    static const RGBA clear;

    friend bool operator==(const RGBA&, const RGBA&) = default;
};

inline constexpr RGBA RGBA::white{1, 1, 1, 1};
inline constexpr RGBA RGBA::black{0, 0, 0, 1};
inline constexpr RGBA RGBA::clear{0, 0, 0, 0};

} // namespace mosaro
