/*
 * Checks the Base64 coder against Qt's for valid data and against fixed tables for malformed text.
 * Decoding returns an optional, so a refusal stays distinct from an empty result.
 */
#include "board/Base64.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace mosaro;

namespace {

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    // A fixed seed gives the same bytes on every run, so a failing size can be reproduced.
    QRandomGenerator rng(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (auto& b : bytes)
        b = char(rng.bounded(256));
    return bytes;
}

} // namespace

// Every length near the group boundaries and one long buffer, checked against Qt's coder.
TEST(Base64, MatchesTheReferenceCoderBothWays)
{
    for (qsizetype size : {0, 1, 2, 3, 4, 5, 6, 7, 63, 64, 65, 1000, 100001}) {
        const QByteArray bytes = randomBytes(size, quint32(size) + 7);
        const QByteArray encoded = Base64::encode(bytes);
        EXPECT_EQ(encoded, bytes.toBase64()) << "size " << size;
        const auto decoded = Base64::decode(std::string_view(encoded.constData(), size_t(encoded.size())));
        ASSERT_TRUE(decoded) << "size " << size;
        EXPECT_EQ(*decoded, bytes) << "size " << size;
    }
}

TEST(Base64, DecodingIsStrict)
{
    struct Case
    {
        const char* name;
        std::string_view text;
        std::optional<QByteArray> expected;
    };
    // Empty text is valid and decodes to empty bytes, not to nullopt. The NUL row passes its
    // length of 4 explicitly, since a plain literal would end at the NUL.
    const Case cases[] = {
        {"empty", "", QByteArray()},
        {"two pads", "Zg==", QByteArray("f")},
        {"one pad", "Zm8=", QByteArray("fo")},
        {"no pad", "Zm9v", QByteArray("foo")},
        {"slash and plus", "+/+/", QByteArray::fromBase64("+/+/")},
        {"missing padding", "Zg", std::nullopt},
        {"short padding", "Zg=", std::nullopt},
        {"three pads", "Z===", std::nullopt},
        {"only pads", "====", std::nullopt},
        {"pad inside", "Zg=aZm9v", std::nullopt},
        {"pad in first quad", "Zg==Zm9v", std::nullopt},
        {"line break", "Zm9v\nYmFy", std::nullopt},
        {"line break at end", "Zm9vYmFy\n", std::nullopt},
        {"space", "Zm9v YmFy", std::nullopt},
        {"url alphabet", "Zm9-", std::nullopt},
        {"non-ASCII", "Zm9\xc3\xa9", std::nullopt},
        {"NUL", std::string_view("Zm\0v", 4), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base64::decode(c.text), c.expected) << c.name;
    }
}

// Long texts are decoded in wide blocks; a bad character anywhere, block or tail, must be caught.
TEST(Base64, FindsABadCharacterAtAnyPosition)
{
    // 3000 bytes divide evenly into groups of three and give 4000 characters without padding, so a
    // '=' at the tested positions is an error. The last character is left out, because a '=' there
    // could be valid padding.
    const QByteArray encoded = randomBytes(3000, 11).toBase64();
    ASSERT_EQ(encoded.size(), 4000);
    for (qsizetype at : {0, 1, 31, 32, 33, 63, 64, 500, 3900, 3950, 3951, 3995, 3996, 3997}) {
        // '@', '[', '`', '{' and ':' sit directly beside the letter and digit ranges in ASCII,
        // which catches range checks that are off by one.
        for (char bad : {'\n', '=', '-', '\0', char(0xC3), '@', '[', '`', '{', ':'}) {
            QByteArray damaged = encoded;
            damaged[at] = bad;
            EXPECT_FALSE(Base64::decode(std::string_view(damaged.constData(), size_t(damaged.size()))))
                << "position " << at << " character " << int(bad);
        }
    }
}
