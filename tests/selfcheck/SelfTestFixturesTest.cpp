/*
 * Checks the pictures that the self-test draws for itself, by probing single pixels, and the
 * renderer that turns board items into a bitmap. The arrow and the checker are lopsided on purpose
 * of the probes: a flipped picture gives other colours. The render tests then use the checker to
 * show that board coordinates land on the right pixels, still the right way up.
 */
#include "selfcheck/SelfTestFixtures.h"

#include <gtest/gtest.h>

using namespace mosaro;

namespace {

bool near(QRgb pixel, double r, double g, double b)
{
    const QColor c = QColor::fromRgb(pixel);
    return std::abs(c.redF() - r) < 0.01 && std::abs(c.greenF() - g) < 0.01 && std::abs(c.blueF() - b) < 0.01
        && qAlpha(pixel) == 255;
}

} // namespace

TEST(SelfTestFixtures, ArrowImageIsDrawnTopDown)
{
    const auto arrow = SelfTestFixtures::makeArrowImage(400, 300);
    ASSERT_TRUE(arrow);
    ASSERT_EQ(arrow->size(), QSize(400, 300));
    struct Probe
    {
        const char* what;
        QPoint at;
        double r, g, b;
    };
    // QImage rows count downwards. A picture drawn bottom-up would show the L at (20, 280) and
    // plain background at (20, 20), failing both probes.
    const Probe probes[] = {
        {"top-left corner", {0, 0}, 0.2, 0.35, 0.55},
        {"top-right corner", {399, 0}, 0.2, 0.35, 0.55},
        {"bottom-left corner", {0, 299}, 0.2, 0.35, 0.55},
        {"bottom-right corner", {399, 299}, 0.2, 0.35, 0.55},
        {"L upright near the top-left", {20, 20}, 1, 0.85, 0.2},
        {"L foot", {90, 80}, 1, 0.85, 0.2},
        {"beside the L, not mirrored to the bottom", {20, 280}, 0.2, 0.35, 0.55},
        {"arrow line middle", {200, 155}, 1, 1, 1},
        {"arrow tip at the upper right", {310, 90}, 1, 1, 1},
        {"head along the top", {260, 90}, 1, 1, 1},
        {"head going down", {310, 140}, 1, 1, 1},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(near(arrow->pixel(p.at), p.r, p.g, p.b)) << p.what;

    // Flipped left to right, top to bottom and both ways, the picture must differ from itself;
    // otherwise a flip could go unnoticed wherever it is used.
    EXPECT_NE(*arrow, arrow->mirrored(true, false));
    EXPECT_NE(*arrow, arrow->mirrored(false, true));
    EXPECT_NE(*arrow, arrow->mirrored(true, true));
}

TEST(SelfTestFixtures, ArrowImageRefusesImpossibleSizes)
{
    EXPECT_FALSE(SelfTestFixtures::makeArrowImage(0, 300));
    EXPECT_FALSE(SelfTestFixtures::makeArrowImage(400, -1));
}

TEST(SelfTestFixtures, CheckerHasOrangeBottomLeftCell)
{
    const auto checker = SelfTestFixtures::makeCheckerImage();
    ASSERT_TRUE(checker);
    ASSERT_EQ(checker->size(), QSize(240, 240));
    const double orange[] = {0.9, 0.4, 0.25};
    const double dark[] = {0.12, 0.12, 0.14};
    struct Probe
    {
        QPoint at;
        const double* colour;
    };
    // With cells of 30 pixels, a cell is orange when column plus row is odd: (15, 225) is column
    // 0, row 7, so orange, and (225, 225) is 7 + 7, so dark.
    const Probe probes[] = {
        {{15, 225}, orange}, // bottom-left cell
        {{15, 15}, dark}, // top-left cell
        {{45, 15}, orange},
        {{225, 15}, orange}, // top-right cell
        {{225, 225}, dark}, // bottom-right cell
        {{29, 210}, orange}, // cell edges fall on multiples of 30
        {{30, 210}, dark},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(near(checker->pixel(p.at), p.colour[0], p.colour[1], p.colour[2]))
            << p.at.x() << "," << p.at.y();
}

TEST(SelfTestFixtures, RenderMapsBoardPointsOntoPixels)
{
    const auto checker = SelfTestFixtures::makeCheckerImage();
    ASSERT_TRUE(checker);
    auto item = BoardItem::make(ItemKind::image);
    item->setImage(Image::fromPixels(*checker));
    item->setSize(QSizeF(240, 240));
    item->setCenter(QPointF(100, 50));
    // The card covers board x -20 to 220 and y -70 to 170; the bitmap starts at (-40, -80).
    const ImageRef render = SelfTestFixtures::render({item}, QRectF(-40, -80, 300.5, 260.2), Qt::magenta);
    ASSERT_TRUE(render);
    // Fractions round up: 260.2 becomes 261, where rounding to nearest would give 260.
    EXPECT_EQ(render->size(), QSize(301, 261));
    const QImage pixels = render->pixels();
    EXPECT_EQ(pixels.pixelColor(5, 5), QColor(Qt::magenta));
    // The card's top-left cell is dark and its bottom-left cell orange, as in the picture.
    EXPECT_LT(pixels.pixelColor(20 + 15, 10 + 15).redF(), 0.3);
    // The card's corner (-20, -70) lies at pixel (20, 10), as the bitmap starts at (-40, -80).
    // Adding 15 and 225 reaches the middle of the checker's bottom-left cell.
    EXPECT_GT(pixels.pixelColor(20 + 15, 10 + 225).redF(), 0.8);
}

TEST(SelfTestFixtures, RenderKeepsAtLeastOnePixelPerSide)
{
    struct Case
    {
        QRectF bounds;
        QSize size;
    };
    // Rounding up turns 0.4 into 1 but leaves 0 at 0, so an empty side needs the minimum of one
    // pixel as well.
    const Case cases[] = {
        {QRectF(0, 0, 0.4, 20), QSize(1, 20)},
        {QRectF(0, 0, 20, 0), QSize(20, 1)},
        {QRectF(5, 5, 0, 0), QSize(1, 1)},
    };
    for (const Case& c : cases) {
        const ImageRef render = SelfTestFixtures::render({}, c.bounds, Qt::black);
        ASSERT_TRUE(render);
        EXPECT_EQ(render->size(), c.size);
    }
    // An infinite or NaN side has no pixel count, so no image comes back.
    EXPECT_FALSE(SelfTestFixtures::render({}, QRectF(0, 0, qInf(), 10), Qt::black));
    EXPECT_FALSE(SelfTestFixtures::render({}, QRectF(0, 0, 10, qQNaN()), Qt::black));
}
