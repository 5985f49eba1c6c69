#pragma once

#include "canvas/Glyph.h"

#include <QString>

namespace mosaro {

// The named symbol images the toolbars and bars ask for ("photo.badge.plus", "play.fill", ...),
// drawn by us as SVG and shipped in the resources under ToolbarIcons/symbols. One process-wide
// table keeps each by the name it was asked for, for the life of the process.
namespace ToolbarIcons {

// Symbols are drawn at this size unless a button asks otherwise.
inline constexpr double symbolSide = 20;
inline constexpr const char* fallbackName = "circle";

// The symbol of that name; a name we have no artwork for gives the "circle" symbol, stored under
// the name asked for, so asking again returns the same object without looking again. Never none.
GlyphRef image(const QString& name);

// The resource path of a symbol's artwork.
QString resourcePath(const QString& name);

// How many times the table had to look for artwork; lets tests see that a name is looked up once.
int lookupCount();

} // namespace ToolbarIcons
} // namespace mosaro
