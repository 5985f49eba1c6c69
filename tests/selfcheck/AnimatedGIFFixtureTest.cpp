#include "board/AnimatedImage.h"
#include "selfcheck/SelfTest.h"

#include <QColor>
#include <gtest/gtest.h>

using namespace mosaro;

// The run checks frame count, size, delay and that the first and last frames differ; this pins
// the picture itself: the hue steps with the frame and the bar walks along the bottom edge.
TEST(AnimatedGIFFixture, BarWalksAlongTheBottomEdgeOneSlotPerFrame)
{
    const auto bytes = SelfTest::makeAnimatedGIF(4, 160, 120, 0.1);
    ASSERT_TRUE(bytes);
    const AnimationRef animation = AnimatedImage::make(*bytes);
    ASSERT_TRUE(animation);
    ASSERT_EQ(animation->frameCount(), 4);
    for (int i = 0; i < 4; ++i) {
        const ImageRef frame = animation->frame(i);
        ASSERT_TRUE(frame) << i;
        const QImage pixels = frame->pixels();
        const QColor fill = pixels.pixelColor(80, 10);
        EXPECT_NEAR(fill.hsvHueF(), i / 4.0, 0.02) << i;
        EXPECT_NEAR(fill.valueF(), 0.85, 0.02) << i;
        for (int slot = 0; slot < 4; ++slot) {
            const QColor bottom = pixels.pixelColor(slot * 40 + 20, 110);
            const bool dark = bottom.valueF() < 0.3;
            EXPECT_EQ(dark, slot == i) << "frame " << i << " slot " << slot;
        }
        EXPECT_GT(pixels.pixelColor(i * 40 + 20, 80).valueF(), 0.5) << "the bar is a quarter of the height";
    }
}

TEST(AnimatedGIFFixture, RefusesEmptyRequests)
{
    EXPECT_FALSE(SelfTest::makeAnimatedGIF(0, 160, 120, 0.1));
    EXPECT_FALSE(SelfTest::makeAnimatedGIF(3, 0, 120, 0.1));
}
