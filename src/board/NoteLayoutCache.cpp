#include "board/NoteLayoutCache.h"

#include "platform/CostCache.h"

#include <QHash>
#include <algorithm>
#include <cstring>

namespace mosaro::NoteLayoutCache {

namespace {

struct Key
{
    NoteText text;
    double width = 0;
    bool operator==(const Key&) const = default;
};

struct KeyHash
{
    size_t operator()(const Key& key) const
    {
        const NoteTextAttributes& a = key.text.attributes;
        // A note of megabytes would be hashed on every frame it is drawn in: its length, head and
        // tail tell texts apart as well in practice, and equality still compares them whole.
        const QString& text = key.text.string;
        constexpr qsizetype sample = 4096;
        size_t seed = text.size() <= 2 * sample
            ? qHash(text)
            : qHashMulti(text.size(), QStringView(text).first(sample), QStringView(text).last(sample));
        // The font hashes its request, as it compares; its key() would format a string each time.
        seed = qHashMulti(seed, a.font, a.paragraph.alignment, a.paragraph.lineSpacing,
            a.paragraph.paragraphSpacing, a.foreground.r, a.foreground.g, a.foreground.b, a.foreground.a,
            key.width);
        return seed;
    }
};

using Cache = CostCache<Key, std::shared_ptr<const NoteTextLayout>, KeyHash>;

Cache& cache()
{
    static Cache* shared = new Cache(costLimit);
    return *shared;
}

// Roughly what a layout holds: a fixed part per layout and glyph data per character laid out. The
// text itself is shared with the note.
qint64 costOf(const NoteTextLayout& layout)
{
    return 2048 + 96 * qint64(layout.laidOutCharacters());
}

bool reaches(const NoteTextLayout& layout, double height)
{
    return layout.coveredHeight() >= height;
}

} // namespace

std::shared_ptr<const NoteTextLayout> cached(const NoteText& text, double width, double height)
{
    std::optional<std::shared_ptr<const NoteTextLayout>> held = cache().object(Key{text, width});
    return held && reaches(**held, height) ? *held : nullptr;
}

std::shared_ptr<const NoteTextLayout> layout(const NoteText& text, double width, double height)
{
    Key key{text, width};
    const std::optional<std::shared_ptr<const NoteTextLayout>> held = cache().object(key);
    if (held && reaches(**held, height))
        return *held;
    const double reach = held ? std::max(height, 2 * (*held)->coveredHeight()) : height;
    auto made = std::make_shared<const NoteTextLayout>(text, width, reach);
    const qint64 cost = costOf(*made);
    cache().setObject(std::move(key), made, cost);
    return made;
}

} // namespace mosaro::NoteLayoutCache
