#include "board/Renderer.h"
#include "board/BoardItem.h"
#include "board/PicturePlacement.h"
#include "platform/DecodingQueue.h"
#include "platform/Image.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QUuid>
#include <algorithm>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <numbers>
#include <optional>
#include <set>

using namespace mosaro;

namespace {

constexpr QRgb red = 0xffff0000;
constexpr QRgb green = 0xff00ff00;
constexpr QRgb blue = 0xff0000ff;
constexpr QRgb yellow = 0xffffff00;

// 40 × 20 pixels in four quadrants of different colours: any flip or turn shows in the probes.
ImageRef quadrants()
{
    QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            image.setPixel(x, y, y < 10 ? (x < 20 ? red : green) : (x < 20 ? blue : yellow));
    return Image::fromPixels(image);
}

BoardItemPtr quadrantItem()
{
    auto item = BoardItem::make(ItemKind::image);
    item->setImage(quadrants());
    item->setSize(QSizeF(40, 20));
    item->setCenter(QPointF(30, 30));
    return item;
}

QImage draw(
    BoardItem& item, double scale = 1, bool selection = false, bool pending = false, QSize canvas = {60, 60})
{
    QImage image(canvas * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(scale, scale);
    Renderer::drawItem(item, painter, selection, scale, std::nullopt, pending, false);
    painter.end();
    return image;
}

// Compares a drawn (premultiplied) pixel with a plain colour.
bool near(QRgb drawn, QRgb b, int tolerance = 8)
{
    const QRgb a = qUnpremultiply(drawn);
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

std::string hex(QRgb c)
{
    return QString::number(c, 16).toStdString();
}

} // namespace

TEST(Renderer, PictureTransformsOnAnAsymmetricFixture)
{
    constexpr double quarter = std::numbers::pi / 2;
    struct Case
    {
        const char* name;
        std::function<void(BoardItem&)> setup;
        // Probes: board point and expected colour; 0 means fully transparent.
        std::vector<std::pair<QPoint, QRgb>> probes;
    };
    const std::vector<Case> cases = {
        {"untouched", [](BoardItem&) {},
            {{{20, 25}, red}, {{40, 25}, green}, {{20, 35}, blue}, {{40, 35}, yellow}, {{5, 30}, 0},
                {{30, 15}, 0}}},
        {"flipped", [](BoardItem& i) { i.setFlipX(true); },
            {{{20, 25}, green}, {{40, 25}, red}, {{20, 35}, yellow}, {{40, 35}, blue}}},
        {"cropped to the right half", [](BoardItem& i) { i.setCrop(QRectF(0.5, 0, 0.5, 1)); },
            {{{20, 25}, green}, {{40, 25}, green}, {{20, 35}, yellow}, {{40, 35}, yellow}}},
        {"cropped to the bottom-left quarter", [](BoardItem& i) { i.setCrop(QRectF(0, 0.5, 0.5, 0.5)); },
            {{{20, 25}, blue}, {{40, 35}, blue}}},
        {"picture turned half round", [](BoardItem& i) { i.setRotation(2 * quarter); },
            {{{20, 25}, yellow}, {{40, 25}, blue}, {{20, 35}, green}, {{40, 35}, red}}},
        // Turned a quarter inside the unturned card: the picture stands 20 wide and 40 tall,
        // clipped by the card, leaving the card's sides empty.
        {"picture turned a quarter", [](BoardItem& i) { i.setRotation(quarter); },
            {{{13, 30}, 0}, {{47, 30}, 0}, {{25, 22}, blue}, {{35, 22}, red}, {{30, 15}, 0}}},
        {"card turned a quarter", [](BoardItem& i) { i.setCardRotation(quarter); },
            {{{35, 20}, red}, {{35, 40}, green}, {{25, 20}, blue}, {{25, 40}, yellow}, {{15, 30}, 0}}},
        // Zoomed twice about the centre: the middle of the picture fills the card, nothing spills.
        {"content zoomed", [](BoardItem& i) { i.setContentZoom(2); },
            {{{15, 22}, red}, {{45, 38}, yellow}, {{5, 30}, 0}, {{30, 18}, 0}}},
        // The offset moves the picture right, so the left quadrant colours cover the card's centre.
        {"content offset",
            [](BoardItem& i) {
                i.setContentZoom(2);
                i.setContentOffset(QPointF(20, 0));
            },
            {{{40, 25}, red}, {{40, 35}, blue}}},
        // With the flip on, the offset moves the picture the mirrored way.
        {"flipped offset",
            [](BoardItem& i) {
                i.setContentZoom(2);
                i.setFlipX(true);
                i.setContentOffset(QPointF(20, 0));
            },
            {{{20, 25}, red}, {{20, 35}, blue}}},
        {"half opacity", [](BoardItem& i) { i.setOpacity(0.5); }, {{{20, 25}, qRgba(255, 0, 0, 128)}}},
        {"grayscale", [](BoardItem& i) { i.setGrayscale(true); },
            {{{20, 25}, qRgb(54, 54, 54)}, {{40, 25}, qRgb(182, 182, 182)}, {{20, 35}, qRgb(18, 18, 18)},
                {{40, 35}, qRgb(237, 237, 237)}}},
    };
    for (const Case& c : cases) {
        const auto item = quadrantItem();
        c.setup(*item);
        const QImage image = draw(*item);
        for (const auto& [point, expected] : c.probes) {
            const QRgb actual = image.pixel(point);
            EXPECT_TRUE(near(actual, expected)) << c.name << " at " << point.x() << "," << point.y() << ": "
                                                << hex(actual) << " wanted " << hex(expected);
        }
    }
}

// The edits that keep a picture in place compute its corners with PicturePlacement; the pixels
// drawn just inside each corner must be that corner's quadrant.
TEST(Renderer, PictureCornersLieWherePlacementPutsThem)
{
    constexpr double degree = std::numbers::pi / 180;
    struct Case
    {
        const char* name;
        bool flip;
        double rotation;
        double cardRotation;
        QPointF offset;
    } cases[] = {
        {"mirrored and turned in a turned card", true, 30 * degree, 30 * degree, {4, 0.5}},
        {"turned a quarter in a card turned back", false, 90 * degree, -90 * degree, {0, -3}},
        {"mirrored and turned half round", true, 180 * degree, 60 * degree, {0, 2}},
    };
    constexpr double scale = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto item = quadrantItem();
        item->setFlipX(c.flip);
        item->setRotation(c.rotation);
        item->setCardRotation(c.cardRotation);
        // Small enough that the turned picture lies inside its card, corners and all.
        item->setContentScale({0.4, 0.4});
        item->setContentOffset(c.offset);
        const QImage image = draw(*item, scale);
        const auto corners = PicturePlacement::boardCorners(*item);
        const QPointF middle = (corners[0] + corners[1] + corners[2] + corners[3]) / 4;
        const QRgb expected[] = {red, green, yellow, blue};
        for (int i = 0; i < 4; ++i) {
            const QPointF probe = (corners[i] + 0.2 * (middle - corners[i])) * scale;
            const QRgb actual = image.pixel(probe.toPoint());
            EXPECT_TRUE(near(actual, expected[i])) << "corner " << i << ": " << hex(actual);
        }
    }
}

TEST(Renderer, PlaceholderNotesAndSelection)
{
    // A pending image draws only the faint card, though its picture is there.
    const auto image = quadrantItem();
    const QImage pending = draw(*image, 1, false, true);
    const QRgb card = pending.pixel(20, 25);
    EXPECT_NEAR(qAlpha(card), Renderer::placeholderAlpha * 255, 2);
    EXPECT_EQ(qAlpha(pending.pixel(5, 30)), 0);
    EXPECT_EQ(pending.pixel(40, 35), pending.pixel(20, 25));

    // At zoom 4 the outline is 1.5 view pixels wide and centred half a view pixel outside the
    // card: the view column just outside the card's left edge is covered, two further are not.
    const auto note = BoardItem::make(ItemKind::note);
    note->setSize(QSizeF(20, 10));
    note->setCenter(QPointF(20, 20));
    const QImage selected = draw(*note, 4, true, true, QSize(40, 40));
    const int left = 4 * 10;
    EXPECT_TRUE(near(selected.pixel(left - 1, 80), Renderer::selectionColor().rgba(), 40))
        << hex(selected.pixel(left - 1, 80));
    EXPECT_EQ(qAlpha(selected.pixel(left - 3, 80)), 0);
    EXPECT_EQ(qAlpha(selected.pixel(left + 2, 80)), 0)
        << "an empty note draws nothing inside, pending or not";

    // Opacity applies to the outline too.
    note->setOpacity(0.5);
    const QImage faint = draw(*note, 4, true, false, QSize(40, 40));
    EXPECT_NEAR(qAlpha(faint.pixel(left - 1, 80)), 128, 20);

    // A long note is cut at the card's bottom edge; text sits inside the margin.
    note->setOpacity(1);
    note->setText(QString("Long note text that wraps. ").repeated(20));
    note->setFontSize(8);
    note->setSize(QSizeF(30, 20));
    note->setCenter(QPointF(20, 15));
    const QImage text = draw(*note, 4, false, false, QSize(40, 40));
    int inside = 0;
    int below = 0;
    for (int y = 0; y < text.height(); ++y)
        for (int x = 0; x < text.width(); ++x)
            if (qAlpha(text.pixel(x, y)) > 0)
                ++(y < 4 * 25 ? inside : below);
    EXPECT_GT(inside, 100);
    EXPECT_EQ(below, 0);
    for (int y = 4 * 5; y < 4 * 25; ++y)
        EXPECT_EQ(qAlpha(text.pixel(4 * 5 + 1, y)), 0) << "the margin of 4 board points stays clear at " << y;
}

// In a view's frame, letters under a few device pixels cannot be read; such a note is drawn as a
// faint card of its text area, and from the size where letters can be read on, as text again.
// Outside a frame (an export, a check's render) the letters are drawn at any size.
TEST(Renderer, FarAwayNotesDrawAsFaintCardsNearOnesAsText)
{
    const auto note = BoardItem::make(ItemKind::note);
    note->setText("Shopping list\nmilk, eggs");
    note->setFontSize(16);
    note->setSize(QSizeF(200, 100));
    note->setCenter(QPointF(100, 50));
    const double margin = 8; // at font size 16 the note's margin is its base margin

    auto alphas = [&](double scale, bool inFrame = true) {
        std::optional<Renderer::FrameBudget> frame;
        if (inFrame)
            frame.emplace(1, [] {});
        const QImage image = draw(*note, scale, false, false, QSize(200, 100));
        std::map<int, int> counts;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ++counts[qAlpha(image.pixel(x, y))];
        return std::pair{image, counts};
    };

    // 16 points at 0.1 are 1.6 pixels: a card over the text area and nothing in the margin.
    const auto [far, farCounts] = alphas(0.1);
    EXPECT_NEAR(qAlpha(far.pixel(10, 5)), Renderer::tinyNoteFillAlpha * 255, 2);
    EXPECT_NEAR(qAlpha(far.pixel(2, 2)), Renderer::tinyNoteFillAlpha * 255, 2);
    // The margin is under a pixel here: the edge pixels are only partly covered.
    EXPECT_LT(qAlpha(far.pixel(0, 0)), Renderer::tinyNoteFillAlpha * 255 * (1 - margin * 0.1) + 2);
    EXPECT_LT(qAlpha(far.pixel(19, 9)), Renderer::tinyNoteFillAlpha * 255 * (1 - margin * 0.1) + 2);
    EXPECT_LE(farCounts.size(), 4u) << "a flat card, not glyphs";

    // 16 points at 0.25 are 4 pixels: glyphs, with their many shades of coverage.
    const auto [near, nearCounts] = alphas(0.25);
    EXPECT_GT(nearCounts.size(), 8u);
    EXPECT_EQ(qAlpha(near.pixel(40, 20)), 0) << "text only where the letters are";

    // The far note outside a view's frame: glyphs, only where the letters are.
    const auto [exported, exportedCounts] = alphas(0.1, false);
    EXPECT_GT(exportedCounts.size(), 8u);
    EXPECT_EQ(qAlpha(exported.pixel(19, 9)), 0);

    note->setText("");
    const auto [empty, emptyCounts] = alphas(0.1);
    EXPECT_EQ(emptyCounts.size(), 1u) << "an empty note draws nothing at any size";
}

// A note drawn small is placed without turning the painter; it must land where a painter turned
// to the card would put it, with the card's opacity, its turn, a board flip and its outline.
TEST(Renderer, SmallNotesLookAsIfDrawnInTheirOwnFrame)
{
    struct Case
    {
        const char* name;
        double degrees;
        double opacity;
        bool selected;
        bool flipped;
        QString text;
    };
    const Case cases[] = {
        {"upright", 0, 1, false, false, "Milk\neggs"},
        {"turned", 30, 1, false, false, "Milk\neggs"},
        {"quarter turn, selected", 90, 1, true, false, "Milk\neggs"},
        {"half opaque, selected", -45, 0.5, true, false, "Milk\neggs"},
        {"on a flipped board", 20, 1, true, true, "Milk\neggs"},
        {"empty, selected", 0, 0.7, true, false, ""},
    };
    const double scale = 0.1; // 16-point letters are 1.6 pixels: drawn small
    const double zoom = scale;
    auto board = [&](QPainter& painter, bool flipped) {
        painter.setRenderHint(QPainter::Antialiasing);
        if (flipped) {
            painter.translate(80, 0);
            painter.scale(-scale, scale);
        } else {
            painter.scale(scale, scale);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto note = BoardItem::make(ItemKind::note);
        note->setText(c.text);
        note->setSize(QSizeF(300, 160));
        note->setCenter(QPointF(400, 400));
        note->setCardRotation(c.degrees * std::numbers::pi / 180);
        note->setOpacity(c.opacity);

        QImage drawn(80, 80, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        {
            QPainter painter(&drawn);
            board(painter, c.flipped);
            const QTransform before = painter.worldTransform();
            const Renderer::FrameBudget frame(1, [] {});
            Renderer::drawItem(*note, painter, c.selected, zoom);
            EXPECT_EQ(painter.worldTransform(), before);
            EXPECT_EQ(painter.opacity(), 1.0);
        }

        // The same card drawn in its own frame: moved, turned, at its opacity.
        QImage expected(drawn.size(), drawn.format());
        expected.fill(Qt::transparent);
        {
            QPainter painter(&expected);
            board(painter, c.flipped);
            painter.translate(note->center());
            painter.rotate(c.degrees);
            painter.setOpacity(c.opacity);
            const QRectF card(-150, -80, 300, 160);
            if (!c.text.isEmpty())
                painter.fillRect(
                    card.adjusted(8, 8, -8, -8), QColor::fromRgbF(1, 1, 1, Renderer::tinyNoteFillAlpha));
            if (c.selected) {
                // A line 1.5 view points wide about the card grown by half a view point.
                QPainterPath outline;
                outline.addRect(card.adjusted(-1.25 / zoom, -1.25 / zoom, 1.25 / zoom, 1.25 / zoom));
                outline.addRect(card.adjusted(0.25 / zoom, 0.25 / zoom, -0.25 / zoom, -0.25 / zoom));
                painter.fillPath(outline, Renderer::selectionColor());
            }
        }

        int covered = 0;
        int worst = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const QRgb a = drawn.pixel(x, y);
                const QRgb b = expected.pixel(x, y);
                covered += qAlpha(b) > 0;
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                    std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            }
        EXPECT_GT(covered, 20);
        EXPECT_LE(worst, 3);
    }

    // The painter's own opacity and antialiasing do not show in the card, and are kept.
    const auto note = BoardItem::make(ItemKind::note);
    note->setText("Milk");
    note->setSize(QSizeF(300, 160));
    note->setCenter(QPointF(400, 400));
    auto drawWith = [&](double opacity, bool antialiased) {
        QImage image(80, 80, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.scale(scale, scale);
        painter.setOpacity(opacity);
        painter.setRenderHint(QPainter::Antialiasing, antialiased);
        const Renderer::FrameBudget frame(1, [] {});
        Renderer::drawItem(*note, painter, true, zoom);
        EXPECT_EQ(painter.opacity(), opacity);
        EXPECT_EQ(painter.testRenderHint(QPainter::Antialiasing), antialiased);
        return image;
    };
    EXPECT_EQ(drawWith(0.3, false), drawWith(1, true));
}

// Within a frame's layout budget notes are laid out as they are drawn; past it a note not laid out
// before shows as from afar, and the caller is asked once to draw again, when it is laid out.
TEST(Renderer, NotesBeyondTheLayoutBudgetShowAsFromAfarUntilTheNextFrame)
{
    auto note = [](const QString& text) {
        auto item = BoardItem::make(ItemKind::note);
        item->setText(text);
        item->setSize(QSizeF(200, 60));
        item->setCenter(QPointF(100, 30));
        return item;
    };
    // Texts no other test lays out, so that neither layout is kept yet.
    const auto first = note(QStringLiteral("Budget first %1").arg(QUuid::createUuid().toString()));
    const auto second = note(QStringLiteral("Budget second %1").arg(QUuid::createUuid().toString()));
    auto shades = [](const QImage& image) {
        std::set<int> alphas;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                alphas.insert(qAlpha(image.pixel(x, y)));
        return alphas.size();
    };
    auto drawBoth = [&](std::optional<double> budget, int& asked) {
        std::pair<QImage, QImage> images{QImage(200, 60, QImage::Format_ARGB32_Premultiplied),
            QImage(200, 60, QImage::Format_ARGB32_Premultiplied)};
        images.first.fill(Qt::transparent);
        images.second.fill(Qt::transparent);
        std::optional<Renderer::FrameBudget> frame;
        if (budget)
            frame.emplace(*budget, [&asked] { ++asked; });
        QPainter a(&images.first);
        Renderer::drawItem(*first, a);
        QPainter b(&images.second);
        Renderer::drawItem(*second, b);
        return images;
    };

    int asked = 0;
    // A budget of nothing still lets the frame lay out one note.
    const auto [laidOut, waiting] = drawBoth(0.0, asked);
    EXPECT_GT(shades(laidOut), 8u) << "glyphs";
    EXPECT_LE(shades(waiting), 2u) << "a flat card over the text area";
    EXPECT_NEAR(qAlpha(waiting.pixel(100, 30)), Renderer::tinyNoteFillAlpha * 255, 2);
    EXPECT_EQ(asked, 1);

    // The next frame lays it out; kept layouts cost no budget.
    asked = 0;
    const auto [again, now] = drawBoth(0.0, asked);
    EXPECT_EQ(again, laidOut);
    EXPECT_GT(shades(now), 8u);
    EXPECT_EQ(asked, 0);

    // Without a budget every note is laid out at once.
    const auto third = note(QStringLiteral("Budget third %1").arg(QUuid::createUuid().toString()));
    QImage image(200, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    Renderer::drawItem(*third, painter);
    painter.end();
    EXPECT_GT(shades(image), 8u);
}

TEST(Renderer, InterpolationRule)
{
    const QTransform identity;
    const QTransform turned = QTransform().rotate(30).scale(0.1, 0.1);
    struct Case
    {
        QTransform transform;
        QSizeF size;
        bool bilinear;
        bool smooth;
        Renderer::Interpolation expected;
    };
    const Case cases[] = {
        {identity, {400, 300}, false, true, Renderer::Interpolation::high},
        {identity, {400, 300}, false, false, Renderer::Interpolation::none},
        {identity, {8000, 6000}, false, true, Renderer::Interpolation::none},
        {identity, {8000, 6000}, true, false, Renderer::Interpolation::high},
        {identity, {4000, 3000}, false, true, Renderer::Interpolation::none},
        {identity, {4000, 2999}, false, true, Renderer::Interpolation::high},
        {turned, {8000, 6000}, false, true, Renderer::Interpolation::high},
        {QTransform().scale(-2, 2), {2000, 1500}, false, true, Renderer::Interpolation::none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Renderer::imageInterpolation(c.transform, QSize(4000, 3000), c.size, c.bilinear, c.smooth),
            c.expected)
            << c.size.width() << " " << c.bilinear << " " << c.smooth;
}

TEST(Renderer, PrescalingKeepsLargeReductionsSmooth)
{
    struct Case
    {
        QSize source;
        QSizeF device;
        std::optional<QSize> expected;
    };
    const Case cases[] = {
        {{4000, 3000}, {400, 300}, QSize(500, 375)},
        {{1000, 1000}, {600, 600}, std::nullopt},
        {{1000, 1000}, {500, 500}, std::nullopt},
        {{1000, 1000}, {499, 499}, QSize(500, 500)},
        {{1000, 10}, {10, 10}, std::nullopt},
        {{1000, 1000}, {0, 0}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Renderer::prescaledSize(c.source, c.device), c.expected)
            << c.source.width() << " " << c.device.width();

    // A one-pixel checkerboard reduced twentyfold must come out an even grey, not a moiré.
    QImage checker(1000, 1000, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 1000; ++y)
        for (int x = 0; x < 1000; ++x)
            checker.setPixel(x, y, (x + y) % 2 ? 0xffffffff : 0xff000000);
    auto item = BoardItem::make(ItemKind::image);
    item->setImage(Image::fromPixels(checker));
    item->setSize(QSizeF(50, 50));
    item->setCenter(QPointF(25, 25));
    QImage out(50, 50, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    Renderer::drawItem(*item, painter, false, 1, std::nullopt, false, true);
    painter.end();
    int worst = 0;
    for (int y = 2; y < 48; ++y)
        for (int x = 2; x < 48; ++x)
            worst = std::max(worst, std::abs(qGray(out.pixel(x, y)) - 128));
    EXPECT_LT(worst, 16);
}

// A view never scales a picture while it draws: the first draw takes the picture as it is and
// queues the pre-scaling; once it is in, the redraw gets it, as smooth as one made at once.
TEST(Renderer, AViewsPrescalingIsMadeOnTheDecodingQueue)
{
    QImage checker(1000, 1000, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 1000; ++y)
        for (int x = 0; x < 1000; ++x)
            checker.setPixel(x, y, (x + y) % 2 ? 0xffffffff : 0xff000000);
    const ImageRef picture = Image::fromPixels(checker);
    int redraws = 0;
    const auto redraw = [&] { ++redraws; };
    const QImage first = Renderer::prescaledForView(picture, QSizeF(50, 50), redraw);
    EXPECT_EQ(first.size(), QSize(1000, 1000)) << "the picture itself meanwhile";
    EXPECT_EQ(Renderer::prescaledForView(picture, QSizeF(50, 50), redraw).size(), QSize(1000, 1000));
    DecodingQueue::shared().waitUntilIdle();
    QCoreApplication::processEvents();
    EXPECT_EQ(redraws, 1) << "queued once";
    const QImage reduced = Renderer::prescaledForView(picture, QSizeF(50, 50), redraw);
    EXPECT_EQ(reduced, Renderer::prescaled(picture, QSizeF(50, 50), false));
    EXPECT_EQ(reduced.size(), *Renderer::prescaledSize(QSize(1000, 1000), QSizeF(50, 50)));
    // No pre-scaling needed: nothing is queued.
    EXPECT_EQ(Renderer::prescaledForView(picture, QSizeF(900, 900), redraw).size(), QSize(1000, 1000));
    EXPECT_TRUE(DecodingQueue::shared().isIdle());
}

// Draws one of everything the renderer knows onto a board-coloured sheet and leaves it as
// "renderer-fixture.png" in the test's working folder, for a person to look at.
TEST(Renderer, WritesAFixtureSheetForPeople)
{
    const double eighth = std::numbers::pi / 4;
    std::vector<std::pair<std::string, BoardItemPtr>> items;
    auto add = [&](const std::string& label, QPointF center, const std::function<void(BoardItem&)>& setup) {
        auto item = quadrantItem();
        item->setSize(QSizeF(80, 40));
        item->setCenter(center);
        setup(*item);
        items.emplace_back(label, item);
    };
    add("untouched", {60, 40}, [](BoardItem&) {});
    add("flipped", {160, 40}, [](BoardItem& i) { i.setFlipX(true); });
    add("cropped", {260, 40}, [](BoardItem& i) { i.setCrop(QRectF(0.25, 0.25, 0.5, 0.5)); });
    add("grey", {360, 40}, [](BoardItem& i) { i.setGrayscale(true); });
    add("card turned", {60, 110}, [&](BoardItem& i) { i.setCardRotation(eighth); });
    add("picture turned", {160, 110}, [&](BoardItem& i) { i.setRotation(eighth); });
    add("zoomed and moved", {260, 110}, [](BoardItem& i) {
        i.setContentZoom(1.6);
        i.setContentOffset(QPointF(12, 4));
    });
    add("half opacity", {360, 110}, [](BoardItem& i) { i.setOpacity(0.5); });

    auto note = BoardItem::make(ItemKind::note);
    note->setText("Reference note\nsecond line, centred, wrapping inside its card");
    note->setFontSize(12);
    note->setNoteAlignment(2);
    note->setSize(QSizeF(180, 60));
    note->setCenter(QPointF(110, 190));
    note->setCardRotation(-0.1);

    QImage sheet(QSize(420, 240) * 2, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor::fromRgbF(0.11f, 0.11f, 0.12f));
    QPainter painter(&sheet);
    painter.scale(2, 2);
    for (auto& [label, item] : items)
        Renderer::drawItem(*item, painter, label == "flipped", 2, std::nullopt, false, true);
    Renderer::drawItem(*note, painter, true, 2);
    auto pending = quadrantItem();
    pending->setSize(QSizeF(120, 60));
    pending->setCenter(QPointF(310, 190));
    Renderer::drawItem(*pending, painter, false, 2, std::nullopt, true);
    painter.end();

    const QString path = QDir::current().filePath("renderer-fixture.png");
    ASSERT_TRUE(sheet.save(path, "png"));
    std::cout << "wrote " << path.toStdString() << "\n";
    QImage back(path);
    EXPECT_EQ(back.size(), sheet.size());
    // The untouched card's top-left quadrant and the note's white text are there.
    EXPECT_TRUE(near(back.pixel(2 * 30, 2 * 30), red));
    int white = 0;
    for (int y = 2 * 165; y < 2 * 215; ++y)
        for (int x = 2 * 25; x < 2 * 195; ++x)
            white += qGray(back.pixel(x, y)) > 200;
    EXPECT_GT(white, 200);
}
