#include "platform/ExifOrientation.h"
#include "support/ImageFixtures.h"

#include <QByteArray>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace mosaro;

namespace {

// The payload of an APP1 segment whose one tag is the orientation, 6, in either byte order: 26
// bytes, its value the last two before the 4 of the next-directory offset.
QByteArray orientationSix(bool intel)
{
    auto ordered = [intel](QByteArray big) {
        if (intel)
            std::reverse(big.begin(), big.end());
        return big;
    };
    auto u16 = [&](quint16 v) { return ordered(fixtures::be16(v)); };
    auto u32 = [&](quint32 v) { return ordered(fixtures::be32(v)); };
    return QByteArray("Exif\0\0", 6) + (intel ? QByteArray("II*\0", 4) : QByteArray("MM\0*", 4)) + u32(8)
        + u16(1) + u16(0x0112) + u16(3) + u32(1) + u16(6) + u16(0) + u32(0);
}

} // namespace

// Exif data cut anywhere before the orientation's value has ended reads as no orientation: a
// number of which only the first bytes lie inside the data is not read from what follows it. The
// data is read where it lies in a longer buffer, which holds the rest of the tag, and as a copy of
// exactly its size, whose end a sanitizer guards.
TEST(ExifOrientation, ANumberThatRunsPastTheDataIsNotRead)
{
    for (const bool intel : {false, true}) {
        const QByteArray whole = orientationSix(intel);
        ASSERT_EQ(ExifOrientation::read(whole), 6);
        const qsizetype valueEnd = 26;
        for (qsizetype size = 0; size <= whole.size(); ++size) {
            SCOPED_TRACE(std::to_string(size) + " bytes" + (intel ? ", little-endian" : ""));
            const int expected = size >= valueEnd ? 6 : 1;
            EXPECT_EQ(ExifOrientation::read(QByteArray::fromRawData(whole.constData(), size)), expected);
            const auto alone = std::make_unique<char[]>(size_t(std::max<qsizetype>(size, 1)));
            std::copy_n(whole.constData(), size, alone.get());
            EXPECT_EQ(ExifOrientation::read(QByteArray::fromRawData(alone.get(), size)), expected);
        }
    }
}
