#include "canvas/SnapIndex.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <optional>

namespace mosaro {

namespace {

// An item wider or taller than this many cells is not filed cell by cell (a very long item would
// take seconds and gigabytes on the first snapping move); it is kept aside and offered to every
// lookup its bounds reach.
constexpr double maxCellsPerAxis = 64;
// Cell numbers beyond this do not fit the index type with room left for counting across them
// (2^62); a finite coordinate of a document may lie that far out.
constexpr double cellNumberLimit = 4611686018427387904.0;

bool finite(const QRectF& r)
{
    return std::isfinite(r.left()) && std::isfinite(r.right()) && std::isfinite(r.top())
        && std::isfinite(r.bottom());
}

double cellNumber(double v)
{
    return std::floor(v / SnapIndex::cellSize);
}

// The columns and rows a rectangle touches, as exact whole numbers in doubles.
struct CellSpan
{
    double x0, x1, y0, y1;

    static CellSpan of(const QRectF& r)
    {
        return {cellNumber(r.left()), cellNumber(r.right()), cellNumber(r.top()), cellNumber(r.bottom())};
    }
    bool fitsIndex() const
    {
        return std::abs(x0) < cellNumberLimit && std::abs(x1) < cellNumberLimit
            && std::abs(y0) < cellNumberLimit && std::abs(y1) < cellNumberLimit;
    }
    bool holds(const SnapCell& c) const
    {
        return double(c.x) >= x0 && double(c.x) <= x1 && double(c.y) >= y0 && double(c.y) <= y1;
    }
};

} // namespace

SnapIndex::SnapIndex(const std::vector<BoardItemPtr>& items)
{
    for (const BoardItemPtr& item : items) {
        if (!item)
            continue;
        const QRectF b = item->bounds();
        if (!finite(b))
            continue;
        const CellSpan span = CellSpan::of(b);
        if (!span.fitsIndex() || span.x1 - span.x0 >= maxCellsPerAxis
            || span.y1 - span.y0 >= maxCellsPerAxis) {
            m_oversized.push_back(item);
            continue;
        }
        const auto x0 = std::int64_t(span.x0), x1 = std::int64_t(span.x1);
        const auto y0 = std::int64_t(span.y0), y1 = std::int64_t(span.y1);
        for (std::int64_t x = x0; x <= x1; ++x)
            for (std::int64_t y = y0; y <= y1; ++y)
                m_buckets[SnapCell{x, y}].push_back(item);
    }
}

SnapCell SnapIndex::cell(QPointF p)
{
    const auto number
        = [](double v) { return std::int64_t(std::clamp(cellNumber(v), -cellNumberLimit, cellNumberLimit)); };
    return SnapCell{number(p.x()), number(p.y())};
}

std::vector<BoardItemPtr> SnapIndex::candidates(const QRectF& area) const
{
    std::vector<BoardItemPtr> out;
    if (!finite(area))
        return out;
    const CellSpan span = CellSpan::of(area);
    QSet<const BoardItem*> seen;
    auto take = [&](const std::vector<BoardItemPtr>& bucket) {
        for (const BoardItemPtr& item : bucket)
            if (!seen.contains(item.get())) {
                seen.insert(item.get());
                out.push_back(item);
            }
    };
    const double cells = (span.x1 - span.x0 + 1) * (span.y1 - span.y0 + 1);
    if (span.fitsIndex() && cells <= double(m_buckets.size())) {
        for (auto x = std::int64_t(span.x0); x <= std::int64_t(span.x1); ++x)
            for (auto y = std::int64_t(span.y0); y <= std::int64_t(span.y1); ++y) {
                const auto it = m_buckets.constFind(SnapCell{x, y});
                if (it != m_buckets.constEnd())
                    take(*it);
            }
    } else {
        // A range with more cells than there are buckets, or beyond the index's numbers: walk the
        // filled cells inside it in the same column-then-row order instead of every empty one.
        std::vector<SnapCell> inside;
        for (auto it = m_buckets.constBegin(); it != m_buckets.constEnd(); ++it)
            if (span.holds(it.key()))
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
