#pragma once

#include "canvas/Glyph.h"

#include <QString>
#include <optional>

namespace mosaro {

// One of the nine glyphs of our own that the board toolbar and the image hover bar show. The raw
// value is also the base name of the artwork file in the resources' ToolbarIcons folder.
class RoundedToolbarIcon
{
public:
    enum Value { zoom, rotate, reset, optimize, lock, unlock, flipImage, flipCanvas, fitToWindow };

    static constexpr double side = 20;
    static constexpr Value all[]
        = {zoom, rotate, reset, optimize, lock, unlock, flipImage, flipCanvas, fitToWindow};

    constexpr RoundedToolbarIcon(Value value)
        : m_value(value)
    {
    }
    constexpr operator Value() const { return m_value; }

    // Exactly the nine raw values; any other text (another case, a shortened name) gives none.
    static std::optional<RoundedToolbarIcon> fromRawValue(const QString& raw);
    QString rawValue() const;

    // The glyph at side x side points, read from the resources once per process; none when its
    // artwork is missing or unreadable.
    GlyphRef image() const;

    static QString resourcePath(const QString& rawValue);

private:
    Value m_value;
};

} // namespace mosaro
