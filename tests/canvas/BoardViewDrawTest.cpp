#include "board/AnimatedImage.h"
#include "board/ImageCodec.h"
#include "canvas/BoardView.h"
#include "support/ImageFixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

using namespace mosaro;

namespace {

// A picture above the size that is drawn at once, so the canvas must ask for its tiers.
BoardItemPtr largeImageItem()
{
    static const QByteArray png
        = fixtures::encode(fixtures::solid({2400, 1800}, QColor(40, 120, 200)), "png");
    auto item = BoardItem::make(ItemKind::image);
    item->setImage(ImageCodec::decode(png));
    item->setOriginalData(png);
    item->setSize({2400, 1800});
    return item;
}

struct Canvas
{
    std::shared_ptr<Scene> scene = std::make_shared<Scene>();
    BoardView view{scene};
    QImage target{800, 600, QImage::Format_ARGB32_Premultiplied};

    Canvas() { view.setFrame(QRectF(0, 0, 800, 600)); }
    void draw() { view.render(&target); }
    // Draws until no decode is pending (or time is up).
    void drawSettled()
    {
        QElapsedTimer t;
        t.start();
        // Settled when a frame, right after it was drawn, waits for nothing.
        for (draw(); anyPending() && t.elapsed() < 5000; draw())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    bool anyPending() const
    {
        for (const auto& item : scene->items)
            if (item->pendingLimit())
                return true;
        return view.zoomRefinementPending() || view.detailHold();
    }
};

} // namespace

TEST(BoardViewDraw, OffscreenDetailIsKeptNearTheViewAndReleasedFarAway)
{
    Canvas c;
    auto item = largeImageItem();
    c.scene->items.push_back(item);
    c.scene->camera = Camera{{0, 0}, 0.1};
    c.drawSettled();
    ASSERT_TRUE(item->displaySource());

    // At zoom 0.1 the visible rectangle reaches 4400 board points right of the camera and the keep
    // rectangle 3080 more; the card reaches 1200 right of its centre.
    struct Step
    {
        const char* name;
        double cameraX;
        bool kept;
    };
    const Step steps[] = {
        {"just outside the visible rectangle", 6000, true},
        {"inside the keep rectangle", 8500, true},
        {"beyond the keep rectangle", 8800, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        c.scene->camera.center = {s.cameraX, 0};
        c.draw();
        EXPECT_EQ(bool(item->displaySource()), s.kept);
    }
}

TEST(BoardViewDraw, NothingIsReleasedOrDecodedWhileResizing)
{
    Canvas c;
    auto item = largeImageItem();
    c.scene->items.push_back(item);
    c.scene->camera = Camera{{0, 0}, 0.1};
    c.drawSettled();
    ASSERT_TRUE(item->displaySource());

    c.view.setFrame(QRectF(0, 0, 820, 600));
    ASSERT_TRUE(c.view.detailHold());
    c.scene->camera.center = {20000, 0};
    c.draw();
    EXPECT_TRUE(item->displaySource());

    // A new image seen while the hold lasts is not decoded until it ends.
    auto cold = largeImageItem();
    cold->setCenter({20000, 0});
    c.scene->items.push_back(cold);
    c.draw();
    EXPECT_FALSE(cold->pendingLimit());
    EXPECT_FALSE(cold->displaySource());
    c.drawSettled();
    EXPECT_TRUE(cold->displaySource());
    // The hold is over, so the first image, far away, has let go of its detail.
    EXPECT_FALSE(item->displaySource());
}

TEST(BoardViewDraw, TierRequests)
{
    auto still = largeImageItem();
    // The interactive tier while a zoom refinement is pending; the display tier otherwise.
    EXPECT_EQ(BoardView::tierRequest(*still, 0.1, true), still->interactivePixelLimit());
    EXPECT_EQ(BoardView::tierRequest(*still, 0.1, false), still->displayPixelLimit(0.1));
    EXPECT_GT(BoardView::tierRequest(*still, 16, false), BoardView::playbackPixelCap);

    // An image that plays at 800 % on a 2x display asks for at most 640 pixels.
    const QImage a = fixtures::solid({1600, 1200}, Qt::red);
    const QImage b = fixtures::solid({1600, 1200}, Qt::blue);
    const QByteArray bytes = fixtures::apng({1600, 1200}, {{a}, {b}});
    auto playing = BoardItem::make(ItemKind::image);
    playing->setAnimation(AnimatedImage::make(bytes));
    playing->setImage(ImageCodec::decode(bytes));
    playing->setSize({1600, 1200});
    ASSERT_TRUE(playing->supportsPlayback());
    EXPECT_EQ(BoardView::tierRequest(*playing, 8 * 2, false), 640);
}

TEST(BoardViewDraw, CullingFollowsTheFlip)
{
    Canvas c;
    c.scene->grid.visible = false;
    c.scene->background = RGBA(0, 0, 0, 1);
    auto card = BoardItem::make(ItemKind::image);
    card->setImage(Image::fromPixels(fixtures::solid({100, 100}, Qt::white)));
    card->setCenter({700, 0});
    card->setSize({100, 100});
    c.scene->items.push_back(card);
    c.scene->boardFlipped = true;
    c.scene->flipCenterX = 400;
    // Unflipped the card would lie 300 points right of the view's edge; mirrored about x = 400 it
    // lies at board x 100, in view.
    c.draw();
    int lit = 0;
    for (int y = 250; y < 350; ++y)
        for (int x = 450; x < 550; ++x)
            lit += c.target.pixelColor(x, y) != QColor(Qt::black);
    EXPECT_GT(lit, 100);
}

// A part of the view painted alone (a toast fading over the board asks for no more) comes out as
// a whole repaint draws it: every item reaching into the part is drawn, outlines of selected
// cards included, also on a mirrored board.
TEST(BoardViewDraw, APartPaintedAloneMatchesTheWholeView)
{
    struct Case
    {
        const char* name;
        bool flipped;
        QRect part;
    };
    const Case cases[] = {
        {"across the edge of a selected note", false, QRect(330, 250, 60, 40)},
        {"just above a selected note, where only its outline reaches", false, QRect(220, 257, 200, 2)},
        {"over a corner of a turned picture", false, QRect(520, 130, 50, 50)},
        {"a strip on a mirrored board", true, QRect(0, 280, 800, 30)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Canvas c;
        auto note = BoardItem::make(ItemKind::note);
        note->setText(QStringLiteral("a note"));
        note->setCenter({-80, 0});
        note->setSize({240, 80});
        auto picture = BoardItem::make(ItemKind::image);
        picture->setImage(Image::fromPixels(fixtures::solid({120, 90}, QColor(200, 80, 40))));
        picture->setCenter({160, -120});
        picture->setSize({120, 90});
        picture->setCardRotation(0.5);
        c.scene->items = {note, picture};
        c.scene->selection = {note->id(), picture->id()};
        c.scene->boardFlipped = test.flipped;
        c.scene->flipCenterX = 40;
        c.draw();
        const QImage whole = c.target;
        const QRgb background = whole.pixel(5, 595);
        int shown = 0;
        for (int y = test.part.top(); y <= test.part.bottom(); ++y)
            for (int x = test.part.left(); x <= test.part.right(); ++x)
                shown += whole.pixel(x, y) != background;
        ASSERT_GT(shown, 100) << "the part shows items";

        c.target.fill(Qt::magenta);
        QPainter(&c.target).drawImage(0, 0, whole);
        {
            QPainter p(&c.target);
            p.fillRect(test.part, Qt::magenta);
        }
        c.view.render(&c.target, test.part.topLeft(), QRegion(test.part));
        int differing = 0;
        for (int y = test.part.top(); y <= test.part.bottom(); ++y)
            for (int x = test.part.left(); x <= test.part.right(); ++x)
                differing += c.target.pixel(x, y) != whole.pixel(x, y);
        EXPECT_EQ(differing, 0);
    }
}
