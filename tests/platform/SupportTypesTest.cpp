/*
 * Checks four small building blocks through their public calls: the type lookup tables, a cache
 * bounded by cost and by count, image handles that hold or defer their pixels, and the GIF
 * encoder. The tests share no state. The cache test is one running sequence, where each lookup or
 * insertion decides what is evicted later. The GIF test reads its output back through an image
 * handle, so it relies on decoding too.
 */
#include "platform/CostCache.h"
#include "platform/GifWriter.h"
#include "platform/Image.h"
#include "platform/TypeIdentifiers.h"
#include "support/ImageFixtures.h"

#include <gtest/gtest.h>

using namespace mosaro;

TEST(TypeIdentifiers, mapsExtensionsIdentifiersAndMimeTypes)
{
    struct Row
    {
        const char* extension;
        const char* identifier;
        const char* mime;
        // Differs from the extension where spellings share an identifier: "JPG" comes back as
        // "jpeg", "tif" as "tiff".
        const char* preferred;
    } rows[] = {
        {"png", "public.png", "image/png", "png"},
        {"JPG", "public.jpeg", "image/jpeg", "jpeg"},
        {"jpeg", "public.jpeg", "image/jpeg", "jpeg"},
        {"gif", "com.compuserve.gif", "image/gif", "gif"},
        {"tif", "public.tiff", "image/tiff", "tiff"},
        {"webp", "org.webmproject.webp", "image/webp", "webp"},
        {"heic", "public.heic", "image/heic", "heic"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(TypeIdentifiers::forExtension(QString(row.extension)), QString(row.identifier));
        EXPECT_EQ(TypeIdentifiers::mimeType(QString(row.identifier)), QString(row.mime));
        EXPECT_EQ(TypeIdentifiers::preferredExtension(QString(row.identifier)), QString(row.preferred));
        EXPECT_EQ(TypeIdentifiers::forMimeType(QString(row.mime)), QString(row.identifier));
    }
    // The dot in the folder name must not be taken for the start of the extension.
    EXPECT_EQ(TypeIdentifiers::forPath("/tmp/a.b/Photo.PNG"), QString("public.png"));
    EXPECT_FALSE(TypeIdentifiers::forPath("/tmp/noextension"));
    EXPECT_FALSE(TypeIdentifiers::forExtension(u"zzz"));
}

TEST(CostCache, evictsLeastRecentlyUsedByCostAndCount)
{
    CostCache<int, int> cache(100, 3);
    cache.setObject(1, 10, 40);
    cache.setObject(2, 20, 40);
    cache.object(1); // 2 is now the oldest
    // The cost would reach 120 against a limit of 100, so key 2 goes and 80 remains.
    cache.setObject(3, 30, 40);
    EXPECT_FALSE(cache.object(2));
    // This lookup counts as a use too, leaving 3 as the oldest entry for the count eviction below.
    EXPECT_EQ(cache.object(1), 10);
    EXPECT_EQ(cache.totalCost(), 80);
    // Over the whole limit: returned to the caller, never stored, nothing else evicted.
    EXPECT_FALSE(cache.setObject(4, 40, 101));
    EXPECT_FALSE(cache.object(4));
    EXPECT_EQ(cache.count(), 2);
    cache.setObject(5, 50, 1);
    // A fourth entry: the cost is only 82, so it is the count limit of 3 that evicts key 3.
    cache.setObject(6, 60, 1);
    EXPECT_EQ(cache.count(), 3);
    EXPECT_FALSE(cache.object(3));
    cache.removeObject(1);
    EXPECT_EQ(cache.totalCost(), 2);
}

TEST(Image, pixelsAndLazyHandles)
{
    const ImageRef held = Image::fromPixels(fixtures::solid({3, 2}, Qt::red));
    ASSERT_TRUE(held);
    EXPECT_TRUE(held->holdsPixels());
    EXPECT_EQ(held->size(), QSize(3, 2));
    EXPECT_EQ(held->cost(), 3 * 4 * 2);
    EXPECT_EQ(held->pixels().format(), QImage::Format_ARGB32_Premultiplied);

    const ImageRef lazy
        = Image::fromData(fixtures::encode(fixtures::solid({30, 20}, Qt::blue), "png"), {30, 20});
    ASSERT_TRUE(lazy);
    EXPECT_FALSE(lazy->holdsPixels());
    EXPECT_EQ(lazy->cost(), 0);
    // The last pixel of the 30 x 20 picture, decoded on demand.
    EXPECT_EQ(lazy->pixels().pixel(29, 19), qRgb(0, 0, 255));

    EXPECT_FALSE(Image::fromPixels(QImage()));
    EXPECT_FALSE(Image::fromData("abc", {}));
    // Given a size, undecodable bytes still get a handle; the failure shows only as a null image
    // from pixels().
    EXPECT_TRUE(Image::fromData("abc", {4, 4})->pixels().isNull());
}

TEST(GifWriter, keepsUpToTwoHundredFiftyFiveColoursExactly)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, (x + y * 16) == 255 ? 0 : qRgb(x * 16, y * 16, 7));
    const auto gif = GifWriter::write({{image, 0.1}});
    ASSERT_TRUE(gif);
    const QImage back = Image::fromData(*gif, {16, 16})->pixels();
    EXPECT_EQ(back.pixel(3, 5), qRgb(48, 80, 7));
    EXPECT_EQ(back.pixel(15, 15), 0u);
}
