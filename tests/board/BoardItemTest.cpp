/*
 * Tests BoardItem's geometry, its content limits, its change flags and how it resets and copies,
 * plus the rectangle union in Geometry. Items are built with BoardItem::make, changed through
 * setters and then read back, so no state passes from one test to another. The larger groups are
 * tables of cases run in a loop, with SCOPED_TRACE naming the row that failed. Results that pass
 * through sine and cosine are compared within a small tolerance, while values that must survive
 * untouched are compared exactly. Angles are in radians, and y grows downwards.
 */
#include "board/BoardItem.h"
#include "board/Geometry.h"

#include <QLineF>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace mosaro;

namespace {

constexpr double pi = std::numbers::pi;

// Compares the four parts with an absolute tolerance, because sizes computed with sine and cosine
// miss the ideal value by rounding. EXPECT rather than ASSERT lets one run report every part that
// is off. A failure is reported at the lines in here, so callers that loop over a table need a
// trace to show which row it was.
void expectRectNear(const QRectF& r, double x, double y, double w, double h, double eps = 1e-9)
{
    EXPECT_NEAR(r.x(), x, eps);
    EXPECT_NEAR(r.y(), y, eps);
    EXPECT_NEAR(r.width(), w, eps);
    EXPECT_NEAR(r.height(), h, eps);
}

} // namespace

// Other tests lean on these defaults: the hit tests count on the centre being at the origin, and
// the reset test on the card being 100 by 100. Changing a default here means working through their
// numbers again.
TEST(BoardItem, NewItemDefaultsAndIdentity)
{
    auto a = BoardItem::make(ItemKind::image);
    auto b = BoardItem::make(ItemKind::note);
    EXPECT_EQ(a->center(), QPointF(0, 0));
    EXPECT_EQ(a->size(), QSizeF(100, 100));
    EXPECT_EQ(a->crop(), QRectF(0, 0, 1, 1));
    EXPECT_EQ(a->fontSize(), 16);
    EXPECT_EQ(a->strokeColor(), RGBA(0.98, 0.35, 0.36, 1));
    EXPECT_EQ(a->strokeWidth(), 3);
    EXPECT_EQ(a->opacity(), 1);
    EXPECT_EQ(a->playbackSpeed(), 1);
    EXPECT_NE(a->id(), b->id());
    EXPECT_NE(a->previewID(), b->previewID());
    EXPECT_FALSE(a->id().isNull());
}

// The card turns about its centre, and the expected rectangle is the upright one that encloses the
// turned card, given by its top left corner and size. For the quarter turn, a 100 by 50 card at
// the origin becomes 50 wide and 100 high, so it starts at (-25, -50).
struct BoundsCase
{
    const char* name;
    QPointF center;
    QSizeF size;
    double cardRotation;
    QRectF expected;
};

TEST(BoardItem, BoundsOfTurnedCards)
{
    // Side of the upright square around a 100 by 100 card turned by 45 degrees: 100·cos 45° +
    // 100·sin 45°, about 141.42.
    const double d = 100 * std::sqrt(2.0);
    const BoundsCase cases[] = {
        {"unturned", {10, 20}, {100, 50}, 0, {-40, -5, 100, 50}},
        {"quarter turn", {0, 0}, {100, 50}, pi / 2, {-25, -50, 50, 100}},
        {"negative quarter turn", {0, 0}, {100, 50}, -pi / 2, {-25, -50, 50, 100}},
        {"eighth turn of a square", {0, 0}, {100, 100}, pi / 4, {-d / 2, -d / 2, d, d}},
        {"half turn", {5, 5}, {20, 10}, pi, {-5, 0, 20, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = BoardItem::make(ItemKind::image);
        item->setCenter(c.center);
        item->setSize(c.size);
        item->setCardRotation(c.cardRotation);
        expectRectNear(
            item->bounds(), c.expected.x(), c.expected.y(), c.expected.width(), c.expected.height(), 1e-9);
    }
}

TEST(BoardItem, UnturnedBoundsAreExact)
{
    // Values that trigonometry at angle 0 would still round must come back untouched.
    auto item = BoardItem::make(ItemKind::note);
    item->setCenter({0.1, 0.7});
    item->setSize({0.3, 1e-17});
    const QRectF r = item->bounds();
    // Exact equality is intended, so the bounds of an unturned card have to come out as centre
    // minus half the size, with the width passed through as it was set.
    EXPECT_EQ(r.x(), 0.1 - 0.3 / 2);
    EXPECT_EQ(r.y(), 0.7 - 1e-17 / 2);
    EXPECT_EQ(r.width(), 0.3);
}

// The cached rectangle may outlive only writes that cannot move the card's outline. A new setter
// that affects centre, size or card rotation has to drop the cache as these do, or bounds() would
// go on returning the old rectangle.
TEST(BoardItem, BoundsCacheFollowsGeometryWrites)
{
    auto item = BoardItem::make(ItemKind::image);
    item->setSize({100, 50});
    (void)item->bounds();
    // The first bounds() call fills the cache. Without this check the later ones could pass on an
    // item that had cached nothing.
    EXPECT_TRUE(item->hasCachedBounds());
    item->setRotation(1.0); // the picture's rotation leaves the card alone
    EXPECT_TRUE(item->hasCachedBounds());
    item->setCenter({30, 40});
    EXPECT_FALSE(item->hasCachedBounds());
    expectRectNear(item->bounds(), -20, 15, 100, 50);
    // bounds() has just filled the cache again, so a stale rectangle would show up here as 100 by
    // 50 instead of 50 by 100 around (30, 40).
    item->setCardRotation(pi / 2);
    expectRectNear(item->bounds(), 5, -10, 50, 100);
    // The card is still turned by a quarter, which does not show in the bounds of a square: 10 by
    // 10 around (30, 40) starts at (25, 35).
    item->setSize({10, 10});
    expectRectNear(item->bounds(), 25, 35, 10, 10);
}

// Each row is tried on a 100 by 50 card centred on the origin, so unturned it reaches 50 to either
// side and 25 up and down.
struct HitCase
{
    const char* name;
    double cardRotation;
    QPointF point;
    // Added to the half size on each side, and may be negative: 2 makes x = 52 the last hit, while
    // -2 pulls the limit in to 48, so 49 misses.
    double tolerance;
    bool hit;
};

// The edge itself counts as a hit. For a turned card the point is judged in the card's own axes:
// turning (39, 22.5) back by 30 degrees gives about (45.0, 0.0), inside 50 by 25, while (39,
// -22.5) gives about (22.5, -39.0), which is past the 25.
TEST(BoardItem, HitTestOfTurnedCards)
{
    const HitCase cases[] = {
        {"edge", 0, {50, 0}, 0, true},
        {"outside edge", 0, {50.5, 0}, 0, false},
        {"within tolerance", 0, {52, 0}, 2, true},
        {"beyond tolerance", 0, {52.5, 0}, 2, false},
        {"negative tolerance shrinks", 0, {49, 0}, -2, false},
        {"turned: long axis now vertical", pi / 2, {0, 40}, 0, true},
        {"turned: short axis now horizontal", pi / 2, {40, 0}, 0, false},
        // A card turned by 30 degrees (clockwise on screen, y down) and its mirror image, which a
        // card turned the other way would take: only a turn in the right direction tells them apart.
        {"turned 30 degrees: along the long axis", pi / 6, {39, 22.5}, 0, true},
        {"turned 30 degrees: the mirrored point", pi / 6, {39, -22.5}, 0, false},
        {"NaN rotation never hits", std::nan(""), {0, 0}, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = BoardItem::make(ItemKind::image);
        item->setSize({100, 50});
        item->setCardRotation(c.cardRotation);
        EXPECT_EQ(item->hitTest(c.point, c.tolerance), c.hit);
    }
}

// Centre and size are finite here, so a NaN width can only come from the rotation. The shortcut
// for unturned cards must therefore not take NaN for zero, which would yield a plausible rectangle
// for a card that has no valid one.
TEST(BoardItem, NaNRotationStillGoesThroughTheTransform)
{
    auto item = BoardItem::make(ItemKind::image);
    item->setCardRotation(std::nan(""));
    EXPECT_TRUE(std::isnan(item->bounds().width()));
}

// The offset is measured along the picture's axes, not the card's. With no turn, each axis allows
// half of what the picture exceeds the card by: 200 by 100 at zoom 1.5 is 300 by 150, which leaves
// 50 and 25. An axis on which the picture is smaller than the card allows 0, which centres it.
struct ClampCase
{
    const char* name;
    QSizeF size;
    double zoom;
    QSizeF scale;
    QPointF offset;
    QPointF expected;
    // The defaults let rows for an upright, unmirrored picture leave out the last two values.
    double rotation = 0;
    bool flip = false;
};

// At a quarter turn the 300 long width lies along the card's height of 100, so the limit on that
// axis becomes (300 - 100) / 2 = 100.
TEST(BoardItem, ClampContentOffset)
{
    constexpr double quarter = std::numbers::pi / 2;
    constexpr double eighth = std::numbers::pi / 4;
    // The offset (r, -r) has length 50 and, turned by 45 degrees, becomes (50, 0) in the card's
    // axes. That is exactly the slack of a 200 wide picture on a 100 wide card, so the row for the
    // cropped frame sits right on its limit and must not move.
    const double r = 50 / std::sqrt(2.0);
    const ClampCase cases[] = {
        {"larger picture moves to its edge", {200, 100}, 1.5, {1, 1}, {80, -40}, {50, -25}},
        {"within limits stays", {200, 100}, 1.5, {1, 1}, {10, -5}, {10, -5}},
        {"smaller picture is centred", {200, 100}, 0.5, {1, 1}, {80, -40}, {0, 0}},
        {"per-axis stretch", {100, 100}, 1, {3, 1}, {500, 20}, {100, 0}},
        {"mirrored stretch uses magnitude", {100, 100}, 1, {-2, 1}, {-90, 0}, {-50, 0}},
        {"mirrored: the same limits", {200, 100}, 1.5, {1, 1}, {80, -40}, {50, -25}, 0, true},
        {"half turned: the same limits", {200, 100}, 1.5, {1, 1}, {80, -40}, {50, -25}, 2 * quarter},
        {"a whole turn back: the same limits", {200, 100}, 0.5, {1, 1}, {80, -40}, {0, 0}, -4 * quarter},
        // The picture's width runs down the card: it slides until its edge meets the card's.
        {"quarter turned, slid along its width", {200, 100}, 1.5, {1, 1}, {500, 0}, {100, 0}, quarter},
        {"quarter turned and mirrored", {200, 100}, 1.5, {1, 1}, {-500, 0}, {-100, 0}, quarter, true},
        // A card cropped to its left half by Resize Frame under a picture turned by 45 degrees:
        // the picture stays where it was, off the card's centre across both of its own axes.
        {"turned picture of a cropped frame stays", {100, 100}, 1, {2, 1}, {r, -r}, {r, -r}, eighth},
        {"cropped while mirrored", {100, 100}, 1, {2, 1}, {-r, -r}, {-r, -r}, eighth, true},
        // Back to where the card's corner meets the rectangle the picture filled unturned.
        {"turned picture moved far off comes back", {100, 100}, 2, {1, 1}, {1000, -1000}, {r, -r}, eighth},
        {"turned picture smaller than its card is centred", {100, 100}, 0.5, {1, 1}, {30, 20}, {0, 0},
            eighth},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = BoardItem::make(ItemKind::image);
        item->setSize(c.size);
        item->setContentZoom(c.zoom);
        item->setContentScale(c.scale);
        item->setRotation(c.rotation);
        item->setFlipX(c.flip);
        item->setContentOffset(c.offset);
        item->clampContentOffset();
        EXPECT_NEAR(item->contentOffset().x(), c.expected.x(), 1e-12);
        EXPECT_NEAR(item->contentOffset().y(), c.expected.y(), 1e-12);
    }
}

// A board keeps what earlier versions allowed a turned picture, the offset limited along the
// picture's own axes: such a card reads back as it was saved, while an edit brings it within reach.
TEST(BoardItem, AStoredOffsetMayLieAlongThePicturesOwnAxes)
{
    auto item = BoardItem::make(ItemKind::image);
    item->setSize({200, 100});
    item->setContentZoom(1.5);
    item->setRotation(std::numbers::pi / 4);
    item->setContentOffset({50, -25});
    // 300 by 150 on a 200 by 100 card allows 50 and 25 along the picture's axes, whatever the
    // turn. The offset lies exactly on that limit and is compared exactly, so loading a board must
    // not shift it even by rounding.
    item->clampStoredContentOffset();
    EXPECT_EQ(item->contentOffset(), QPointF(50, -25));
    item->setContentOffset({80, -40});
    item->clampStoredContentOffset();
    EXPECT_NEAR(item->contentOffset().x(), 50, 1e-12);
    EXPECT_NEAR(item->contentOffset().y(), -25, 1e-12);
    item->clampContentOffset();
    // The two clamps must differ for a turned picture. In the card's axes (50, -25) is about
    // (53.0, 17.7), beyond the 50 available there, so the clamp used for edits has to move it
    // noticeably.
    EXPECT_GT(QLineF(item->contentOffset(), QPointF(50, -25)).length(), 1);
}

// A zoom of 1.0005 still counts as unchanged and 1.002 does not, so the threshold lies between
// those two distances from 1. Small rounding left over from zooming in and out therefore does not
// mark an image as changed.
TEST(BoardItem, TransformChangeFlagsUseTheEpsilon)
{
    auto item = BoardItem::make(ItemKind::image);
    EXPECT_FALSE(item->contentPannable());
    EXPECT_FALSE(item->hasImageTransformChanges());
    item->setContentZoom(1.0005);
    EXPECT_FALSE(item->contentPannable());
    EXPECT_FALSE(item->hasImageTransformChanges());
    item->setContentZoom(1.002);
    EXPECT_TRUE(item->contentPannable());
    EXPECT_TRUE(item->hasImageTransformChanges());

    auto flipped = BoardItem::make(ItemKind::image);
    flipped->setFlipX(true);
    EXPECT_TRUE(flipped->hasImageTransformChanges());
    flipped->setFlipX(false);
    // Crop, opacity and grayscale are edits but not transforms, so none of them may raise the flag
    // once the flip is undone.
    flipped->setCrop({0.1, 0.1, 0.5, 0.5});
    flipped->setOpacity(0.3);
    flipped->setGrayscale(true);
    EXPECT_FALSE(flipped->hasImageTransformChanges());

    // The flags depend on the kind as well as on the values: a note reports no transform even with
    // zoom and flip set.
    auto note = BoardItem::make(ItemKind::note);
    note->setContentZoom(3);
    note->setFocusZoom(3);
    note->setFlipX(true);
    EXPECT_FALSE(note->contentPannable());
    EXPECT_FALSE(note->hasImageTransformChanges());
    EXPECT_FALSE(note->hasFocusTransformChanges());
    note->syncFocusFromBoard();
    EXPECT_EQ(note->focusZoom(), 3);
    // Still false after the sync, which shows that syncing does nothing for a note.
    EXPECT_FALSE(note->focusInitialized());
}

// Resetting folds the stretch into the card instead of discarding it: 100 by 100 with scale (2,
// 0.5) becomes a 200 by 50 card with scale (1, 1). Card rotation and the focus view are reset too,
// whereas crop and grayscale stay, as they are not part of the transform.
TEST(BoardItem, ResetImageTransformBakesStretchIntoTheCard)
{
    auto item = BoardItem::make(ItemKind::image);
    item->setContentScale({2, 0.5});
    item->setContentZoom(1.7);
    item->setContentOffset({5, 6});
    item->setRotation(0.4);
    item->setCardRotation(0.8);
    item->setFlipX(true);
    item->setFocusZoom(2);
    item->setFocusFlipX(true);
    item->setFocusFlipAxis(0.5);
    item->setCrop({0.2, 0.2, 0.5, 0.5});
    item->setGrayscale(true);
    (void)item->bounds();
    item->resetImageTransform();
    EXPECT_EQ(item->size(), QSizeF(200, 50));
    EXPECT_EQ(item->contentScale(), QSizeF(1, 1));
    EXPECT_EQ(item->contentZoom(), 1);
    EXPECT_EQ(item->contentOffset(), QPointF(0, 0));
    EXPECT_EQ(item->rotation(), 0);
    EXPECT_EQ(item->cardRotation(), 0);
    EXPECT_FALSE(item->flipX());
    EXPECT_FALSE(item->hasImageTransformChanges());
    EXPECT_FALSE(item->hasFocusTransformChanges());
    EXPECT_TRUE(item->focusInitialized());
    EXPECT_EQ(item->focusFlipAxis(), 0);
    EXPECT_EQ(item->crop(), QRectF(0.2, 0.2, 0.5, 0.5));
    EXPECT_TRUE(item->grayscale());
    // bounds() was also called before the reset, so this fails if the reset changes size or card
    // rotation without dropping the cached rectangle. The exact comparison works because the card
    // is unturned again.
    EXPECT_EQ(item->bounds(), QRectF(-100, -25, 200, 50));
}

// Fields are given values that differ from the defaults where those are known, so one that copy()
// forgets shows up as a mismatch. A new stored field needs both a setter call and a comparison
// here, otherwise its loss goes unnoticed.
TEST(BoardItem, CopyKeepsEveryStoredField)
{
    auto src = BoardItem::make(ItemKind::note);
    src->setCenter({1, 2});
    src->setSize({3, 4});
    src->setRotation(0.5);
    src->setCardRotation(0.6);
    src->setOpacity(0.7);
    src->setGrayscale(true);
    src->setBilinear(true);
    src->setFlipX(true);
    src->setName("photo.png");
    src->setFrameIndex(5);
    src->setPlaybackSpeed(2);
    src->setOriginalData(QByteArray("bytes of a file"));
    src->setOriginalUTI(QString("public.png"));
    src->setSourcePath(QString("/tmp/photo.png"));
    src->setCrop({0.1, 0.2, 0.3, 0.4});
    src->setContentZoom(1.5);
    src->setContentScale({1.2, 0.8});
    src->setContentOffset({7, 8});
    src->setFocusZoom(3);
    src->setFocusRotation(0.9);
    src->setFocusPan({9, 10});
    src->setFocusFlipX(true);
    src->setFocusFlipAxis(-0.5);
    src->setFocusInitialized(true);
    src->setText("hello");
    src->setFontSize(32);
    src->setNoteAlignment(2);
    src->setStrokes({{{1, 1}, {2, 2}}, {{3, 3}}});
    src->setStrokeColor(RGBA(0.1, 0.2, 0.3, 0.4));
    src->setStrokeWidth(7);
    (void)src->bounds();

    const auto c = src->copy();
    EXPECT_NE(c.get(), src.get());
    EXPECT_EQ(c->id(), src->id());
    EXPECT_EQ(c->previewID(), src->previewID()); // the same picture until either is written
    // The source had its bounds computed just before the copy, but the cache is not carried over;
    // the copy works out its own on demand.
    EXPECT_FALSE(c->hasCachedBounds());
    EXPECT_EQ(c->kind(), src->kind());
    EXPECT_EQ(c->center(), src->center());
    EXPECT_EQ(c->size(), src->size());
    EXPECT_EQ(c->rotation(), src->rotation());
    EXPECT_EQ(c->cardRotation(), src->cardRotation());
    EXPECT_EQ(c->opacity(), src->opacity());
    EXPECT_EQ(c->grayscale(), src->grayscale());
    EXPECT_EQ(c->bilinear(), src->bilinear());
    EXPECT_EQ(c->flipX(), src->flipX());
    EXPECT_EQ(c->name(), src->name());
    EXPECT_EQ(c->frameIndex(), src->frameIndex());
    EXPECT_EQ(c->playbackSpeed(), src->playbackSpeed());
    EXPECT_EQ(c->originalData(), src->originalData());
    // The file bytes are shared, not duplicated.
    EXPECT_EQ(c->originalData()->constData(), src->originalData()->constData());
    EXPECT_EQ(c->originalUTI(), src->originalUTI());
    EXPECT_EQ(c->sourcePath(), src->sourcePath());
    EXPECT_EQ(c->crop(), src->crop());
    EXPECT_EQ(c->contentZoom(), src->contentZoom());
    EXPECT_EQ(c->contentScale(), src->contentScale());
    EXPECT_EQ(c->contentOffset(), src->contentOffset());
    EXPECT_EQ(c->focusZoom(), src->focusZoom());
    EXPECT_EQ(c->focusRotation(), src->focusRotation());
    EXPECT_EQ(c->focusPan(), src->focusPan());
    EXPECT_EQ(c->focusFlipX(), src->focusFlipX());
    EXPECT_EQ(c->focusFlipAxis(), src->focusFlipAxis());
    EXPECT_EQ(c->focusInitialized(), src->focusInitialized());
    EXPECT_EQ(c->text(), src->text());
    EXPECT_EQ(c->fontSize(), src->fontSize());
    EXPECT_EQ(c->noteAlignment(), src->noteAlignment());
    EXPECT_EQ(c->strokes(), src->strokes());
    EXPECT_EQ(c->strokeColor(), src->strokeColor());
    EXPECT_EQ(c->strokeWidth(), src->strokeWidth());
}

// QRectF::isNull looks only at the size, so it is true for both (20, 5, 0, 0) and QRectF(). The
// union has to tell them apart by position as well: the first widens the result, the second adds
// nothing.
TEST(Geometry, UnionKeepsEmptyButNotNullRectangles)
{
    using Geometry::rectUnion;
    // A zero-width rectangle away from the origin still widens the union (QRectF::united would drop it).
    EXPECT_EQ(rectUnion(QRectF(0, 0, 10, 10), QRectF(20, 5, 0, 0)), QRectF(0, 0, 20, 10));
    EXPECT_EQ(rectUnion(QRectF(), QRectF(5, 5, 1, 1)), QRectF(5, 5, 1, 1));
    // A negative size is normalised first: from (5, 5) back by 2 on each axis gives the rectangle
    // at (3, 3) with size 2 by 2.
    EXPECT_EQ(rectUnion(QRectF(5, 5, -2, -2), QRectF()), QRectF(3, 3, 2, 2));
}
