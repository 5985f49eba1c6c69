// Arrays made to lie on huge pages are ordinary arrays of the size asked for, whichever way the
// allocator placed them.
#include "platform/MemoryHints.h"

#include <gtest/gtest.h>

using namespace mosaro;

TEST(MemoryHints, HugePageBytesHoldExactlyTheSizeAskedFor)
{
    constexpr qsizetype huge = qsizetype(2) << 20;
    const qsizetype sizes[] = {0, 1, huge - 1, huge, huge + 1, 3 * huge - 20, 3 * huge, 6'400'000};
    for (const qsizetype size : sizes) {
        SCOPED_TRACE(size);
        QByteArray bytes = MemoryHints::hugePageBytes(size);
        ASSERT_EQ(bytes.size(), size);
        ASSERT_GE(bytes.capacity(), size);
        if (size == 0)
            continue;
        // Every byte is the array's own: written through and read back, also in a copy.
        for (qsizetype i = 0; i < size; i += 4096)
            bytes[i] = char(i / 4096);
        bytes[size - 1] = 'z';
        const QByteArray copy = bytes;
        QByteArray detached = bytes;
        detached.detach();
        for (qsizetype i = 0; i < size - 1; i += 4096)
            ASSERT_EQ(detached[i], char(i / 4096));
        EXPECT_EQ(detached.back(), 'z');
        EXPECT_EQ(copy, detached);
        EXPECT_EQ(bytes.constData()[size], '\0');
    }
}
