/*
 * Maps toolbar icon values to their text names and back, and loads each glyph on first request
 * into a table shared by the whole process.
 */
#include "canvas/RoundedToolbarIcon.h"

#include "canvas/ToolbarResources.h"

#include <array>

namespace mosaro {

namespace {

// Indexed by the enum's numeric value, so the order must follow the enumerators: flipImage is 6
// and gives "flip-image".
constexpr std::array<const char*, 9> rawValues
    = {"zoom", "rotate", "reset", "optimize", "lock", "unlock", "flip-image", "flip-canvas", "fit-to-window"};

struct CacheEntry
{
    bool loaded = false;
    GlyphRef glyph;
};

std::array<CacheEntry, 9>& cache()
{
    static std::array<CacheEntry, 9> table;
    return table;
}

} // namespace

std::optional<RoundedToolbarIcon> RoundedToolbarIcon::fromRawValue(const QString& raw)
{
    for (Value v : all)
        if (raw == QLatin1String(rawValues[v]))
            return RoundedToolbarIcon(v);
    return std::nullopt;
}

QString RoundedToolbarIcon::rawValue() const
{
    return QString::fromLatin1(rawValues[m_value]);
}

QString RoundedToolbarIcon::resourcePath(const QString& rawValue)
{
    // image() gets its path here, so this call runs before the artwork is read.
    ToolbarResources::ensureLoaded();
    return QStringLiteral(":/ToolbarIcons/") + rawValue + QStringLiteral(".svg");
}

GlyphRef RoundedToolbarIcon::image() const
{
    // A missing resource is remembered too: the artwork is read at most once per process.
    CacheEntry& entry = cache()[m_value];
    if (!entry.loaded) {
        entry.glyph = Glyph::fromFile(resourcePath(rawValue()), QSizeF(side, side), rawValue());
        // Set whatever fromFile returned, so an empty glyph is not mistaken for one still to be
        // read.
        entry.loaded = true;
    }
    return entry.glyph;
}

} // namespace mosaro
