/*
 * Checks the layout of board items into rows and the cameras that bring a rectangle into view. The
 * layout tests build cards, pass them to arrange, which moves them in place, and then read
 * positions back from the same pointers or from the returned rectangle. The helpers turn those
 * positions into a reading order or look for overlapping pairs. The camera tests need no items:
 * tables of rectangles and canvas sizes give the expected zoom, and the centre must be the
 * rectangle's in each case.
 */
#include "shell/ItemArrangement.h"

#include "board/Scene.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace mosaro;

namespace {

// The name matters only to tests that read the order back through layoutOrder; the others leave it
// empty.
BoardItemPtr card(double w, double h, QString name = {})
{
    auto item = BoardItem::make(ItemKind::image);
    item->setSize(QSizeF(w, h));
    item->setName(name);
    return item;
}

// The items ordered as laid out: by row (top), then left to right.
std::vector<QString> layoutOrder(std::vector<BoardItemPtr> items)
{
    // The vector is taken by value, so sorting here leaves the caller's order alone.
    std::sort(items.begin(), items.end(), [](const BoardItemPtr& a, const BoardItemPtr& b) {
        const QRectF ra = a->bounds();
        const QRectF rb = b->bounds();
        // Tops closer than 0.001 count as the same row, so rounding in the layout can't put a
        // right-hand item before its left neighbour.
        if (std::abs(ra.top() - rb.top()) > 0.001)
            return ra.top() < rb.top();
        return ra.left() < rb.left();
    });
    std::vector<QString> names;
    for (const auto& item : items)
        names.push_back(item->name());
    return names;
}

// Compares each pair once. Items that only share an edge don't count, since their intersection has
// no area.
bool overlaps(const std::vector<BoardItemPtr>& items)
{
    for (size_t i = 0; i < items.size(); ++i)
        for (size_t j = i + 1; j < items.size(); ++j)
            if (items[i]->bounds().intersected(items[j]->bounds()).isValid()
                && !items[i]->bounds().intersected(items[j]->bounds()).isEmpty())
                return true;
    return false;
}

} // namespace

TEST(ItemArrangement, EmptyListMovesNothing)
{
    EXPECT_FALSE(ItemArrangement::arrange({}, QPointF(5, 5), QSizeF(800, 600)));
}

TEST(ItemArrangement, SingleItemSitsOnThePoint)
{
    auto item = card(120, 80);
    // A rotated card shows that placing goes by the centre and that arranging changes neither size
    // nor rotation.
    item->setCardRotation(0.3);
    const auto rect = ItemArrangement::arrange({item}, QPointF(40, -25), QSizeF(800, 600));
    // Stops the test here if there is no result, because the rectangle is dereferenced below.
    ASSERT_TRUE(rect);
    EXPECT_NEAR(item->center().x(), 40, 1e-9);
    EXPECT_NEAR(item->center().y(), -25, 1e-9);
    EXPECT_EQ(*rect, item->bounds());
    EXPECT_EQ(item->size(), QSizeF(120, 80));
    EXPECT_DOUBLE_EQ(item->cardRotation(), 0.3);
}

TEST(ItemArrangement, SortsTallestFirstThenWidestAmongNearlyEqualHeights)
{
    struct Case
    {
        const char* name;
        std::vector<std::tuple<QString, double, double>> items; // name, width, height
        std::vector<QString> expected;
    };
    // A wide canvas and small items keep everything in one row, so the row order is the sort order.
    const Case cases[] = {
        {"tallest first", {{"a", 10, 20}, {"b", 10, 60}, {"c", 10, 40}}, {"b", "c", "a"}},
        {"heights within 0.5 go widest first", {{"a", 10, 50}, {"b", 30, 50.4}, {"c", 20, 50.2}},
            {"b", "c", "a"}},
        {"equal items keep their order", {{"a", 10, 10}, {"b", 10, 10}, {"c", 10, 10}}, {"a", "b", "c"}},
        {"0.6 apart is taller", {{"a", 30, 50}, {"b", 10, 50.6}}, {"b", "a"}},
    };
    for (const auto& c : cases) {
        std::vector<BoardItemPtr> items;
        for (const auto& [name, w, h] : c.items)
            items.push_back(card(w, h, name));
        ItemArrangement::arrange(items, QPointF(0, 0), QSizeF(100000, 10));
        EXPECT_EQ(layoutOrder(items), c.expected) << c.name;
    }
}

TEST(ItemArrangement, RowsAreGapApartAndNeverOverlap)
{
    auto a = card(100, 50, "a");
    auto b = card(60, 50, "b");
    ItemArrangement::arrange({a, b}, QPointF(0, 0), QSizeF(100000, 10));
    EXPECT_NEAR(b->bounds().left() - a->bounds().right(), ItemArrangement::gap, 1e-9);
    EXPECT_NEAR(a->bounds().top(), b->bounds().top(), 1e-9);

    std::vector<BoardItemPtr> many;
    for (int i = 0; i < 30; ++i) {
        // The remainders give mixed but repeatable sizes, widths from 40 to 239 and heights from
        // 30 to 199; item 6, for example, is 62 by 178. Every third card is also rotated, so rows
        // must allow for bounds that differ from the card's size.
        auto item = card(40 + (i * 37) % 200, 30 + (i * 53) % 170, QString::number(i));
        item->setCardRotation(i % 3 == 0 ? 0.5 : 0);
        many.push_back(item);
    }
    const auto rect = ItemArrangement::arrange(many, QPointF(300, 200), QSizeF(900, 600));
    ASSERT_TRUE(rect);
    EXPECT_FALSE(overlaps(many));
    EXPECT_NEAR(rect->center().x(), 300, 1e-6);
    EXPECT_NEAR(rect->center().y(), 200, 1e-6);
    // The returned rectangle must agree with the bounds the scene computes from the moved items.
    EXPECT_EQ(*rect, *Scene::bounds(many));
}

TEST(ItemArrangement, BlockShapeFollowsTheCanvas)
{
    // Each canvas gets fresh cards, because arranging moves the ones it is given.
    auto makeItems = [] {
        std::vector<BoardItemPtr> items;
        for (int i = 0; i < 16; ++i)
            items.push_back(card(100, 100));
        return items;
    };
    auto wide = makeItems();
    const auto wideRect = ItemArrangement::arrange(wide, QPointF(0, 0), QSizeF(1600, 400));
    EXPECT_GT(wideRect->width(), wideRect->height());

    // A very tall narrow canvas counts as aspect 0.4: rows at least sqrt(0.4 × area) wide.
    auto tall = makeItems();
    const auto tallRect = ItemArrangement::arrange(tall, QPointF(0, 0), QSizeF(100, 2000));
    const double rowWidth = std::sqrt(0.4 * 16 * 100 * 100); // 252.98: two items per row
    // The canvas aspect is 100 / 2000 = 0.05, which is raised to 0.4. Three cards need at least
    // 300, more than 252.98, so two go in each row and 16 cards make 8 rows with 7 gaps between
    // them.
    EXPECT_NEAR(tallRect->width(), 2 * 100 + ItemArrangement::gap, 1e-9);
    EXPECT_LT(tallRect->width(), rowWidth + 100);
    EXPECT_NEAR(tallRect->height(), 8 * 100 + 7 * ItemArrangement::gap, 1e-9);

    // An item wider than the row sits alone in its row.
    auto huge = card(5000, 10, "huge");
    auto small1 = card(10, 10, "s1");
    auto small2 = card(10, 9, "s2");
    // The huge card is passed second but sorts first: it ties with s1 on height and is wider,
    // while s2 is a full unit lower. The small cards must then start below it.
    ItemArrangement::arrange({small1, huge, small2}, QPointF(0, 0), QSizeF(800, 600));
    EXPECT_LT(huge->bounds().bottom(), small2->bounds().top());
}

TEST(ItemArrangement, FitZoomsOutOnlyAndAlwaysCentres)
{
    struct Case
    {
        const char* name;
        QRectF rect;
        QSizeF canvas;
        double startZoom;
        double expectedZoom;
    };
    // The expected zooms follow from 80 taken off each canvas side: 1440 by 520 on 800 by 600
    // gives 720 / 1440 = 0.5 across and 520 / 520 = 1 down, and the smaller wins. A canvas 80 wide
    // leaves nothing to divide, so the zoom stays. The flat case starts at 4 and ends at 720 / 360
    // = 2.
    const Case cases[] = {
        {"already fits: zoom unchanged", QRectF(0, 0, 100, 100), QSizeF(800, 600), 1, 1},
        {"too large: zooms out", QRectF(0, 0, 1440, 520), QSizeF(800, 600), 1, 0.5},
        {"huge: not below 0.02", QRectF(0, 0, 1e7, 1e7), QSizeF(800, 600), 1, 0.02},
        {"canvas of 80 or less: factor not above 0", QRectF(0, 0, 5000, 5000), QSizeF(80, 600), 1, 1},
        {"flat rectangle uses the canvas height", QRectF(0, 0, 360, 0.5), QSizeF(800, 600), 4, 2},
    };
    for (const auto& c : cases) {
        // The starting centre matches none of the rectangles' centres, so the check below also
        // proves centring where the zoom stays the same.
        Camera camera{QPointF(-7, 9), c.startZoom};
        const Camera result = ItemArrangement::fitted(camera, c.rect, c.canvas);
        EXPECT_DOUBLE_EQ(result.zoom, c.expectedZoom) << c.name;
        EXPECT_EQ(result.center, c.rect.center()) << c.name;
    }
}

TEST(ItemArrangement, FillZoomsInAndOutWithinLimits)
{
    struct Case
    {
        const char* name;
        QRectF rect;
        QSizeF canvas;
        double expectedZoom;
    };
    // Here 16 comes off each canvas side, leaving 784 by 584: 784 / 392 and 584 / 292 both give 2.
    // With zero width the height decides, as 784 / 1 is far larger than 584 / 4000; with zero
    // height the width does, 784 / 3920 = 0.2.
    const Case cases[] = {
        {"small rectangle zooms in", QRectF(0, 0, 392, 292), QSizeF(800, 600), 2},
        {"tiny rectangle stops at 8", QRectF(0, 0, 10, 10), QSizeF(800, 600), 8},
        {"huge rectangle stops at 0.02", QRectF(0, 0, 1e8, 10), QSizeF(800, 600), 0.02},
        {"zero width divides by 1", QRectF(5, 5, 0, 4000), QSizeF(800, 600), 584.0 / 4000},
        {"zero height uses the available height", QRectF(5, 5, 3920, 0), QSizeF(800, 600), 0.2},
    };
    for (const auto& c : cases) {
        const Camera result = ItemArrangement::filled(Camera{}, c.rect, c.canvas);
        EXPECT_DOUBLE_EQ(result.zoom, c.expectedZoom) << c.name;
        EXPECT_EQ(result.center, c.rect.center()) << c.name;
    }
}
