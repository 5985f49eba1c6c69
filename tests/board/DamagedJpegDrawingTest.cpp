#include "board/ImageCodec.h"
#include "platform/Image.h"
#include "platform/ImageSource.h"
#include "support/DamagedImages.h"
#include "support/LibjpegBlocks.h"
#include "support/LibjpegRows.h"

#include <gtest/gtest.h>
#include <string>

using namespace mosaro;
using namespace mosaro::damaged;

// A JPEG with a stray marker in its data is drawn as libjpeg gives it, whatever the marker and
// wherever it stands, in one scan or progressive: the rows libjpeg decodes are kept, those before
// an error that stops it included, and the rest is grey, whole and at every reduced size a view
// asks for. One of which libjpeg shows nothing of the picture (in a progressive file, an error
// before its end leaves no row) is refused, and no tier draws it.
TEST(DamagedJpegDrawing, EveryTierShowsTheRowsLibjpegGives)
{
    using fixtures::JpegCoding;
    const QSize size(640, 480);
    const struct
    {
        const char* name;
        JpegCoding coding;
    } pictures[] = {
        {"one scan", {}},
        {"one scan, a marker every row", {RestartEvery::row}},
        {"progressive", {RestartEvery::none, true}},
        {"progressive, a marker every row", {RestartEvery::row, true}},
    };
    const struct
    {
        const char* name;
        const char* bytes;
    } markers[] = {
        {"a frame", "\xff\xc0"},
        {"a start of image", "\xff\xd8"},
        {"tables", "\xff\xc4"},
        {"a scan", "\xff\xda"},
        {"an unknown marker", "\xff\xf0"},
        {"a code that names no marker", "\xff\x05"},
        {"a restart marker out of order", "\xff\xd5"},
    };
    const struct
    {
        const char* name;
        double fraction;
    } places[] = {{"at the start", 0.002}, {"in the middle", 0.5}, {"at the end", 0.98}};
    int drawn = 0;
    int refused = 0;
    for (const auto& picture : pictures) {
        const QByteArray sound = fixtures::codedJpeg(photo(size), picture.coding);
        for (const auto& marker : markers)
            for (const auto& place : places) {
                SCOPED_TRACE(std::string(picture.name) + ", " + marker.name + " " + place.name);
                QByteArray bytes = sound;
                bytes.insert(jpegDataPlace(sound, place.fraction), QByteArray(marker.bytes, 2));
                const bool shows = fixtures::libjpegShowsSomething(bytes, sound);
                EXPECT_EQ(ImageSource(bytes).isValid(), shows);
                if (!shows) {
                    const ImageCodec::DisplayDecode tier = ImageCodec::displayTier(bytes, 80, size.width());
                    EXPECT_FALSE(tier.picture);
                    EXPECT_TRUE(tier.undecodable);
                    ++refused;
                    continue;
                }
                ++drawn;
                const ImageRef whole = Image::fromData(bytes, size);
                ASSERT_TRUE(whole);
                EXPECT_EQ(fixtures::rowsUnlikeLibjpeg(whole->pixels(), fixtures::libjpegRows(bytes)),
                    std::vector<int>{});
                for (const unsigned reduction : {2u, 4u, 8u}) {
                    SCOPED_TRACE("reduced by " + std::to_string(reduction));
                    const ImageCodec::DisplayDecode tier
                        = ImageCodec::displayTier(bytes, size.width() / int(reduction), size.width());
                    ASSERT_TRUE(tier.picture);
                    EXPECT_EQ(fixtures::rowsUnlikeLibjpeg(
                                  tier.picture->pixels(), fixtures::libjpegRows(bytes, reduction)),
                        std::vector<int>{});
                }
            }
    }
    // Both roads are taken.
    EXPECT_GE(drawn, 30);
    EXPECT_GE(refused, 10);
}
