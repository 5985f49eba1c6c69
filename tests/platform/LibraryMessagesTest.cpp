#include "platform/LibraryMessages.h"
#include "platform/ImageSource.h"

#include <gtest/gtest.h>
#include <string>

using namespace mosaro;

// A TIFF whose first directory cannot be read is refused without libtiff telling the terminal.
TEST(LibraryMessages, probingABrokenTiffPrintsNothing)
{
    LibraryMessages::silence();
    const QByteArray emptyDirectory("MM\0*\0\0\0\x08\0\0", 10);
    ::testing::internal::CaptureStderr();
    const ImageSource source(emptyDirectory);
    const QImage image = source.image(0);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(image.isNull());
    EXPECT_EQ(printed, "");
}
