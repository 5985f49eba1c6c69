#include "canvas/SnapIndex.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace mosaro {

namespace {

// An item wider or taller than this many cells is not filed cell by cell (that could take for
// ever); it is kept aside and offered to every lookup its bounds reach.
constexpr std::int64_t maxCellsPerAxis = 4096;

bool finite(const QRectF& r)
{
    return std::isfinite(r.left()) && std::isfinite(r.right()) && std::isfinite(r.top()) && std::isfinite(r.bottom());
}

std::int64_t cellOf(double v)
{
    return std::int64_t(std::floor(v / SnapIndex::cellSize));
}

} // namespace

SnapIndex::SnapIndex(const std::vector<BoardItemPtr>& items)
{
    for (const BoardItemPtr& item : items) {
        if (!item)
            continue;
        const QRectF b = item->bounds();
        if (!finite(b))
            continue;
        const std::int64_t x0 = cellOf(b.left()), x1 = cellOf(b.right());
        const std::int64_t y0 = cellOf(b.top()), y1 = cellOf(b.bottom());
        if (x1 - x0 >= maxCellsPerAxis || y1 - y0 >= maxCellsPerAxis) {
            m_oversized.push_back(item);
            continue;
        }
        for (std::int64_t x = x0; x <= x1; ++x)
            for (std::int64_t y = y0; y <= y1; ++y)
                m_buckets[SnapCell{x, y}].push_back(item);
    }
}

SnapCell SnapIndex::cell(QPointF p)
{
    return SnapCell{cellOf(p.x()), cellOf(p.y())};
}

std::vector<BoardItemPtr> SnapIndex::candidates(const QRectF& area) const
{
    std::vector<BoardItemPtr> out;
    if (!finite(area))
        return out;
    const std::int64_t x0 = cellOf(area.left()), x1 = cellOf(area.right());
    const std::int64_t y0 = cellOf(area.top()), y1 = cellOf(area.bottom());
    QSet<const BoardItem*> seen;
    auto take = [&](const std::vector<BoardItemPtr>& bucket) {
        for (const BoardItemPtr& item : bucket)
            if (!seen.contains(item.get())) {
                seen.insert(item.get());
                out.push_back(item);
            }
    };
    const double cells = double(x1 - x0 + 1) * double(y1 - y0 + 1);
    if (cells <= double(m_buckets.size())) {
        for (std::int64_t x = x0; x <= x1; ++x)
            for (std::int64_t y = y0; y <= y1; ++y) {
                const auto it = m_buckets.constFind(SnapCell{x, y});
                if (it != m_buckets.constEnd())
                    take(*it);
            }
    } else {
        // A range with more cells than there are buckets: walk the filled cells inside it in the
        // same column-then-row order instead of every empty one.
        std::vector<SnapCell> inside;
        for (auto it = m_buckets.constBegin(); it != m_buckets.constEnd(); ++it)
            if (it.key().x >= x0 && it.key().x <= x1 && it.key().y >= y0 && it.key().y <= y1)
                inside.push_back(it.key());
        std::sort(inside.begin(), inside.end(),
                  [](const SnapCell& a, const SnapCell& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
        for (const SnapCell& c : inside)
            take(m_buckets.value(c));
    }
    for (const BoardItemPtr& item : m_oversized)
        if (area.intersects(item->bounds()) || area.contains(item->bounds().center()))
            take({item});
    return out;
}

} // namespace mosaro
