#include "board/NoteLayoutCache.h"

#include "platform/CostCache.h"

#include <QHash>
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
        size_t seed = qHash(key.text.string);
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

// Roughly what a layout holds: a fixed part per layout and glyph data per character.
qint64 costOf(const NoteText& text)
{
    return 2048 + 96 * qint64(text.string.size());
}

} // namespace

std::shared_ptr<const NoteTextLayout> cached(const NoteText& text, double width)
{
    std::optional<std::shared_ptr<const NoteTextLayout>> held = cache().object(Key{text, width});
    return held ? *held : nullptr;
}

std::shared_ptr<const NoteTextLayout> layout(const NoteText& text, double width)
{
    Key key{text, width};
    if (std::optional<std::shared_ptr<const NoteTextLayout>> held = cache().object(key))
        return *held;
    auto made = std::make_shared<const NoteTextLayout>(text, width);
    cache().setObject(std::move(key), made, costOf(text));
    return made;
}

} // namespace mosaro::NoteLayoutCache
