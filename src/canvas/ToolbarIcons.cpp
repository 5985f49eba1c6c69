/*
 * Resolves a symbol name to a glyph: image() answers from a table, and a miss runs lookUp(), which
 * tries the named artwork, then the circle artwork, then the circle text held here.
 */
#include "canvas/ToolbarIcons.h"

#include "canvas/ToolbarResources.h"

#include <QHash>

namespace mosaro::ToolbarIcons {

namespace {

QHash<QString, GlyphRef>& cache()
{
    // Built on first use, so a call made during another file's static initialisation still finds a
    // constructed table.
    static QHash<QString, GlyphRef> table;
    return table;
}

int s_lookups = 0;

// The circle is also built in, so the fallback exists even when the resources are broken.
const char* builtInCircle
    = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20" viewBox="0 0 20 20">
<circle cx="10" cy="10" r="7.5" fill="none" stroke="#000" stroke-width="1.6"/></svg>)";

GlyphRef lookUp(const QString& name)
{
    ++s_lookups;
    const QSizeF size(symbolSide, symbolSide);
    if (GlyphRef found = Glyph::fromFile(resourcePath(name), size, name))
        return found;
    if (GlyphRef circle = Glyph::fromFile(resourcePath(fallbackName), size, fallbackName))
        return circle;
    return Glyph::fromSVG(builtInCircle, size, fallbackName);
}

} // namespace

QString resourcePath(const QString& name)
{
    // Registering here, not in lookUp(), means a caller that opens the returned path itself finds
    // the artwork too.
    ToolbarResources::ensureLoaded();
    return QStringLiteral(":/ToolbarIcons/symbols/") + name + QStringLiteral(".svg");
}

GlyphRef image(const QString& name)
{
    auto& table = cache();
    if (auto it = table.constFind(name); it != table.constEnd())
        return *it;
    GlyphRef glyph = lookUp(name);
    table.insert(name, glyph);
    return glyph;
}

int lookupCount()
{
    return s_lookups;
}

} // namespace mosaro::ToolbarIcons
