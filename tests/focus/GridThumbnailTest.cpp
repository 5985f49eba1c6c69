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

void draw(ImageGridView& grid)
{
    QImage target(grid.size(), QImage::Format_ARGB32_Premultiplied);
    grid.render(&target);
}

} // namespace

// A large picture's tile waits for the decoding queue instead of decoding while the grid draws;
// a small one draws at once; one whose bytes do not decode stays a placeholder and is not queued
// again at every draw.
TEST(GridThumbnails, LargePicturesArriveFromTheDecodingQueue)
{
    const QSize large(2600, 2000);
    ASSERT_GT(qint64(large.width()) * large.height(), BoardItem::passThroughPixels);
    const QByteArray png = fixtures::encode(fixtures::solid(large, Qt::darkCyan), "png");
    const BoardItemPtr big = imported(png);
    // The header is whole but the pixels end early.
    const BoardItemPtr broken = imported(png.left(png.size() / 2));
    const BoardItemPtr small = imported(fixtures::encode(fixtures::solid({300, 200}, Qt::red), "png"));
    ASSERT_TRUE(big && broken && small);

    ImageGridView grid;
    grid.setFrame(QRectF(0, 0, 600, 400));
    grid.items = {big, small, broken};
    grid.reload();
    draw(grid);

    EXPECT_TRUE(grid.cachedThumbnail(small->id()));
    for (const BoardItemPtr& item : {big, broken}) {
        EXPECT_FALSE(grid.cachedThumbnail(item->id()));
        EXPECT_FALSE(item->displaySource()) << "nothing was decoded on this thread";
        EXPECT_TRUE(item->pendingDecode());
    }

    DecodingQueue::shared().waitUntilIdle();
    QCoreApplication::processEvents();
    draw(grid);

    const ImageRef thumb = grid.cachedThumbnail(big->id());
    ASSERT_TRUE(thumb);
    EXPECT_LE(std::max(thumb->width(), thumb->height()), ImageGridView::thumbnailPixelCap);
    EXPECT_NEAR(double(thumb->width()) / thumb->height(), 1.3, 0.02);
    EXPECT_EQ(thumb->pixels().pixelColor(thumb->width() / 2, thumb->height() / 2), QColor(Qt::darkCyan));

    EXPECT_FALSE(grid.cachedThumbnail(broken->id()));
    EXPECT_TRUE(broken->failedLimit());
    draw(grid);
    EXPECT_FALSE(broken->pendingDecode()) << "a failed picture is not decoded again";
}
