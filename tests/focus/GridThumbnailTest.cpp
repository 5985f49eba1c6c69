#include "board/ImageCodec.h"
#include "focus/ImageGridView.h"
#include "platform/DecodingQueue.h"
#include "support/ImageFixtures.h"

#include <QCoreApplication>
#include <QImage>
#include <gtest/gtest.h>

using namespace mosaro;

namespace {

// An image item over encoded bytes, as an import makes it.
BoardItemPtr imported(const QByteArray& bytes)
{
    const ImageRef picture = ImageCodec::decode(bytes);
    if (!picture)
        return nullptr;
    auto item = BoardItem::make(ItemKind::image);
    item->setImage(picture);
    item->setOriginalData(bytes);
    item->setSize(QSizeF(picture->size()));
    return item;
}

QImage draw(ImageGridView& grid)
{
    QImage target(grid.size(), QImage::Format_ARGB32_Premultiplied);
    grid.render(&target);
    return target;
}

// Pixels of an area where orange stands out: the colour the card of a picture that cannot be
// decoded is framed in.
int orangePixels(const QImage& image, QRect area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.red() > 100 && c.red() > c.blue() + 60 && c.green() > c.blue() + 20;
        }
    return count;
}

} // namespace

// Runs the decoding queue dry and delivers what it published.
void settle()
{
    DecodingQueue::shared().waitUntilIdle();
    QCoreApplication::processEvents();
}

// A tile's picture, large or small, is decoded and then framed and scaled to the tile on the
// decoding queue, never while the grid draws; one whose bytes do not decode shows the card that
// says so and is not queued again at every draw.
TEST(GridThumbnails, ThumbnailsArriveFromTheDecodingQueue)
{
    const QSize large(2600, 2000);
    const QByteArray png = fixtures::encode(fixtures::solid(large, Qt::darkCyan), "png");
    const BoardItemPtr big = imported(png);
    // The header is whole but the pixels end early.
    const BoardItemPtr broken = imported(png.left(png.size() / 2));
    const BoardItemPtr small = imported(fixtures::encode(fixtures::solid({300, 200}, Qt::red), "png"));
    // Turned inside its card: the tile shows it framed.
    const BoardItemPtr turned = imported(fixtures::encode(fixtures::solid({400, 200}, Qt::blue), "png"));
    ASSERT_TRUE(big && broken && small && turned);
    turned->setRotation(M_PI / 2);

    ImageGridView grid;
    grid.setFrame(QRectF(0, 0, 600, 400));
    grid.items = {big, small, broken, turned};
    grid.reload();
    draw(grid);
    for (const BoardItemPtr& item : grid.items) {
        EXPECT_FALSE(grid.cachedThumbnail(item->id()));
        EXPECT_FALSE(item->displaySource()) << "nothing was decoded on this thread";
        EXPECT_TRUE(item->pendingDecode());
    }

    // The tiers come in; the thumbnails are made from them on the queue.
    settle();
    draw(grid);
    EXPECT_FALSE(grid.cachedThumbnail(big->id()));
    settle();
    draw(grid);

    const ImageRef thumb = grid.cachedThumbnail(big->id());
    ASSERT_TRUE(thumb);
    EXPECT_LE(std::max(thumb->width(), thumb->height()), ImageGridView::thumbnailPixelCap);
    EXPECT_NEAR(double(thumb->width()) / thumb->height(), 1.3, 0.02);
    EXPECT_EQ(thumb->pixels().pixelColor(thumb->width() / 2, thumb->height() / 2), QColor(Qt::darkCyan));
    EXPECT_FALSE(big->displaySource()) << "the grid keeps only its thumbnail";
    ASSERT_TRUE(grid.cachedThumbnail(small->id()));
    EXPECT_EQ(grid.cachedThumbnail(small->id())->pixels().pixelColor(5, 5), QColor(Qt::red));
    const ImageRef framed = grid.cachedThumbnail(turned->id());
    ASSERT_TRUE(framed);
    // The 400 x 200 card shows the picture turned upright: blue in the middle, clear at the sides.
    EXPECT_EQ(framed->pixels().pixelColor(framed->width() / 2, framed->height() / 2), QColor(Qt::blue));
    EXPECT_EQ(framed->pixels().pixelColor(1, framed->height() / 2).alpha(), 0);

    EXPECT_FALSE(grid.cachedThumbnail(broken->id()));
    EXPECT_TRUE(broken->pictureUndecodable());
    const QImage shot = draw(grid);
    EXPECT_FALSE(broken->pendingDecode()) << "a failed picture is not decoded again";
    // Its tile says so; the others show their pictures.
    EXPECT_GT(orangePixels(shot, grid.cellRect(broken->id())->toRect()), 40);
    EXPECT_EQ(orangePixels(shot, grid.cellRect(big->id())->toRect()), 0);
}
